// prninst run against the recording spooler in a temporary program folder: results and exit codes,
// the order of the spooler calls, kinds 0 and 3, the report messages, [Files] entries refused.
#include "installerSupport.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace tambril::test;

namespace {

const QByteArray driverKit = "[Version]\r\n"
                             "Signature=\"$Windows NT$\"\r\n"
                             "[Strings]\r\n"
                             "DriverName=Tambril PDF\r\n"
                             "DefaultDataType=NT EMF 1.008\r\n"
                             "[Files]\r\n"
                             "DriverFile = pdfdrv.dll\r\n"
                             "DataFile=pdfdrv.ppd\r\n"
                             "ConfigFile=pdfui.dll\r\n"
                             "HelpFile=pdfdrv.hlp\r\n"
                             "res=   pdfres.dll\r\n";
const QStringList kitFiles = {"pdfdrv.dll", "pdfdrv.ppd", "pdfui.dll", "pdfdrv.hlp", "pdfres.dll"};

void putKit(const InstallerFolder &f)
{
    f.information(driverKit);
    for (const QString &name : kitFiles)
        f.put(name, name.toUtf8());
}

QStringList removalCalls()
{
    return {"GetVersion",
            "GetModuleFileName",
            "OpenPrinter \"Tambril PDF\" access=0xF000C datatype=\"NT EMF 1.008\"",
            "DeletePrinter 1",
            "ClosePrinter 1",
            "DeletePrinterDriver \"Tambril PDF\""};
}

QStringList copyCalls()
{
    QStringList calls;
    for (const QString &name : kitFiles)
        calls << QStringLiteral("CopyFile \"<program>/%1\" \"<drivers>/%1\" ok").arg(name);
    return calls;
}

QString addDriverCall(int kind)
{
    return QStringLiteral("AddPrinterDriver version=%1 name=\"Tambril PDF\" environment=\"%2\" "
                          "driver=\"<drivers>/pdfdrv.dll\" data=\"<drivers>/pdfdrv.ppd\" config=\"<drivers>/pdfui.dll\" "
                          "help=\"<drivers>/pdfdrv.hlp\" dependent=\"pdfdrv.dll|pdfdrv.ppd|pdfui.dll|pdfdrv.hlp|pdfres.dll\" "
                          "monitor=\"\" datatype=\"NT EMF 1.008\"")
        .arg(kind)
        .arg(kind == 3 ? "Windows NT x86" : "Windows 4.0");
}

const QString addPrinterCall = "AddPrinter name=\"Tambril PDF\" port=\"LPT1:\" driver=\"Tambril PDF\" processor=\"WinPrint\" attributes=64";

} // namespace

