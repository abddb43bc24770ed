// prninst over CUPS, end to end: a queue installed from a small information file and removed again,
// on a private scheduler of the test's own (its configuration, spool and socket in a temporary
// folder; stopped at the end). Skipped, saying why, when cupsd or lpadmin is missing or the
// scheduler does not come up.
#include "installerSupport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

using namespace tambril::test;

namespace {

// Looks on the PATH first, then in /usr/sbin and /sbin, because a user's PATH may leave out the
// system's sbin folders where cupsd and lpadmin can sit; an empty result means the tool was not
// found, and the tests skip on that.
QString tool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

// The result of one tool run: a status of -1 means the tool did not finish within the wait, -2
// that it did not exit normally, otherwise its exit code.
struct ToolRun {
    int status = -1;
    QString output;
};

// Runs a tool to its end with the given environment; stderr is merged into the output so that
// messages such as lpstat's "scheduler is not running" can be matched whichever channel carries
// them.
ToolRun runTool(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    ToolRun r;
    // A tool hung past 30 seconds is killed and reported with the default status -1 and no output.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

// A cupsd of the test's own, listening only on a socket in its folder.
class PrivateScheduler {
public:
    // Creates the scheduler's folders, writes its two configuration files, builds the environment
    // the tools need, starts cupsd and polls lpstat until it answers. Any failure leaves a reason
    // in why_, so running() is false exactly when why_ is set.
    explicit PrivateScheduler(const QString &folder)
        : folder_(folder)
    {
        QDir dir(folder);
        for (const char *sub : {"spool/temp", "log", "cache", "state"})
            dir.mkpath(QLatin1String(sub));
        socket_ = dir.filePath(QStringLiteral("cups.sock"));
        // The scheduler listens only on the socket in the folder, with browsing off, so it neither
        // touches the system's scheduler nor announces anything on the network.
        write(QStringLiteral("cupsd.conf"), "Listen " + socket_.toUtf8() +
                                                "\nBrowsing Off\nLogLevel warn\n"
                                                "<Policy default>\n<Limit All>\nOrder Allow,Deny\n</Limit>\n</Policy>\n");
        const QByteArray root = folder.toUtf8();
        QByteArray files = "ServerRoot " + root + "\nStateDir " + root + "/state\nCacheDir " + root + "/cache\nRequestRoot " +
                           root + "/spool\nTempDir " + root + "/spool/temp\nAccessLog " + root + "/log/access_log\nErrorLog " +
                           root + "/log/error_log\nPageLog " + root + "/log/page_log\nPrintcap " + root + "/printcap\n";
        // A process that is not root cannot switch to another user, so the scheduler is told to
        // run as the current one.
        if (::getuid() != 0)
            files += "User " + qgetenv("USER") + "\n";
        write(QStringLiteral("cups-files.conf"), files);

        // CUPS_SERVER points lpstat, lpadmin and prninst at the private socket, and LC_ALL=C keeps
        // the tools' output in the wording the tests match, such as "scheduler is running" and
        // "device for". A PRNINST_RECORDING_SPOOLER setting inherited from the test's environment
        // is removed.
        env_ = QProcessEnvironment::systemEnvironment();
        env_.remove(QStringLiteral("PRNINST_RECORDING_SPOOLER"));
        env_.insert(QStringLiteral("CUPS_SERVER"), socket_);
        env_.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));

        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground so that this QProcess owns it and the destructor can
        // stop it; -c and -s name the two files written above.
        cupsd_.start(tool(QStringLiteral("cupsd")), {"-f", "-c", dir.filePath("cupsd.conf"), "-s", dir.filePath("cups-files.conf")});
        if (!cupsd_.waitForStarted(10000)) {
            why_ = "cupsd did not start: " + cupsd_.errorString();
            return;
        }
        // Polls for up to 15 seconds and gives up early if cupsd has already exited, as it then
        // never answers.
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired() && cupsd_.state() == QProcess::Running) {
            if (runTool(tool("lpstat"), {"-r"}, env_).output.contains("scheduler is running"))
                return;
            QThread::msleep(100);
        }
        // cupsd's own output and its error log are joined into the reason, so a skipped test says
        // why the scheduler failed.
        QFile log(dir.filePath(QStringLiteral("log/error_log")));
        log.open(QIODevice::ReadOnly);
        why_ = "the private scheduler did not answer: " + QString::fromLocal8Bit(cupsd_.readAll() + log.readAll()).trimmed();
    }
    // Asks cupsd to stop, and kills it if it is still running after ten seconds, so that no
    // scheduler outlives the test's temporary folder.
    ~PrivateScheduler()
    {
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(10000)) {
                cupsd_.kill();
                cupsd_.waitForFinished(5000);
            }
        }
    }
    bool running() const { return why_.isEmpty(); }
    QString whyNot() const { return why_; }
    QProcessEnvironment environment() const { return env_; }
    // The scheduler keeps each queue's PPD under ppd/ in its ServerRoot, which here is the test's
    // folder.
    QString ppdOf(const QString &queue) const { return QDir(folder_).filePath("ppd/" + queue + ".ppd"); }

