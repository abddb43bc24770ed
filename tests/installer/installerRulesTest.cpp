// The installer's rules on their own: the Windows kind, the command line, plain file names, the
// failure report, the profile reader, the CUPS names and ports.
#include "installer/cupsSpooler.h"
#include "installer/installer.h"
#include "installer/profileReader.h"

#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tambril::installer;

// GetVersion's values of real systems.
TEST(InstallerRules, WindowsKindOfRealSystems)
{
    // Each value is a GetVersion result: the low byte is the major version, the next byte the
    // minor, and the high word the build. 0x1DB00106, for example, is major 6, minor 1, build
    // 0x1DB0 = 7600.
    const struct {
        std::uint32_t version;
        const char *system;
        int kind;
    } cases[] = {
        {0xC3B60004, "Windows 95", 0},
        {0xC0000A04, "Windows 98", 0},
        {0x05650004, "Windows NT 4.0 build 1381", 0},
        {0x08930005, "Windows 2000 build 2195", 3},
        {0x0A280105, "Windows XP build 2600", 3},
        {0x0ECE0205, "Windows Server 2003 build 3790", 3},
        {0x17700006, "Windows Vista build 6000", -1},
        {0x1DB00106, "Windows 7 build 7600", 1},
        {0x23F00206, "Windows 8 and later without a manifest, build 9200", -1},
        {0x08000004, "bit 27 with major 4", 2},
        {0x80000005, "the platform bit alone is not bit 27", -1},
    };
    // SCOPED_TRACE names the system in any failure, since the hex value alone says little.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.system);
        EXPECT_EQ(windowsKind(c.version), c.kind);
    }
    // The environment names for two of the kinds returned above.
    EXPECT_EQ(kindEnvironment(0), "Windows 4.0");
    EXPECT_EQ(kindEnvironment(3), "Windows NT x86");
}

TEST(InstallerRules, CommandLine)
{
    // report and removeOnly are read from the single letter after each "-" in the line, in any
    // case.
    const struct {
        const char *line;
        bool report, removeOnly;
    } cases[] = {
        {"", false, false},
        {"-L", true, false},
        {"-l", true, false},
        {"-R", true, false},
        {"-r", true, false},
        {"-U", false, true},
        {"-u", false, true},
        {"-u -l", true, true},
        {"-ul", false, true},  // only the letter right after "-" counts
        {"/l /u", false, false},
        {"-x -q", false, false},
        {"--u", false, true},  // the second "-" is followed by u
        {"a-r", true, false},  // a "-" anywhere
        {"- u", false, false},
        {"-", false, false},
        {"-l -", true, false}, // a "-" at the end ends the scan
        {"-", false, false},
    };
    // Each line is scanned on its own, so one case's options cannot carry into the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const Options o = scanCommandLine(c.line);
        EXPECT_EQ(o.report, c.report);
        EXPECT_EQ(o.removeOnly, c.removeOnly);
    }
}

// Words that ask for the usage, and options the installer does not know: either way it changes
// nothing. The letters of its own options count as before, wherever a "-" stands.
TEST(InstallerRules, HelpAndUnknownOptions)
{
    // help and unknown work on whole words, unlike the letter scan: "--u" sets removeOnly in the
    // test above but is still an unknown word here.
    const struct {
        const char *line;
        bool help;
        const char *unknown;
    } cases[] = {
        {"", false, ""},
        {"-L -u", false, ""},
        {"-uL", false, ""},       // a word is known by the letter after its "-"
        {"x-u -", false, ""},     // no word starting with "-" but the lone "-"
        {"-h", true, ""},
        {"-H", true, ""},
        {"-help", true, ""},
        {"--help", true, ""},
        {"--HELP", true, ""},
        {"-?", true, ""},
        {"/?", true, ""},
        {"-l --help", true, ""},
        {"-x", false, "-x"},
        {"-l -x -q", false, "-x"},
        {"--u", false, "--u"},    // read as -u by the letter scan, but no word the installer knows
        {"--version", false, "--version"},
        {"-\t-u", false, ""},    // a tab separates words too
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // unknown holds only the first unknown word: "-l -x -q" gives "-x".
        const Options o = scanCommandLine(c.line);
        EXPECT_EQ(o.help, c.help);
        EXPECT_EQ(o.unknown, c.unknown);
    }
}

