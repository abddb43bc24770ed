// HEC-2: the deck copied for HEC-2 and HEC-2 started on it, the deck and summary read into
// hec2bank, hec2gr, Working and the work header (compared with rows worked out by hand under
// tests/data/extraction/expected/hec2), the profile model loaded from them, and every failure with
// its message.
#include "database/schema.h"
#include "extraction/hec2Deck.h"
#include "extraction/hec2Output.h"
#include "extraction/hec2Run.h"
#include "profile/profileModel.h"
#include "readerTestSupport.h"
#include "shell/appState.h"
#include "shell/openFile.h"
#include "support/openedProject.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace tambril;
using namespace tambril::test;

namespace {

QString deckPath(const QString &name)
{
    return dataPath(QStringLiteral("hec2/") + name);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The desk of a HEC-2 run: the program folder holds a HEC-2 program (never run: starts are
// recorded), the work files go to a folder of the test's own.
struct Hec2Desk : ExtractionDesk {
    QTemporaryDir programDir, workDir;
    QString program;

    explicit Hec2Desk(const char *programName = "hec2")
    {
        state.paths.programFolder = programDir.path();
        state.paths.systemDatabaseFile = copy.path();
        state.paths.scratchFolder = workDir.path();
        state.model.modelKind = Hec2DataFile;
        program = programDir.filePath(QLatin1String(programName));
        writeFile(program, "#!/bin/sh\n");
    }
    bool open(const QString &deck)
    {
        return openModelFile(state, deck, store, ui, [this](AppState &s, Ui &u) { hec2Run(s.model.currentFile, s.extraction, s.settings, s.paths, processes, u); });
    }
    // What HEC-2 would have written.
    void hec2Wrote(const QString &output) { writeFile(hec2WorkFiles(state.paths).output(), fileBytes(output)); }
    bool extract() { return extractDatabase(state, services, ui); }
};

QString workingSelect()
{
    return QStringLiteral("SELECT * FROM [Working]");
}
const char *const kHeaderSelect =
    "SELECT [Starting],[Ending],[Unit],[Horizontal Scale],[Vertical Scale] FROM [work header]";

} // namespace

TEST(Hec2Road, EachDeckFromOpenThroughTheProfileModel)
{
    const struct {
        const char *name;
        int profiles;
        QStringList messages; // besides the open's
        int bridges, culverts, openingGroups;
    } cases[] = {
        {"plain", 2, {}, 0, 0, 0},
        {"bridge", 2, {}, 1, 0, 1},
        {"culvert", 1, {}, 0, 1, 2},
        {"negative", 1,
         {"You may have negative CHNL LENGTH", "Error: Negative 'Length Chnl'\r\nThe HEC-2 file should be corrected."},
         0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Hec2Desk desk;
        const QString name = QLatin1String(c.name);
        ASSERT_TRUE(desk.open(deckPath(name + ".dat")));
        EXPECT_TRUE(desk.ui.messages.empty()) << desk.ui.messageTexts().join('\n').toStdString();
        ASSERT_EQ(desk.processes.started,
                  QStringList{desk.program + QStringLiteral(" INPUT=TMP.DAT OUTPUT=TMP.OUT TAPE95=TMP.T95")});
        EXPECT_EQ(desk.processes.workingFolders, QStringList{desk.workDir.path()});
        EXPECT_EQ(desk.state.extraction.hec2ShiftedLengths, name == QLatin1String("culvert"));

        desk.hec2Wrote(deckPath(name + ".out"));
        ASSERT_TRUE(desk.extract());
        EXPECT_EQ(desk.ui.messageTexts(), c.messages);
        EXPECT_EQ(desk.state.model.profileCount, c.profiles);
        const QString folder = QStringLiteral("hec2/") + name;
        expectRows(desk.systemDb, workingSelect(), folder + "/working.txt");
        expectRows(desk.systemDb, "SELECT * FROM [hec2bank]", folder + "/hec2bank.txt");
        expectRows(desk.systemDb, "SELECT * FROM [hec2gr]", folder + "/hec2gr.txt");
        expectRows(desk.systemDb, kHeaderSelect, folder + "/header.txt");
        EXPECT_EQ(desk.systemDb.scalar("SELECT COUNT(*) FROM [Panel]").toInt(), 0);

        desk.state.model.databaseName = desk.copy.path();
        RecordingUi plotUi;
        ASSERT_TRUE(OpenData(desk.state, true, plotUi));
        const ProfileModel &m = desk.state.profile;
        EXPECT_EQ(m.bridges.count(), c.bridges);
        EXPECT_EQ(m.culverts.count(), c.culverts);
        EXPECT_EQ(m.openingGroups.count(), c.openingGroups);
    }
}

TEST(Hec2Road, TheWorkDeckAsksForTheSummaryAfterTheFirstJ2Only)
{
    Hec2Desk desk;
    ASSERT_TRUE(desk.open(deckPath("plain.dat")));
    QByteArray work = fileBytes(hec2WorkFiles(desk.state.paths).deck());
    EXPECT_TRUE(work.endsWith("\r\n"));
    work.replace("\r\n", "\n");
    EXPECT_FALSE(work.contains('\r'));
    const QByteArray expected = fileBytes(dataPath("extraction/expected/hec2/plain/work.txt"));
    EXPECT_EQ(QString::fromLatin1(work), QString::fromLatin1(expected));
}

TEST(Hec2Failures, EachConditionSaysItsMessage)
{
    // Before the run.
    {
        Hec2Desk desk;
        desk.state.model.currentFile = desk.workDir.filePath("missing.dat");
        hec2Run(desk.state.model.currentFile, desk.state.extraction, desk.state.settings, desk.state.paths, desk.processes, desk.ui);
        EXPECT_EQ(desk.ui.messageTexts(), QStringList{"Can not open HEC-2 input file."});
        EXPECT_TRUE(desk.processes.started.isEmpty());
    }
    {
        Hec2Desk desk;
        QFile::remove(desk.program);
        ASSERT_TRUE(desk.open(deckPath("plain.dat")));
        EXPECT_EQ(desk.ui.messageTexts(),
                  QStringList{"Can not find (" + desk.programDir.path() + "/HEC2.EXE) file."});
        EXPECT_TRUE(desk.processes.started.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(hec2WorkFiles(desk.state.paths).deck()));
    }
    {
        Hec2Desk desk;
        ASSERT_TRUE(desk.open(deckPath("free.dat")));
        EXPECT_EQ(desk.ui.messageTexts(), QStringList{"This is a free format. TAMBRIL can not habdle it at this time."});
        EXPECT_EQ(desk.state.extraction.extractError, desk.ui.messageTexts().value(0));
        EXPECT_TRUE(desk.processes.started.isEmpty());
        // The copy stopped at the free-format line.
        EXPECT_EQ(fileBytes(hec2WorkFiles(desk.state.paths).deck()).count('\n'), 2);
    }

    // At extraction. A first extraction leaves tables that a failed one must not touch.
    Hec2Desk desk;
    ASSERT_TRUE(desk.open(deckPath("bridge.dat")));
    desk.hec2Wrote(deckPath("bridge.out"));
    ASSERT_TRUE(desk.extract());
    const QStringList working = dumpRows(desk.systemDb, workingSelect());
    const QStringList bank = dumpRows(desk.systemDb, "SELECT * FROM [hec2bank]");
    const Hec2WorkFiles work = hec2WorkFiles(desk.state.paths);

    desk.ui.messages.clear();
    QFile::remove(work.output());
    EXPECT_FALSE(desk.extract());
    EXPECT_EQ(desk.ui.messageTexts(), QStringList{"ERROR: reading HEC-2 input/output file."});

    // HEC-2 still at work: the table has begun, no section is written yet.
    desk.ui.messages.clear();
    writeFile(work.output(), fileBytes(deckPath("bridge.out")).left(fileBytes(deckPath("bridge.out")).indexOf("QWEIR") + 7));
    EXPECT_FALSE(desk.extract());
    EXPECT_EQ(desk.ui.messageTexts(), QStringList{"ERROR: Extracting HEC-2 output file."});
    EXPECT_EQ(dumpRows(desk.systemDb, workingSelect()), working);
    EXPECT_TRUE(QFileInfo::exists(work.output()));

    desk.ui.messages.clear();
    desk.hec2Wrote(deckPath("noheader.out"));
    EXPECT_FALSE(desk.extract());
    EXPECT_EQ(desk.ui.messageTexts(), QStringList{"ERROR: Extracting HEC-2 output file."});
    EXPECT_FALSE(QFileInfo::exists(work.deck()));
    EXPECT_FALSE(QFileInfo::exists(work.output()));
    EXPECT_EQ(dumpRows(desk.systemDb, workingSelect()), working);
    EXPECT_EQ(dumpRows(desk.systemDb, "SELECT * FROM [hec2bank]"), bank);

    // More profiles (J2 cards) than the Working table can hold, with a weir flow and a water
    // surface column each: refused at once.
    desk.ui.messages.clear();
    QByteArray many = fileBytes(deckPath("bridge.dat"));
    // The deck's first J2 card many times over; its second deck adds one more.
    const int profiles = schema::mostHec2Profiles() + 1;
    many.replace("J2     1\r\n", QByteArray("J2     1\r\n").repeated(profiles - 1));
    const QString manyDeck = desk.workDir.filePath("many.dat");
    writeFile(manyDeck, many);
    ASSERT_TRUE(desk.open(manyDeck));
    desk.hec2Wrote(deckPath("bridge.out"));
    EXPECT_FALSE(desk.extract());
    ASSERT_EQ(desk.ui.messages.size(), 1u) << desk.ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(desk.ui.messages[0].text, "ERROR: Extracting HEC-2 output file.");
    EXPECT_EQ(desk.ui.messages[0].detail, QStringLiteral("The deck has %1 profiles: TAMBRIL's tables hold at most %2.")
                                              .arg(profiles)
                                              .arg(schema::mostHec2Profiles()));
    // Opening the deck emptied the tables of the deck before; the refused one wrote nothing.
    EXPECT_EQ(dumpRows(desk.systemDb, workingSelect()), QStringList{});

    // A deck table of more than 100 points ends the deck there: the sections before it stay.
    desk.ui.messages.clear();
    ASSERT_TRUE(desk.open(deckPath("toomany.dat")));
    desk.hec2Wrote(deckPath("negative.out"));
    EXPECT_TRUE(desk.extract());
    EXPECT_EQ(desk.ui.messageTexts(), QStringList{"ERROR: More than 100 points."});
    EXPECT_EQ(desk.ui.messages.at(0).icon, Icon::Warning);
    EXPECT_EQ(dumpRows(desk.systemDb, "SELECT [River station],[structure] FROM [hec2bank]"), QStringList{"10\tNormal"});
    EXPECT_EQ(desk.systemDb.scalar("SELECT COUNT(*) FROM [Working]").toInt(), 3);
}

// A section above a bridge whose reach length (XLCH) is 0, blank or asterisks (a number too wide
// for HEC-2's field) stands where the deck has it, after the bridge's faces, and the downstream
// face keeps the water surface of the section below the bridge; the length taken is said.
TEST(Hec2Road, AZeroReachLengthKeepsTheDecksOrder)
{
    const struct {
        const char *xlch; // columns 14 to 23 of section 40's rows
        const char *says;
    } cases[] = {
        {"        0.", "as 0 or blank"},
        {"          ", "as 0 or blank"},
        {"   *******", "as \"*******\", no number (too wide for its field)"},
    };
    const QByteArray output = fileBytes(deckPath("bridge.out"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xlch);
        QByteArray edited;
        for (const QByteArray &line : output.split('\n'))
            edited += (line.startsWith("       40.000") ? line.left(13) + c.xlch + line.mid(23) : line) + '\n';
        Hec2Desk desk;
        ASSERT_TRUE(desk.open(deckPath("bridge.dat")));
        writeFile(hec2WorkFiles(desk.state.paths).output(), edited);
        desk.ui.messages.clear();
        ASSERT_TRUE(desk.extract()) << desk.ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(dumpRows(desk.systemDb, "SELECT [River Station],[Structure],[Length Chnl],[Cum Dist],[Prof 1],[Prof 2] "
                                          "FROM [Working] ORDER BY [Cum Dist],[Structure]"),
                  (QStringList{"10\t \t0\t0\t100\t101", "20\tNormal\t200\t200\t100.4\t101.5",
                               "30\tBridge-Dn\t0\t250\t100.4\t113", "30\tBridge-Up\t100\t250\t101.2\t113",
                               "40\t \t0.01\t300.01\t101.6\t113.4"}));
        EXPECT_EQ(desk.ui.messageTexts(),
                  QStringList{QStringLiteral("River 1, reach 1, station 40: HEC-2's summary gives the reach length XLCH "
                                             "%1; 0.01 ft is taken, and the section keeps its place in the deck's order.")
                                  .arg(QLatin1String(c.says))});
        ASSERT_FALSE(desk.ui.messages.empty());
        EXPECT_EQ(desk.ui.messages[0].icon, Icon::Warning);
    }
}

TEST(Hec2Run, TheProgramOfTheProgramFolderAndHowItIsStarted)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "on Windows hec2.exe runs itself";
#else
    QTemporaryDir folder, withWine, withoutWine;
    writeFile(withWine.filePath("wine"), "#!/bin/sh\n");
    QFile(withWine.filePath("wine")).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    const QByteArray path = qgetenv("PATH");
    const struct {
        const char *file;
        QByteArray bytes;
        QString pathVariable;
        QString program; // "" when it cannot run
        bool throughWine;
    } cases[] = {
        {"HEC2.EXE", "MZ\x90", withWine.path(), "HEC2.EXE", true},
        {"HEC2.EXE", "MZ\x90", withoutWine.path(), "", false},
        {"hec2", "\x7f" "ELF", withoutWine.path(), "hec2", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        writeFile(QDir(folder.path()).filePath(QLatin1String(c.file)), c.bytes);
        const QString found = findHec2Program(folder.path());
        EXPECT_EQ(found, QDir(folder.path()).filePath(QLatin1String(c.file)));
        qputenv("PATH", c.pathVariable.toLocal8Bit());
        Hec2Command command;
        QString problem;
        const bool ok = hec2Command(found, "/work", command, problem);
        qputenv("PATH", path);
        EXPECT_EQ(ok, !c.program.isEmpty()) << problem.toStdString();
        if (!ok) {
            EXPECT_EQ(problem, "HEC-2 (" + found + ") is a Windows program; install wine to run it here.");
            continue;
        }
        const QStringList files = {"INPUT=TMP.DAT", "OUTPUT=TMP.OUT", "TAPE95=TMP.T95"};
        EXPECT_EQ(command.program, c.throughWine ? withWine.filePath("wine") : found);
        EXPECT_EQ(command.arguments, c.throughWine ? QStringList{found} + files : files);
        EXPECT_EQ(command.folder, "/work");
    }
    EXPECT_EQ(findHec2Program(withoutWine.path()), QString());
#endif
}

TEST(Hec2Deck, ValueStreamsTakeTheirContinuationCards)
{
    // Each card's field k holds 10 * card number + k, so a value tells where it came from.
    QByteArray deck;
    for (int card = 1; card <= 5; ++card) {
        QByteArray line = "BT";
        for (int k = 1; k <= 10; ++k)
            line += QByteArray::number(10 * card + k).rightJustified(k == 1 ? 6 : 8);
        deck += line + "\r\n";
    }
    const struct {
        bool table;
        int n;
        size_t values;
        float last;       // the last value taken
        float nextCardAt; // field 1 of the card after the last one taken
    } cases[] = {
        {true, 10, 30, 41, 51},  // fields 2-10, then 10 + 10 + 1: three continuation cards
        {true, 3, 9, 20, 21},    // none
        {true, 4, 12, 23, 31},   // one
        {true, -5, 15, 27, 31},  // three points on each card, fields 2-10
        {true, -3, 9, 20, 21},
        {false, 4, 8, 19, 21},   // four pairs fit on the first card
        {false, 5, 10, 21, 31},  // the fifth pair runs on
        {false, 10, 20, 31, 41}, // floor(10/5) = 2 continuation cards, the last one partly
        {true, 0, 0, 0, 21},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.table ? "BT " : "X4 ") << c.n);
        Hec2Cards cards(deck);
        std::string_view first, next;
        ASSERT_TRUE(cards.next(first));
        const std::vector<float> v =
            c.table ? hec2DeckTableValues(first, cards, c.n) : hec2ExtraPointValues(first, cards, c.n);
        ASSERT_EQ(v.size(), c.values);
        if (!v.empty()) {
            EXPECT_EQ(v.front(), 12);
            EXPECT_EQ(v.back(), c.last);
        }
        ASSERT_TRUE(cards.next(next));
        EXPECT_EQ(hec2Field(next, 1), c.nextCardAt);
    }
}

TEST(Hec2Deck, CardsFieldsAndProfiles)
{
    // A GR card under an adjustment of 2.0; a line longer than 80 columns; comments.
    const QByteArray deck = "J2    -1\r\n"
                            "* comment X1 999\r\n"
                            "X1    10       2       0      50" + QByteArray(37, ' ') + "2.0\r\n" +
                            "GR1200.0     0.01195.0    50.0" + QByteArray(50, ' ') + "7777777\r\n" +
                            "J2     2\r\n"
                            "J2    15\r\n"
                            "X1    20       2       0      50\r\n";
    const Hec2Deck d = readHec2Deck(deck);
    EXPECT_EQ(d.profileCount, 1);
    ASSERT_EQ(d.bank.size(), 1u);
    EXPECT_EQ(d.bank[0].centre, 50);
    EXPECT_EQ(hec2Field("GR1200.0     0.01195.0    50.0", 3), 1195.0f);

    // The elevations as read, through the extra-point merge that lists them.
    const QByteArray withExtra = deck.left(deck.indexOf("J2     2")) + "X4     1   1199.    25.0\r\nER\r\n";
    const Hec2Deck e = readHec2Deck(withExtra);
    ASSERT_EQ(e.mergedGround.size(), 3u);
    EXPECT_EQ(e.mergedGround[0].elevation, 1202.0f);
    EXPECT_EQ(e.mergedGround[1].elevation, 1199.0f); // extra points take no adjustment
    EXPECT_EQ(e.mergedGround[2].elevation, 1197.0f);
    EXPECT_EQ(readHec2Deck("J2     1\r\nJ2     2\r\nJ2     3\r\n").profileCount, 3);
}

TEST(Hec2Deck, DeckChordsOverTheChannel)
{
    const ChannelPoint invert{60, 97};
    const std::vector<LidPoint> deck = {{0, 112, 111}, {40, 112, 105}, {80, 112.5f, 106}, {120, 113, 111}};
    const struct {
        const char *what;
        std::vector<LidPoint> deck;
        float rightBank;
        float high, low;
        bool error;
    } cases[] = {
        {"crossing, later points outside the bank", deck, 70, 112.25f, 105.5f, false},
        {"crossing, the last point within the bank", deck, 100, 112.5f, 106, false},
        {"a point at the centre above the invert", {{0, 112, 111}, {60, 110, 104}, {100, 110, 111}}, 100, 110, 104, false},
        {"a point at the invert: the steepest rise after it",
         {{0, 112, 111}, {60, 110, 97}, {70, 110, 100}, {80, 111, 101}, {90, 112, 105}}, 100, 112, 105, false},
        {"a low of 0 takes the default", {{0, 112, 0}, {100, 112, 0}}, 50, 112, 104.5f, false},
        {"a deck beside the channel", {{0, 112, 111}, {40, 112, 105}}, 100, LidCentre::kNotFound, LidCentre::kNotFound, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const LidCentre r = findDeckChords(30, c.deck, 104.5f, c.rightBank, invert, error);
        EXPECT_EQ(r.centre, 60);
        EXPECT_FLOAT_EQ(r.highChord, c.high);
        EXPECT_FLOAT_EQ(r.lowChord, c.low);
        EXPECT_EQ(error, c.error ? QStringLiteral("ERROR: finding center Sta/Elv - 30") : QString());
    }
}

TEST(Hec2Summary, RowsAfterTheHeaderAcrossPages)
{
    const Hec2Summary s = readHec2Summary(fileBytes(deckPath("plain.out")));
    ASSERT_TRUE(s.headerFound);
    ASSERT_EQ(s.rows.size(), 8u);
    EXPECT_EQ(s.rows[4].secno, 300);
    EXPECT_EQ(s.rows[4].cwsel, 102.6f);
    EXPECT_EQ(s.rows[7].elmin, 107);
    EXPECT_FALSE(readHec2Summary(fileBytes(deckPath("noheader.out"))).headerFound);
}

namespace {

// A Feedback that cancels at its n-th report.
struct CancelingFeedback : Feedback {
    int reports = 0;
    int cancelAt;
    explicit CancelingFeedback(int n) : cancelAt(n) {}
    void reported() override
    {
        if (++reports == cancelAt)
            cancel();
    }
};

// Whether a process is gone (a zombie waiting for its parent counts as gone).
bool processGoneNow(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/") + pid.trimmed() + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray fields = stat.readAll();
    const qsizetype close = fields.lastIndexOf(')');
    return close > 0 && fields.mid(close + 2, 1) == "Z";
}

// A killed process ends when it is next scheduled, a moment after the signal was sent: given a
// few seconds on a busy machine.
bool processGone(const QString &pid)
{
    QElapsedTimer clock;
    clock.start();
    while (!processGoneNow(pid)) {
        if (clock.elapsed() > 5000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

// HEC-2 run and waited for: it finishes and its output stays; past the time limit or canceled it is
// stopped with everything it started, its output removed and the person told; a crash is said and
// what it wrote is read.
TEST(Hec2Run, WaitedForWithATimeLimitAndACancel)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the stand-in HEC-2 is a shell script";
#else
    const struct {
        const char *what;
        const char *script; // run in the work folder; $CHILD names the file the started child's pid goes to
        int limit;
        int cancelAt; // 0: never canceled
        bool ran;
        const char *says; // "" when nothing
        bool outputStays;
    } cases[] = {
        {"finishes", "cp \"$OUT\" TMP.OUT\nexit 0\n", 0, 0, true, "", true},
        {"past the time limit", "cp \"$OUT\" TMP.OUT\nsleep 60 &\necho $! > \"$CHILD\"\nwait\n", 1, 0, false,
         " did not finish within 1 seconds and was stopped; its output is not read. A longer time limit is set in "
         "Setup Program.",
         false},
        {"canceled", "cp \"$OUT\" TMP.OUT\nsleep 60 &\necho $! > \"$CHILD\"\nwait\n", 0, 10, false,
         " was stopped before it finished; its output is not read.", false},
        {"crashes", "cp \"$OUT\" TMP.OUT\nkill -SEGV $$\n", 0, 0, true, " ended abnormally; its output is read as far as it goes.",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Hec2Desk desk;
        const QString child = desk.workDir.filePath(QStringLiteral("child.pid"));
        writeFile(desk.program, QByteArray("#!/bin/sh\nOUT='") + deckPath("plain.out").toUtf8() + "'\nCHILD='" +
                                    child.toUtf8() + "'\n" + c.script);
        QFile(desk.program).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        desk.state.model.currentFile = deckPath("plain.dat");
        desk.state.settings.hec2TimeLimit = c.limit;
        SystemProcesses processes;
        CancelingFeedback feedback(c.cancelAt);
        EXPECT_EQ(hec2Run(desk.state.model.currentFile, desk.state.extraction, desk.state.settings, desk.state.paths, processes, desk.ui, &feedback), c.ran);
        const QString hec2 = QStringLiteral("HEC-2 (") + desk.program + QLatin1Char(')');
        EXPECT_EQ(desk.ui.messageTexts(), *c.says ? QStringList{hec2 + QLatin1String(c.says)} : QStringList());
        EXPECT_EQ(QFileInfo::exists(hec2WorkFiles(desk.state.paths).output()), c.outputStays);
        EXPECT_EQ(feedback.stage(), QStringLiteral("Running HEC-2"));
        if (QFileInfo::exists(child)) {
            EXPECT_TRUE(processGone(QString::fromLatin1(fileBytes(child)))) << "what HEC-2 started is ended with it";
        } else {
            EXPECT_TRUE(c.ran) << "the stopped run had started its child";
        }
        if (c.ran && *c.says == 0) {
            ASSERT_TRUE(desk.extract());
            EXPECT_GT(desk.systemDb.scalar("SELECT COUNT(*) FROM [Working]").toInt(), 0);
        }
    }
#endif
}
