// The working session: where the system database is checked, and a private copy of it for every
// running program, so that two programs at once never share tables.

#include "extraction/projectFiles.h"
#include "network/connection.h"
#include "network/streamWorkingTable.h"
#include "platform/processes.h"
#include "shell/appState.h"
#include "shell/extractionDriver.h"
#include "shell/session.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <optional>
#include <thread>

namespace tambril {
namespace {

// A program folder with the shipped system database, made read-only for the test's life.
struct ReadOnlyProgramFolder {
    QTemporaryDir dir;
    bool copied = QFile::copy(test::builtSystemDatabase(), QDir(dir.path()).filePath("tambril.mdb"));
    test::UnwritableFolder guard{dir.path()};
    QString path() const { return dir.path(); }
};

// One desktop session extracting one project, as the main window's Extract Data does.
struct DesktopRun {
    AppState state;
    QTemporaryDir userData, settings;
    QSettingsStore store{settings.path()};
    RecordingProcesses processes;
    RecordingUi ui;
    std::unique_ptr<WorkingSession> session;

    explicit DesktopRun(const QString &programFolder)
    {
        state.paths.programFolder = programFolder;
        session = startSession(state, store, ui, userData.path());
    }
    bool extract(const QString &project, const QStringList &chain)
    {
        state.model.currentFile = state.model.hecrasProjectFile = project;
        state.model.modelKind = HecRasProject;
        if (OpenHecRasFile(state.model, ui) != HecRasOpenResult::Ok)
            return false;
        state.model.databaseName = state.paths.systemDatabase();
        ExtractionServices services{session->database(), store, processes, {}, {}};
        services.chooseStream = [&](AppState &s, Ui &u) {
            s.streams.selectedStreams = chain;
            s.streams.streamChosen = makeStreamWorkingTb(s.model, s.extraction, s.streams, session->database(), true, u);
        };
        return extractDatabase(state, services, ui);
    }
    QStringList reaches()
    {
        return test::dumpRows(session->database(), "SELECT DISTINCT [river],[reach] FROM [Working] ORDER BY 1,2");
    }
};

TEST(WorkingSession, TwoSessionsExtractDifferentProjectsAtOnceAndSeeOnlyTheirOwnTables)
{
    const QString programFolder = QFileInfo(test::builtSystemDatabase()).absolutePath();
    DesktopRun a(programFolder), b(programFolder);
    ASSERT_TRUE(a.session && b.session) << a.ui.messageTexts().join('|').toStdString();
    EXPECT_NE(a.session->path(), b.session->path());
    EXPECT_NE(a.session->path(), test::builtSystemDatabase());

    bool aDone = false, bDone = false;
    std::thread ta([&] { aDone = a.extract(tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj")), {}); });
    std::thread tb([&] {
        bDone = b.extract(test::dataPath("network/junction2/junction2.prj"),
                          {"Spring Creek/Upper Reach", "Spring Creek/Lower Reach"});
    });
    ta.join();
    tb.join();
    ASSERT_TRUE(aDone) << a.ui.messageTexts().join('|').toStdString();
    ASSERT_TRUE(bDone) << b.ui.messageTexts().join('|').toStdString();

    const QStringList aReaches = a.reaches(), bReaches = b.reaches();
    ASSERT_FALSE(aReaches.isEmpty());
    EXPECT_EQ(bReaches, QStringList({"Spring Creek\tLower Reach", "Spring Creek\tUpper Reach"}));
    for (const QString &r : aReaches)
        EXPECT_FALSE(bReaches.contains(r)) << r.toStdString();
    // The shipped template is left as it was made.
    db::Database shipped = db::Database::open(test::builtSystemDatabase());
    EXPECT_EQ(shipped.scalar("SELECT count(*) FROM [master]").toInt(), 0);

    // Closing empties the session's copy, and ending the session removes its folder.
    const QString folder = a.session->folder();
    EXPECT_TRUE(closeSession(*a.session));
    EXPECT_EQ(a.session->database().scalar("SELECT count(*) FROM [master]").toInt(), 0);
    EXPECT_GT(b.session->database().scalar("SELECT count(*) FROM [master]").toInt(), 0);
    a.session.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(WorkingSession, AReadOnlyProgramFolderGetsAPerUserSystemDatabase)
{
    ReadOnlyProgramFolder program;
    ASSERT_TRUE(program.copied);
    if (!program.guard.isUnwritable())
        GTEST_SKIP() << "this machine cannot make a folder read-only for the test";
    DesktopRun run(program.path());
    ASSERT_TRUE(run.session) << run.ui.messageTexts().join('|').toStdString();
    const QString own = QDir(run.userData.path()).filePath("tambril.mdb");
    EXPECT_TRUE(QFileInfo::exists(own)) << "the per-user copy is made from the shipped one";
    EXPECT_TRUE(run.session->path().startsWith(QDir::tempPath()));
    // Start-up checked and upgraded the per-user copy: the upgrade's tables are there.
    db::Database checked = db::Database::open(own);
    EXPECT_TRUE(checked.hasTable("BACKWATERLINE"));
    EXPECT_TRUE(run.extract(tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj")), {}))
        << run.ui.messageTexts().join('|').toStdString();

    // Neither the program folder nor a user folder: the program ends, saying why.
    AppState state;
    state.paths.programFolder = program.path() + "/absent";
    QTemporaryDir settings;
    QSettingsStore store(settings.path());
    RecordingUi ui;
    EXPECT_EQ(startSession(state, store, ui, program.path() + "/user"), nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The program system database is missing.");
    EXPECT_FALSE(ui.messages[0].detail.isEmpty());
}

// An installed program's tree: bin/ the program folder, share/tambril/ its data, user/ the user's
// data folder. Each shipped file holds the name of its place, so a copy tells where it came from.
TEST(WorkingSession, TheSystemDatabaseIsFoundBesideTheProgramThenInItsShareFolder)
{
    struct Case {
        const char *name;
        bool beside, share, readOnly, userCopy;
        const char *expected; // "bin", "user" or "" (not found)
        const char *userHolds; // what the user's copy holds afterwards
    };
    const Case cases[] = {
        {"build tree", true, false, false, false, "bin", ""},
        {"read-only portable copy", true, false, true, false, "user", "bin"},
        {"installed", false, true, false, false, "user", "share"},
        {"installed read-only", false, true, true, false, "user", "share"},
        {"both, writable", true, true, false, false, "bin", ""},
        {"both, read-only: the program folder first", true, true, true, false, "user", "bin"},
        {"installed, the user's copy kept", false, true, false, true, "user", "own"},
        {"nowhere", false, false, false, false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString bin = root.filePath("bin"), share = root.filePath("share/tambril"), user = root.filePath("user");
        ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(share));
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        if (c.beside) {
            ASSERT_TRUE(write(bin + "/tambril.mdb", "bin"));
        }
        if (c.share) {
            ASSERT_TRUE(write(share + "/tambril.mdb", "share"));
        }
        if (c.userCopy) {
            ASSERT_TRUE(QDir().mkpath(user) && write(user + "/tambril.mdb", "own"));
        }
        std::optional<test::UnwritableFolder> guard;
        if (c.readOnly) {
            guard.emplace(bin);
            if (!guard->isUnwritable())
                GTEST_SKIP() << "this machine cannot make a folder read-only for the test";
        }
        QString error;
        const QString home = systemDatabaseHome(bin, user, &error);
        const QString expected = *c.expected == 0 ? QString()
                                 : QLatin1String(c.expected) == "bin" ? bin + "/tambril.mdb"
                                                                      : user + "/tambril.mdb";
        EXPECT_EQ(home, expected) << error.toStdString();
        if (*c.userHolds) {
            QFile f(user + "/tambril.mdb");
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray(c.userHolds));
        }
        if (home.isEmpty()) {
            // The person is told both places looked at.
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(bin))) << error.toStdString();
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(root.filePath("share/tambril")))) << error.toStdString();
        }
    }
}

// The shown database opens as a scratch (its journal in memory, nothing waiting for the disk) when
// it is the session's own copy or another file of the session's folder, and as a durable file when
// it is a person's own project database.
TEST(WorkingSession, ShownDatabasesOfTheSessionFolderAreScratches)
{
    WorkingSession session(test::builtSystemDatabase());
    QTemporaryDir own;
    const QString project = own.filePath("project.mdb");
    const QString shownCopy = QDir(session.folder()).filePath("project.mdb");
    ASSERT_TRUE(QFile::copy(test::builtSystemDatabase(), project));
    ASSERT_TRUE(QFile::copy(test::builtSystemDatabase(), shownCopy));
    struct Case {
        QString database, scratchFolder;
        const char *journal;
    };
    const Case cases[] = {
        {session.path(), session.folder(), "memory"},
        {shownCopy, session.folder(), "memory"},
        {project, session.folder(), "delete"},
        {session.path(), QString(), "delete"}, // no session folder known: durable
    };
    for (const Case &c : cases) {
        AppState state;
        state.model.databaseName = c.database;
        state.paths.scratchFolder = c.scratchFolder;
        db::Database d = openShownDatabase(state);
        EXPECT_EQ(d.scalar("PRAGMA journal_mode").toString(), QLatin1String(c.journal)) << c.database.toStdString();
        // Written and read back either way.
        const int before = d.scalar("SELECT COUNT(*) FROM [Panel]").toInt();
        d.execute("INSERT INTO [Panel] ([Panel]) VALUES (7)");
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM [Panel]").toInt(), before + 1);
    }
}

// Programs started together (a batch of projects in parallel, a desktop session) on an installed
// program's first start all find the one per-user copy, whole, and none fails for another's copying.
TEST(WorkingSession, ProgramsStartedTogetherShareOneWholeUserCopy)
{
    QTemporaryDir root;
    const QString bin = root.filePath("bin"), share = root.filePath("share/tambril"), user = root.filePath("user");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(share));
    ASSERT_TRUE(QFile::copy(test::builtSystemDatabase(), share + "/tambril.mdb"));
    const qint64 size = QFileInfo(share + "/tambril.mdb").size();
    constexpr int kPrograms = 8;
    QString homes[kPrograms], errors[kPrograms];
    std::vector<std::thread> programs;
    for (int i = 0; i < kPrograms; ++i)
        programs.emplace_back([&, i] { homes[i] = systemDatabaseHome(bin, user, &errors[i]); });
    for (std::thread &t : programs)
        t.join();
    for (int i = 0; i < kPrograms; ++i) {
        EXPECT_EQ(homes[i], user + "/tambril.mdb") << errors[i].toStdString();
    }
    EXPECT_EQ(QFileInfo(user + "/tambril.mdb").size(), size);
    EXPECT_EQ(QDir(user).entryList(QDir::Files | QDir::Hidden), QStringList{"tambril.mdb"}) << "a half-made copy was left";
}

} // namespace
} // namespace tambril