// Only an exact "." or ".." names a folder, so "...x" and "a..b" are plain. Either slash counts as
// a separator, and a colon anywhere counts as naming a drive, even after the file name.
TEST(InstallerRules, PlainFileNames)
{
    const struct {
        const char *name;
        const char *refused; // nullptr: a plain name
    } cases[] = {
        {"pdfxchg.dll", nullptr},
        {"PDF Driver 3.ppd", nullptr},
        {"\xC3\xBC" "bersicht.hlp", nullptr},
        {"...x", nullptr},
        {"a..b", nullptr},
        {"", "no name"},
        {".", "it names a folder"},
        {"..", "it names a folder"},
        {"../x.dll", "it has a folder separator"},
        {"..\\x.dll", "it has a folder separator"},
        {"sub/x.dll", "it has a folder separator"},
        {"/etc/passwd", "it has a folder separator"},
        {"\\\\server\\share\\x.dll", "it has a folder separator"},
        {"C:x.dll", "it names a drive"},
        {"x.dll:stream", "it names a drive"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // value_or("accepted") turns a name that should have been refused but was not into a
        // readable mismatch instead of an exception.
        const std::optional<std::string> why = refusedFileName(c.name);
        if (c.refused)
            EXPECT_EQ(why.value_or("accepted"), c.refused);
        else
            EXPECT_FALSE(why.has_value()) << *why;
    }
}

// The table fits -10 per file that cannot be copied and -200 per file that cannot be deleted: 3
// and 1 give -30 - 200 = -230.
TEST(InstallerRules, FailureCodeAndText)
{
    const struct {
        int copies, deletions, code;
        const char *text;
    } cases[] = {
        {3, 1, -230, "3 files can't copy and 1 files can't delete"},
        {1, 0, -10, "1 files can't copy"},
        {0, 2, -400, "2 files can't delete"},
        {25, 0, -250, "25 files can't copy"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(failureCode(c.copies, c.deletions), c.code);
        EXPECT_EQ(failureText(c.copies, c.deletions), c.text);
    }
}

namespace {

// Every case writes the same p.inf; Truncate keeps a shorter text from leaving the end of the
// previous case's text behind.
std::string profileFile(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("p.inf"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    return path.toStdString();
}

} // namespace

TEST(InstallerRules, ProfileSections)
{
    QTemporaryDir dir;
    // Section names match without regard to case or surrounding spaces, a leading UTF-8 BOM is
    // skipped, and only the first of two sections of one name is read. The buffer holds each line
    // and its zero, then one more zero for the end: with 10 bytes, "abc=1" and its zero take 6,
    // "de" and its zero 3, and the end's zero the last.
    const struct {
        QByteArray text;
        const char *section;
        std::size_t buffer;
        std::vector<std::string> lines;
    } cases[] = {
        {"[Files]\nA=1\nB = 2 \n", "Files", 32767, {"A=1", "B=2"}},
        {"\xEF\xBB\xBF[files]\r\nA=1\r\n", "FILES", 32767, {"A=1"}},
        {"  [ Files ]  \n; a comment\n\nbare line\nx=  y\n[Other]\nz=1\n", "Files", 32767, {"bare line", "x=y"}},
        {"[Files]\nA=1\n[Files]\nB=2\n", "Files", 32767, {"A=1"}},
        {"[Strings]\nA=1\n", "Files", 32767, {}},
        {"A=1\n", "Files", 32767, {}},
        // "abc=1\0" is 6 bytes and the end's zero one more: 7 bytes hold it whole.
        {"[Files]\nabc=1\ndef=2\n", "Files", 7, {"abc=1"}},
        {"[Files]\nabc=1\ndef=2\n", "Files", 6, {"abc="}},
        {"[Files]\nabc=1\ndef=2\n", "Files", 10, {"abc=1", "de"}},
        {"[Files]\nabc=1\ndef=2\n", "Files", 2, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A fresh path for each case comes from profileFile, which rewrites the same file.
        EXPECT_EQ(readProfileSection(profileFile(dir, c.text), c.section, c.buffer), c.lines);
    }
    // A missing file, and a folder of the file's name, are read as nothing, as Windows reads them.
    QDir(dir.path()).mkdir("folder.inf");
    for (const char *name : {"missing.inf", "folder.inf"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.filePath(name).toStdString();
        EXPECT_EQ(readProfileSection(path, "Files", 32767), std::vector<std::string>{});
        // Both readers fall back in the same way: an empty section, and the fallback string for a
        // key.
        EXPECT_EQ(readProfileString(path, "Strings", "DriverName", "fallback", 100), "fallback");
    }
}

TEST(InstallerRules, ProfileStrings)
{
    QTemporaryDir dir;
    // A value loses the spaces around it and one pair of matching quotes; a key without "=" is not
    // found, and the first of two equal keys wins. A buffer of n bytes returns at most n - 1
    // characters, so 30 gives 29 digits and 4 gives "fal".
    const struct {
        QByteArray text;
        const char *key;
        std::size_t buffer;
        const char *value;
    } cases[] = {
        {"[Strings]\nDriverName=PDF-XChange\n", "DriverName", 100, "PDF-XChange"},
        {"[STRINGS]\n  drivername  =  PDF  \n", "DriverName", 100, "PDF"},
        {"[Strings]\nDriverName=\"PDF Printer\"\n", "DriverName", 100, "PDF Printer"},
        {"[Strings]\nDriverName='PDF'\n", "DriverName", 100, "PDF"},
        {"[Strings]\nDriverName=\"PDF'\n", "DriverName", 100, "\"PDF'"},
        {"[Strings]\nDriverName=\n", "DriverName", 100, ""},
        {"[Strings]\nDriverName\n", "DriverName", 100, "fallback"},
        {"[Strings]\nOther=1\n", "DriverName", 100, "fallback"},
        {"[Strings]\nDriverName=first\nDriverName=second\n", "DriverName", 100, "first"},
        {"[Strings]\nDefaultDataType=0123456789012345678901234567890123\n", "DefaultDataType", 30,
         "01234567890123456789012345678"},
        {"[Strings]\n", "DefaultDataType", 4, "fal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(readProfileString(profileFile(dir, c.text), "Strings", c.key, "fallback", c.buffer), c.value);
    }
}

TEST(InstallerRules, CupsPortsAndNames)
{
    // LPTn: and COMn: map to the n-1st parallel or serial device; LPT0:, a name without its colon,
    // FILE: and an empty port give no device. A value that is already a URI passes through
    // unchanged.
    const struct {
        const char *port, *uri;
    } ports[] = {
        {"LPT1:", "parallel:/dev/lp0"},
        {"lpt3:", "parallel:/dev/lp2"},
        {"COM2:", "serial:/dev/ttyS1"},
        {"LPT0:", ""},
        {"LPT1", ""},
        {"FILE:", ""},
        {"socket://192.0.2.1:9100", "socket://192.0.2.1:9100"},
        {"", ""},
    };
    for (const auto &c : ports)
        EXPECT_EQ(CupsSpooler::deviceUri(c.port), c.uri) << c.port;

    // Spaces, "/", "#" and an empty name are refused, as are names longer than 127 characters. "."
    // and ".." are refused because they would name the store's own folder or the one above it, but
    // "..." is an ordinary name.
    const struct {
        std::string name;
        bool allowed;
    } names[] = {
        {"PDF-XChange", true},
        {"Tambril_PDF", true},
        {"Tambril PDF", false},
        {"a/b", false},
        {"a#b", false},
        {"", false},
        {std::string(127, 'q'), true},
        {std::string(128, 'q'), false},
        // The store's own folder and the one above it.
        {".", false},
        {"..", false},
        {"...", true},
    };
    for (const auto &c : names)
        EXPECT_EQ(CupsSpooler::queueNameAllowed(c.name), c.allowed) << c.name;
}