// Every result of the list, through the exit status (the result modulo 256 here), the result the
// program ended with, and the report it gave.
TEST(InstallerRun, EveryResultWithItsReport)
{
    const struct {
        const char *what;
        QByteArray spooler, errors;
        QStringList arguments;
        int result;
        QStringList messages;
    } cases[] = {
        {"installed", "", "", {"-L"}, 0,
         {line("", "Previous driver of printer was succesfully uninstalled"), line("", "Successfully installed")}},
        {"installed over nothing", "", "OpenPrinter=1801\nDeletePrinterDriver=1797\n", {"-r"}, 0,
         {line("", "Successfully installed")}},
        {"Windows 95", "Version=0xC3B60004\n", "", {"-l"}, 0,
         {line("", "Previous driver of printer was succesfully uninstalled"), line("", "Successfully installed")}},
        {"Windows Vista", "Version=0x17700006\n", "", {"-l"}, -1, {line(" (error)", "Unsupported Windows version")}},
        {"Windows 98 SE of the NT branch (kind 2)", "Version=0x08000004\n", "", {"-l"}, -1,
         {line(" (error)", "Unsupported Windows version")}},
        {"Windows 7 (kind 1)", "Version=0x1DB00106\n", "", {"-u", "-l"}, -1, {line(" (error)", "Unsupported Windows version")}},
        {"removed", "", "", {"-U", "-R"}, 0, {line("", "Successfully uninstalled")}},
        {"removal without a program path", "ModulePath=none\n", "", {"-u", "-l"}, -1, {line(" (error)", "Can't get module path")}},
        {"removal with a path of no folder", "ModulePath=prninst\n", "", {"-u", "-l"}, -2,
         {line(" (error)", "Can't get module path")}},
        {"removal of a driver that is not there", "", "DeletePrinterDriver=1797\n", {"-u", "-l"}, 1797,
         {line(" (error)", "The printer driver is unknown.")}},
        {"removal of a printer that cannot be deleted", "", "DeletePrinter=5\n", {"-u", "-l"}, 5,
         {line(" (error)", "Access is denied.")}},
        {"no driver folder", "DriverFolder=none\n", "", {"-l"}, -1,
         {line("", "Previous driver of printer was succesfully uninstalled"),
          line(" (error)", "Can't get system folder for drivers path")}},
        {"an empty driver folder", "DriverFolder=\n", "", {"-l"}, -2,
         {line("", "Previous driver of printer was succesfully uninstalled"),
          line(" (error)", "Can't get system folder for drivers path")}},
        {"installation without a program path", "ModulePath=none\n", "", {"-l"}, -3, {line(" (error)", "Can't get module path")}},
        {"installation with a path of no folder", "ModulePath=prninst\n", "", {"-l"}, -4,
         {line(" (error)", "Can't get module path")}},
        {"the driver refused", "", "AddPrinterDriver=1797\n", {"-l"}, 1797,
         {line("", "Previous driver of printer was succesfully uninstalled"), line(" (error)", "The printer driver is unknown.")}},
        {"the printer refused", "", "AddPrinter=1802\n", {"-l"}, 1802,
         {line("", "Previous driver of printer was succesfully uninstalled"), line(" (error)", "The printer already exists.")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        InstallerFolder f;
        putKit(f);
        f.spooler(c.spooler, c.errors);
        const InstallerOutcome r = f.run(c.arguments);
        EXPECT_EQ(r.status, c.result & 0xFF);
        ASSERT_FALSE(r.calls.isEmpty());
        EXPECT_EQ(r.calls.last(), QStringLiteral("Exit %1").arg(c.result));
        EXPECT_EQ(r.messages, c.messages);
    }
}

// Removal, then installation, in the order the spooler sees them; kind 3 takes the installer's
// copies out of the driver folder again, kind 0 leaves them.
TEST(InstallerRun, CallsInOrderForKindsZeroAndThree)
{
    for (const int kind : {0, 3}) {
        SCOPED_TRACE(kind);
        InstallerFolder f;
        putKit(f);
        f.spooler(kind == 0 ? "Version=0xC0000A04\n" : "Version=0x0A280105\n");
        const InstallerOutcome r = f.run({});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join('\n').toStdString();

        QStringList expected = removalCalls();
        expected << "GetPrinterDriverDirectory" << "GetModuleFileName" << copyCalls() << addDriverCall(kind)
                 << addPrinterCall << "ClosePrinter 2";
        if (kind == 3)
            for (const QString &name : kitFiles)
                expected << QStringLiteral("DeleteFile \"<drivers>/%1\" ok").arg(name);
        expected << "Exit 0";
        EXPECT_EQ(r.calls, expected);
        EXPECT_EQ(QDir(f.drivers()).entryList(QDir::Files).size(), kind == 0 ? kitFiles.size() : 0);
        if (kind == 0)
            for (const QString &name : kitFiles) {
                QFile copy(QDir(f.drivers()).filePath(name));
                ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name.toStdString();
                EXPECT_EQ(copy.readAll(), name.toUtf8());
            }
    }
}

// A failed driver adds no printer; a failed printer is not closed; the copies go all the same.
TEST(InstallerRun, FailedAddsStopThePrinterButNotTheCleanUp)
{
    const struct {
        QByteArray errors;
        QStringList tail;
    } cases[] = {
        {"AddPrinterDriver=1797\n", {addDriverCall(3)}},
        {"AddPrinter=1801\n", {addDriverCall(3), addPrinterCall}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.errors.toStdString());
        InstallerFolder f;
        putKit(f);
        f.spooler({}, c.errors);
        const InstallerOutcome r = f.run({});
        QStringList expected = removalCalls();
        expected << "GetPrinterDriverDirectory" << "GetModuleFileName" << copyCalls() << c.tail;
        for (const QString &name : kitFiles)
            expected << QStringLiteral("DeleteFile \"<drivers>/%1\" ok").arg(name);
        expected << QStringLiteral("Exit %1").arg(c.errors.contains("1797") ? 1797 : 1801);
        EXPECT_EQ(r.calls, expected);
    }
}

// The removal's result: the last error of open, delete and close, then the driver's.
TEST(InstallerRun, RemovalResultIsTheLastError)
{
    const struct {
        QByteArray errors;
        int result;
        QStringList calls;
    } cases[] = {
        {"OpenPrinter=1801\n", 1801, {"OpenPrinter \"Tambril PDF\" access=0xF000C datatype=\"NT EMF 1.008\"", "DeletePrinterDriver \"Tambril PDF\""}},
        {"DeletePrinter=5\nClosePrinter=6\n", 6, {removalCalls().mid(2)}},
        {"DeletePrinter=5\nDeletePrinterDriver=3001\n", 3001, {removalCalls().mid(2)}},
        {"OpenPrinter=1801\nDeletePrinterDriver=1797\n", 1797, {"OpenPrinter \"Tambril PDF\" access=0xF000C datatype=\"NT EMF 1.008\"", "DeletePrinterDriver \"Tambril PDF\""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.errors.toStdString());
        InstallerFolder f;
        putKit(f);
        f.spooler({}, c.errors);
        const InstallerOutcome r = f.run({"-U"});
        QStringList expected = QStringList{"GetVersion", "GetModuleFileName"} + c.calls;
        expected << QStringLiteral("Exit %1").arg(c.result);
        EXPECT_EQ(r.calls, expected);
        EXPECT_TRUE(r.messages.isEmpty());
    }
}

// "-u" alone removes the printer and the driver and says nothing, whatever the outcome; the
// options are read wherever a "-" stands, in either case.
TEST(InstallerRun, RemovalAloneSaysNothing)
{
    const struct {
        QStringList arguments;
        QByteArray errors;
        int result;
    } cases[] = {
        {{"-u"}, "", 0},
        {{"-u"}, "OpenPrinter=1801\nDeletePrinterDriver=1797\n", 1797},
        {{"/l", "-u"}, "", 0},
        {{"-uL"}, "", 0},
        {{"x-u", "-"}, "DeletePrinterDriver=1797\n", 1797},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        InstallerFolder f;
        putKit(f);
        f.spooler({}, c.errors);
        const InstallerOutcome r = f.run(c.arguments);
        EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join('\n').toStdString();
        EXPECT_EQ(r.calls.filter(QStringLiteral("Message")), QStringList());
        EXPECT_EQ(r.calls.filter(QStringLiteral("CopyFile")), QStringList());
        EXPECT_EQ(r.calls.filter(QStringLiteral("AddPrinter")), QStringList());
        EXPECT_EQ(r.calls.last(), QStringLiteral("Exit %1").arg(c.result));
        EXPECT_EQ(r.status, c.result & 0xFF);
    }
}

// Without DriverFile (or with an empty one) the driver is added with an empty driver path; other
// missing keys give empty paths too, and DriverName and DefaultDataType their defaults.
TEST(InstallerRun, MissingKeysGiveEmptyPaths)
{
    const struct {
        QByteArray information;
        QString driverCall;
    } cases[] = {
        {"[Strings]\nDriverName=P\n[Files]\nDataFile=d.ppd\nx=d.dll\n",
         "AddPrinterDriver version=3 name=\"P\" environment=\"Windows NT x86\" driver=\"\" data=\"<drivers>/d.ppd\" "
         "config=\"\" help=\"\" dependent=\"d.ppd|d.dll\" monitor=\"\" datatype=\"RAW\""},
        {"[Strings]\nDriverName=P\nDefaultDataType=\n[Files]\nDriverFile=\nx=d.dll\n",
         "AddPrinterDriver version=3 name=\"P\" environment=\"Windows NT x86\" driver=\"\" data=\"\" "
         "config=\"\" help=\"\" dependent=\"d.dll\" monitor=\"\" datatype=\"\""},
        {"[strings]\ndrivername = \"Quoted Name\"\ndefaultdatatype=RAW and a name far longer than twenty-nine\n[FILES]\ndriverfile=d.dll\n",
         "AddPrinterDriver version=3 name=\"Quoted Name\" environment=\"Windows NT x86\" driver=\"<drivers>/d.dll\" data=\"\" "
         "config=\"\" help=\"\" dependent=\"d.dll\" monitor=\"\" datatype=\"RAW and a name far longer tha\""},
        {"[Files]\nDriverFile=d.dll\n",
         "AddPrinterDriver version=3 name=\"\" environment=\"Windows NT x86\" driver=\"<drivers>/d.dll\" data=\"\" "
         "config=\"\" help=\"\" dependent=\"d.dll\" monitor=\"\" datatype=\"RAW\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.information.toStdString());
        InstallerFolder f;
        f.information(c.information);
        f.put("d.ppd");
        f.put("d.dll");
        f.spooler();
        const InstallerOutcome r = f.run({});
        EXPECT_EQ(r.calls.filter(QStringLiteral("AddPrinterDriver")), QStringList{c.driverCall});
    }
}

// The information file without a printer's name is said with the report option.
TEST(InstallerRun, NoDriverNameIsSaid)
{
    InstallerFolder f;
    f.spooler({}, "OpenPrinter=1801\nDeletePrinterDriver=1797\n");
    const InstallerOutcome r = f.run({"-u", "-l"});
    EXPECT_EQ(r.messages, (QStringList{line(" (warning)", "No DriverName in the [Strings] section of " + f.program() + "/PrnInst.inf"),
                                       line(" (error)", "The printer driver is unknown.")}));
    EXPECT_EQ(r.calls.last(), "Exit 1797");
}

// Three failed copies and one failed deletion: -230, and the report built of both counts. The
// deletion fails because [Files] names pdf.dll twice (DriverFile and a): it is copied twice and
// deleted once.
TEST(InstallerRun, FailedCopiesAndDeletions)
{
    const struct {
        QByteArray files;
        QByteArray version;
        int result;
        QString report;
    } cases[] = {
        {"a=pdf.dll\nc=gone1.dll\nd=gone2.dll\ne=gone3.dll\n", "", -230, "3 files can't copy and 1 files can't delete"},
        {"b=gone1.dll\n", "", -10, "1 files can't copy"},
        {"a=pdf.dll\n", "", -200, "1 files can't delete"},
        // Kind 0 deletes nothing, so only the copies count.
        {"a=pdf.dll\nc=gone1.dll\nd=gone2.dll\ne=gone3.dll\n", "Version=0xC3B60004\n", -30, "3 files can't copy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.files.toStdString());
        InstallerFolder f;
        f.information("[Strings]\nDriverName=Tambril PDF\n[Files]\nDriverFile=pdf.dll\n" + c.files);
        f.put("pdf.dll");
        f.spooler(c.version);
        const InstallerOutcome r = f.run({"-L"});
        EXPECT_EQ(r.status, c.result & 0xFF);
        EXPECT_EQ(r.calls.last(), QStringLiteral("Exit %1").arg(c.result));
        ASSERT_FALSE(r.messages.isEmpty());
        EXPECT_EQ(r.messages.last(), line(" (information)", c.report));
        EXPECT_EQ(r.calls.filter(QStringLiteral("CopyFile \"<program>/gone")).size(), c.files.count("gone"));
    }
}

// Entries of [Files] that are not plain names of the program's folder are refused, said with the
// report option, counted as failed copies and kept out of the driver; nothing outside the driver
// folder is written or deleted, though the program's folder holds every file named.
TEST(InstallerRun, HostileFileEntriesAreRefused)
{
    const struct {
        QByteArray entry;
        const char *why;
    } cases[] = {
        {"../victim.txt", "it has a folder separator"},
        {"..\\victim.txt", "it has a folder separator"},
        {"program/pdf.dll", "it has a folder separator"},
        {"ROOT/victim.txt", "it has a folder separator"}, // an absolute path
        {"C:victim.txt", "it names a drive"},
        {"C:\\Windows\\System32\\victim.txt", "it has a folder separator"},
        {"..", "it names a folder"},
        {".", "it names a folder"},
    };
    for (const auto &c : cases) {
        InstallerFolder f;
        QByteArray entry = c.entry;
        entry.replace("ROOT", f.root().toUtf8());
        SCOPED_TRACE(entry.toStdString());
        f.write(QDir(f.root()).filePath("victim.txt"), "keep me");
        f.write(QDir(f.drivers()).filePath("victim.txt"), "the driver folder's");
        f.information("[Strings]\nDriverName=P\n[Files]\nDriverFile=pdf.dll\nbad=" + entry + "\nConfigFile=" + entry + "\n");
        f.put("pdf.dll");
        f.spooler("Version=0xC3B60004\n"); // kind 0: the copies stay where a test can see them
        const InstallerOutcome r = f.run({"-l"});

        EXPECT_EQ(r.calls.last(), "Exit -20");
        const QString refusal = line(" (warning)", QStringLiteral("\"%1\" in [Files] of %2/PrnInst.inf is not a plain file name "
                                                                  "in the program's folder (%3); it is not copied")
                                                       .arg(QString::fromUtf8(entry), f.program(), QLatin1String(c.why)));
        EXPECT_EQ(r.messages, (QStringList{line("", "Previous driver of printer was succesfully uninstalled"), refusal, refusal,
                                           line(" (information)", "2 files can't copy")}));
        EXPECT_EQ(r.calls.filter("CopyFile"), QStringList{"CopyFile \"<program>/pdf.dll\" \"<drivers>/pdf.dll\" ok"});
        const QString driverCall = r.calls.filter("AddPrinterDriver").value(0);
        EXPECT_EQ(driverCall.mid(driverCall.indexOf("driver=")),
                  "driver=\"<drivers>/pdf.dll\" data=\"\" config=\"\" help=\"\" dependent=\"pdf.dll\" monitor=\"\" datatype=\"RAW\"");

        QFile victim(QDir(f.root()).filePath("victim.txt"));
        ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
        EXPECT_EQ(victim.readAll(), "keep me");
        EXPECT_EQ(QDir(f.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{"drivers", "program", "spooler.ini", "spooler.ini.log", "victim.txt"}));
        EXPECT_EQ(QDir(f.drivers()).entryList(QDir::Files | QDir::Hidden), (QStringList{"pdf.dll", "victim.txt"}));
    }
}

// Kind 3 deletes its copies only: a refused entry that names a file of the driver folder through
// another folder leaves it alone.
TEST(InstallerRun, CleanUpDeletesOnlyTheCopies)
{
    InstallerFolder f;
    f.write(QDir(f.root()).filePath("victim.txt"), "keep me");
    f.information("[Strings]\nDriverName=P\n[Files]\nDriverFile=pdf.dll\nx=../victim.txt\ny=../drivers/pdf.dll\n");
    f.put("pdf.dll");
    f.spooler();
    const InstallerOutcome r = f.run({});
    EXPECT_EQ(r.calls.filter("DeleteFile"), QStringList{"DeleteFile \"<drivers>/pdf.dll\" ok"});
    EXPECT_TRUE(QFileInfo::exists(QDir(f.root()).filePath("victim.txt")));
    EXPECT_EQ(r.calls.last(), "Exit -20");
}

// [Files] is read up to 32,767 bytes: entries past that are neither copied nor listed.
TEST(InstallerRun, FilesSectionIsCutAtItsBuffer)
{
    InstallerFolder f;
    QByteArray files;
    QStringList names;
    // 1,000 lines "kNNN=file-NNN-<pad>.dll" of 40 bytes each: 40,000 bytes, so 819 fit whole.
    for (int i = 0; i < 1000; ++i) {
        const QByteArray name = QStringLiteral("file-%1-%2.dll").arg(i, 3, 10, QLatin1Char('0')).arg(QString(21, 'p')).toUtf8();
        const QByteArray entry = QStringLiteral("k%1=").arg(i, 3, 10, QLatin1Char('0')).toUtf8() + name;
        ASSERT_EQ(entry.size() + 1, 40);
        files += entry + "\n";
        names << QString::fromUtf8(name);
    }
    f.information("[Strings]\nDriverName=P\n[Files]\n" + files);
    for (const QString &name : names)
        f.put(name);
    f.spooler("Version=0xC3B60004\n");
    const InstallerOutcome r = f.run({});
    // 32,767 bytes hold 819 lines and the start of the 820th (32,767 - 819 * 40 - 2 = 5 bytes: "k819="),
    // whose empty value fails to copy.
    const QStringList copies = r.calls.filter("CopyFile");
    ASSERT_EQ(copies.size(), 819);
    EXPECT_EQ(copies.last(), QStringLiteral("CopyFile \"<program>/%1\" \"<drivers>/%1\" ok").arg(names[818]));
    EXPECT_EQ(QDir(f.drivers()).entryList(QDir::Files).size(), 819);
    EXPECT_EQ(r.calls.last(), "Exit -10");
}

// Asked for its usage, or given an option it does not know, the installer shows the usage and
// touches nothing: no spooler call, no copy. Before, "--help" removed and reinstalled the printer.
TEST(InstallerRun, HelpAndUnknownOptionsChangeNothing)
{
    const struct {
        QStringList arguments;
        int result;
        QString first; // the first line said
    } cases[] = {
        {{"--help"}, 0, line("", "usage: prninst [-L|-R] [-U]")},
        {{"-h"}, 0, line("", "usage: prninst [-L|-R] [-U]")},
        {{"-l", "-?"}, 0, line("", "usage: prninst [-L|-R] [-U]")},
        {{"-u", "-h"}, 0, line("", "usage: prninst [-L|-R] [-U]")},
        {{"-x"}, 87, line(" (error)", "Unknown option \"-x\"; nothing was removed or installed.")},
        {{"-l", "/l", "-x", "-u"}, 87, line(" (error)", "Unknown option \"-x\"; nothing was removed or installed.")},
        {{"-l", "--version"}, 87, line(" (error)", "Unknown option \"--version\"; nothing was removed or installed.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        InstallerFolder f;
        putKit(f);
        f.spooler();
        const InstallerOutcome r = f.run(c.arguments);
        EXPECT_EQ(r.status, c.result & 0xFF);
        EXPECT_EQ(r.messages.value(0), c.first);
        EXPECT_TRUE(r.messages.contains("  -h, --help  show this; nothing is removed or installed"))
            << r.messages.join('\n').toStdString();
        EXPECT_EQ(r.calls.filter(QStringLiteral("Message")).size(), 1);
        EXPECT_EQ(r.calls.filter(QRegularExpression("^(GetVersion|GetModuleFileName|GetPrinterDriverDirectory|OpenPrinter|"
                                                    "DeletePrinter|ClosePrinter|AddPrinter|CopyFile|DeleteFile)")),
                  QStringList())
            << "a call of the spooler";
        EXPECT_EQ(r.calls.last(), QStringLiteral("Exit %1").arg(c.result));
        EXPECT_TRUE(QDir(f.drivers()).isEmpty());
    }
}

// A DriverName that is not a plain name would name a folder of the spooler's store (the CUPS
// layer keeps each driver in a folder of its name, so ".." was the whole store): the run stops
// before removing or installing anything, and says so with the report option.
TEST(InstallerRun, DriverNameThatIsNotAPlainNameChangesNothing)
{
    const struct {
        QByteArray name;
        const char *why;
    } cases[] = {
        {"..", "it names a folder"},
        {".", "it names a folder"},
        {"../Tambril PDF", "it has a folder separator"},
        {"drivers\\PDF", "it has a folder separator"},
        {"C:PDF", "it names a drive"},
    };
    for (const auto &c : cases) {
        for (const bool report : {true, false}) {
            SCOPED_TRACE(c.name.toStdString() + (report ? " -l" : ""));
            InstallerFolder f;
            putKit(f);
            QByteArray information = driverKit;
            information.replace("DriverName=Tambril PDF", "DriverName=" + c.name);
            f.information(information);
            f.spooler();
            const InstallerOutcome r = f.run(report ? QStringList{"-l"} : QStringList{});
            EXPECT_EQ(r.status, 1801 & 0xFF);
            EXPECT_EQ(r.calls.filter(QRegularExpression("^(?!Message)")),
                      (QStringList{"GetVersion", "GetModuleFileName", "Exit 1801"}));
            const QStringList said =
                report ? QStringList{line(" (error)", QStringLiteral("DriverName \"%1\" in [Strings] of %2/PrnInst.inf is not a plain "
                                                                     "name (%3); nothing was removed or installed")
                                                          .arg(QString::fromUtf8(c.name), f.program(), QLatin1String(c.why)))}
                       : QStringList();
            EXPECT_EQ(r.messages, said);
            EXPECT_TRUE(QDir(f.drivers()).isEmpty());
        }
    }
}

// PrnInst.inf that is a folder (or cannot be read) ends the run with ERROR_ACCESS_DENIED and a
// message with the report option; before, the profile reader threw and the program aborted.
TEST(InstallerRun, InformationFileThatCannotBeRead)
{
    const struct {
        QStringList arguments;
        bool said;
    } cases[] = {{{"-l"}, true}, {{}, false}, {{"-u", "-r"}, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        InstallerFolder f;
        QDir(f.program()).mkdir("PrnInst.inf");
        f.spooler();
        const InstallerOutcome r = f.run(c.arguments);
        EXPECT_EQ(r.status, 5);
        EXPECT_EQ(r.calls.filter(QRegularExpression("^(?!Message)")), (QStringList{"GetVersion", "GetModuleFileName", "Exit 5"}));
        EXPECT_EQ(r.messages, c.said ? QStringList{line(" (error)", f.program() + "/PrnInst.inf cannot be read (it is a folder); "
                                                                                  "nothing was removed or installed")}
                                     : QStringList());
    }
}

// The driver's kit kept in the driver folder itself, or reached from it through a link, is in
// place already: it is not copied onto itself, and kind 3's clean-up of the copies leaves it, also
// when the installation failed. Before, the clean-up deleted the kit from the program's folder.
TEST(InstallerRun, TheKitIsNeverDeleted)
{
    enum Layout { DriverFolderIsTheProgramFolder, DriverFolderLinksToIt, KitFileLinksIntoTheDriverFolder };
    const struct {
        const char *what;
        Layout layout;
        QByteArray errors;
        int result;
    } cases[] = {
        {"driver folder = program folder", DriverFolderIsTheProgramFolder, "", 0},
        {"driver folder = program folder, the driver refused", DriverFolderIsTheProgramFolder, "AddPrinterDriver=1797\n", 1797},
        {"driver folder a link to the program folder", DriverFolderLinksToIt, "", 0},
        {"a kit file a link into the driver folder", KitFileLinksIntoTheDriverFolder, "AddPrinter=1802\n", 1802},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        InstallerFolder f;
        putKit(f);
        QString driverFolder = f.drivers();
        if (c.layout == DriverFolderIsTheProgramFolder) {
            driverFolder = f.program();
        } else if (c.layout == DriverFolderLinksToIt) {
            driverFolder = QDir(f.root()).filePath("linked");
            ASSERT_TRUE(QFile::link(f.program(), driverFolder));
        } else {
            // pdfdrv.ppd lives in the driver folder; the program's folder has a link to it.
            QFile::remove(QDir(f.program()).filePath("pdfdrv.ppd"));
            f.write(QDir(f.drivers()).filePath("pdfdrv.ppd"), "pdfdrv.ppd");
            ASSERT_TRUE(QFile::link(QDir(f.drivers()).filePath("pdfdrv.ppd"), QDir(f.program()).filePath("pdfdrv.ppd")));
        }
        f.write(f.controlFile(), "[Spooler]\nDriverFolder=" + driverFolder.toUtf8() + "\n[Errors]\n" + c.errors);
        const InstallerOutcome r = f.run({});
        EXPECT_EQ(r.calls.last(), QStringLiteral("Exit %1").arg(c.result));
        for (const QString &name : kitFiles) {
            QFile kit(QDir(f.program()).filePath(name));
            ASSERT_TRUE(kit.open(QIODevice::ReadOnly)) << name.toStdString() << " is gone from the program's folder";
            EXPECT_EQ(kit.readAll(), name.toUtf8());
        }
        const int inPlace = c.layout == KitFileLinksIntoTheDriverFolder ? 1 : int(kitFiles.size());
        EXPECT_EQ(r.calls.filter("CopyFile").size(), kitFiles.size() - inPlace);
        EXPECT_EQ(r.calls.filter("DeleteFile").size(), kitFiles.size() - inPlace);
        EXPECT_EQ(r.calls.filter("AddPrinterDriver").value(0).contains("dependent=\"pdfdrv.dll|pdfdrv.ppd|pdfui.dll|pdfdrv.hlp|pdfres.dll\""),
                  true);
    }
}