private:
    void write(const QString &name, const QByteArray &text)
    {
        QFile f(QDir(folder_).filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }

    QString folder_, socket_, why_;
    QProcessEnvironment env_;
    QProcess cupsd_;
};

// A minimal PPD that lpadmin accepts; its NickName is the line the first test looks for in the
// scheduler's copy.
const QByteArray smallPpd = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                            "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TAMBRIL.PPD\"\n*Manufacturer: \"TAMBRIL\"\n"
                            "*Product: \"(Tambril Test)\"\n*ModelName: \"Tambril Test Printer\"\n"
                            "*ShortNickName: \"Tambril Test Printer\"\n*NickName: \"Tambril Test Printer\"\n"
                            "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
                            "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
                            "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                            "*OpenUI *PageSize: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: Letter\n"
                            "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
                            "*DefaultImageableArea: Letter\n*ImageableArea Letter/US Letter: \"18 36 594 756\"\n"
                            "*DefaultPaperDimension: Letter\n*PaperDimension Letter/US Letter: \"612 792\"\n";

} // namespace

TEST(InstallerCups, QueueInstalledAndRemoved)
{
    if (tool("cupsd").isEmpty() || tool("lpadmin").isEmpty() || tool("lpstat").isEmpty())
        GTEST_SKIP() << "CUPS is not installed (cupsd, lpadmin, lpstat from the packages cups and cups-client)";
    InstallerFolder f;
    // The scheduler gets its own folder under the installer's root, so the test's files and the
    // scheduler's share one temporary tree.
    PrivateScheduler scheduler(QDir(f.root()).filePath(QStringLiteral("cups")));
    if (!scheduler.running())
        GTEST_SKIP() << "lpadmin cannot reach a scheduler: " << scheduler.whyNot().toStdString();

    // The process id in the queue name keeps concurrent runs on one machine from meeting on the
    // same queue.
    const QString queue = QStringLiteral("Tambril_Test_%1").arg(::getpid());
    // DriverName becomes the queue's name; the PPD and a filter are the files the installer
    // copies.
    f.information("[Strings]\nDriverName=" + queue.toUtf8() + "\n[Files]\nDriverFile=tambril.ppd\nfilter=tambriltotext\n");
    f.put(QStringLiteral("tambril.ppd"), smallPpd);
    // The filter only passes its input through.
    f.put(QStringLiteral("tambriltotext"), "#!/bin/sh\nexec cat\n");
    QProcessEnvironment env = scheduler.environment();
    const QString data = QDir(f.root()).filePath(QStringLiteral("data"));
    // XDG_DATA_HOME moves prninst's data folder into the temporary folder, so its drivers and
    // installed folders are the ones checked below.
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    const QString installed = data + "/prninst/installed/" + queue;
    const QString lpstat = tool(QStringLiteral("lpstat"));

    // Installed: the queue prints to the first parallel port with the PPD, the spooler's own copies
    // are kept, and the installer's copies are gone from its driver folder.
    InstallerOutcome r = f.run({"-l"}, env);
    EXPECT_EQ(r.messages, QStringList{line("", "Successfully installed")});
    EXPECT_EQ(r.status, 0);
    // lpstat -v reports the device the queue prints to.
    EXPECT_EQ(runTool(lpstat, {"-v", queue}, env).output.trimmed(), "device for " + queue + ": parallel:/dev/lp0");
    QFile ppd(scheduler.ppdOf(queue));
    ASSERT_TRUE(ppd.open(QIODevice::ReadOnly)) << "the scheduler keeps no PPD for the queue";
    EXPECT_TRUE(ppd.readAll().contains("*NickName: \"Tambril Test Printer\""));
    // The information file is kept beside the files it names, as driver.inf.
    EXPECT_EQ(QDir(installed).entryList(QDir::Files), (QStringList{"driver.inf", "tambril.ppd", "tambriltotext"}));
    EXPECT_EQ(QDir(data + "/prninst/drivers").entryList(QDir::Files), QStringList());

    // Again: the previous installation is removed first.
    r = f.run({"-l"}, env);
    EXPECT_EQ(r.messages, (QStringList{line("", "Previous driver of printer was succesfully uninstalled"),
                                       line("", "Successfully installed")}));
    EXPECT_EQ(r.status, 0);
    // lpstat -p exits with 0 only when the queue exists.
    EXPECT_EQ(runTool(lpstat, {"-p", queue}, env).status, 0);

    // Removed: queue and driver are gone; removing again finds neither (1797 & 0xFF).
    r = f.run({"-u", "-l"}, env);
    EXPECT_EQ(r.messages, QStringList{line("", "Successfully uninstalled")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(runTool(lpstat, {"-p", queue}, env).status, 0);
    EXPECT_FALSE(QFileInfo::exists(installed));
    r = f.run({"-u", "-l"}, env);
    // A process's exit status keeps only the low eight bits of its code, so 1797 arrives as 5.
    EXPECT_EQ(r.status, 1797 & 0xFF);
    EXPECT_EQ(r.messages.value(0), line(" (error)", "The printer driver is unknown."));

    // A driver file that is not a PPD makes no queue.
    f.put(QStringLiteral("tambril.ppd"), "not a PPD\n");
    r = f.run({"-l"}, env);
    EXPECT_EQ(r.status, 1797 & 0xFF);
    EXPECT_EQ(r.messages.value(0), line(" (error)", "The printer driver is unknown."));
    // The second message names the copy in the drivers folder, not the file in the installer's
    // folder.
    EXPECT_EQ(r.messages.value(1), data + "/prninst/drivers/tambril.ppd is not a PPD file");
    EXPECT_NE(runTool(lpstat, {"-p", queue}, env).status, 0);
}

// Without a scheduler to reach, installing ends in the spooler-unavailable error and says what
// the CUPS tools said; no scheduler is needed for this.
TEST(InstallerCups, NoSchedulerIsAnError)
{
    // Only lpstat is needed: nothing listens on the socket below.
    if (tool("lpstat").isEmpty())
        GTEST_SKIP() << "lpstat (package cups-client) is not installed";
    InstallerFolder f;
    f.information("[Strings]\nDriverName=Tambril_Test\n[Files]\nDriverFile=tambril.ppd\n");
    f.put(QStringLiteral("tambril.ppd"), smallPpd);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PRNINST_RECORDING_SPOOLER"));
    // A socket path in the temporary folder that no scheduler ever creates.
    env.insert(QStringLiteral("CUPS_SERVER"), QDir(f.root()).filePath(QStringLiteral("no-scheduler.sock")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(f.root()).filePath(QStringLiteral("data")));
    const InstallerOutcome r = f.run({"-l"}, env);
    // 1722 keeps its low eight bits only: 1722 & 0xFF is 186.
    EXPECT_EQ(r.status, 1722 & 0xFF);
    // The second message is lpstat's own output, passed on as it stands.
    EXPECT_EQ(r.messages, (QStringList{line(" (error)", "The RPC server is unavailable."), "scheduler is not running"}));
}

// A DriverName of "." or ".." named the spooler's store (prninst/installed) or the whole prninst
// folder, which adding the driver emptied: every installed driver, the driver folder, the user's
// files there. Refused before anything is touched; no scheduler is needed for this.
TEST(InstallerCups, DriverNameOfAFolderLeavesTheStore)
{
    // The loop runs ".." before ".", and each case gets a fresh folder, so one case cannot leave
    // files behind for the other.
    for (const QByteArray name : {"..", "."}) {
        SCOPED_TRACE(name.toStdString());
        InstallerFolder f;
        f.information("[Strings]\nDriverName=" + name + "\n[Files]\nDriverFile=tambril.ppd\n");
        f.put(QStringLiteral("tambril.ppd"), smallPpd);
        const QString own = QDir(f.root()).filePath(QStringLiteral("data/prninst"));
        // A driver already in the store, a file in the drivers folder and one at the top of
        // prninst; each would be lost if the whole folder were emptied.
        const QStringList kept = {"installed/Other/driver.inf", "installed/Other/other.ppd", "drivers/keep.dll", "notes.txt"};
        for (const QString &file : kept) {
            QDir().mkpath(QFileInfo(QDir(own).filePath(file)).path());
            f.write(QDir(own).filePath(file), file.toUtf8());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PRNINST_RECORDING_SPOOLER"));
        env.insert(QStringLiteral("CUPS_SERVER"), QDir(f.root()).filePath(QStringLiteral("no-scheduler.sock")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(f.root()).filePath(QStringLiteral("data")));
        const InstallerOutcome r = f.run({"-l"}, env);
        // 1801 & 0xFF is 9, the low eight bits that reach the exit status.
        EXPECT_EQ(r.status, 1801 & 0xFF);
        EXPECT_EQ(r.messages.size(), 1);
        EXPECT_TRUE(r.messages.value(0).contains("is not a plain name")) << r.messages.join('\n').toStdString();
        // Each file must still exist with its original contents, proving the refusal came before
        // anything was touched.
        for (const QString &file : kept) {
            QFile still(QDir(own).filePath(file));
            ASSERT_TRUE(still.open(QIODevice::ReadOnly)) << file.toStdString();
            EXPECT_EQ(still.readAll(), file.toUtf8());
        }
    }
}
