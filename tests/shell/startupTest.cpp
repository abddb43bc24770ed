#include "shell/appState.h"
#include "shell/startup.h"

#include "database/database.h"
#include "database/schema.h"
#include "platform/settings.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;
using tambril::db::Database;

namespace {

struct StartUpFixture : ::testing::Test {
    test::SystemDatabaseCopy copy;
    RecordingUi ui;

    Database open() { return Database::open(copy.path()); }
};

int countFields(Database &d, const QString &table, const QString &name)
{
    int n = 0;
    for (const QString &f : d.fieldNames(table))
        n += f.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return n;
}

} // namespace

TEST_F(StartUpFixture, ShippedDatabasePassesAndSecondStartAddsNothing)
{
    ASSERT_TRUE(checkSystemDatabase(copy.path(), ui));
    ASSERT_TRUE(upgradeSystemDatabase(copy.path()));
    Database d = open();
    const int masterFields = int(d.fieldNames("master").size());
    d.close();
    ASSERT_TRUE(checkSystemDatabase(copy.path(), ui));
    ASSERT_TRUE(upgradeSystemDatabase(copy.path()));
    d = open();
    EXPECT_EQ(int(d.fieldNames("master").size()), masterFields);
    EXPECT_EQ(countFields(d, "culvert", "culvert shape"), 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(d.scalar("SELECT count(*) FROM pipearch").toInt(), 12);
}

TEST_F(StartUpFixture, MissingTablesAreNamedInRequiredOrderWithoutBlanks)
{
    {
        Database d = open();
        d.dropTable("road");
        d.dropTable("bank");
        d.dropTable("water elevation");
    }
    EXPECT_FALSE(checkSystemDatabase(copy.path(), ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The system database tables are missing: bank,road,water elevation");
    EXPECT_EQ(ui.messages[0].icon, Icon::Information);
}

TEST_F(StartUpFixture, WorkingNeedNotExistButPipearchMust)
{
    ASSERT_TRUE(checkSystemDatabase(copy.path(), ui)); // the shipped file has no "working"
    open().dropTable("pipearch");
    EXPECT_FALSE(checkSystemDatabase(copy.path(), ui));
    EXPECT_EQ(ui.messageTexts(), QStringList{"The system database tables are missing: pipearch"});
}

TEST_F(StartUpFixture, ColumnsOfLaterVersionsAreAddedOnce)
{
    {
        Database d = open();
        // An older master with DepthBlock in another case and no NodeName; an old culvert.
        d.dropTable("master");
        d.execute("CREATE TABLE [master] ([river] TEXT, [depthblock] SINGLE)");
        d.dropTable("culvert");
        d.execute("CREATE TABLE [Culvert] ([river] TEXT, [RISE] SINGLE)");
        d.dropTable("backwater");
        d.dropTable("backwaterline");
    }
    ASSERT_TRUE(checkSystemDatabase(copy.path(), ui));
    ASSERT_TRUE(upgradeSystemDatabase(copy.path()));
    ASSERT_TRUE(checkSystemDatabase(copy.path(), ui));
    ASSERT_TRUE(upgradeSystemDatabase(copy.path()));
    Database d = open();
    EXPECT_EQ(d.fieldNames("master"), (QStringList{"river", "depthblock", "NodeName"}));
    EXPECT_EQ(d.fieldNames("culvert"), (QStringList{"river", "RISE", "DepthBlock", "culvert shape"}));
    EXPECT_EQ(d.fieldNames("backwater"), (QStringList{"prof", "elev", "text"}));
    EXPECT_EQ(d.fieldNames("backwaterline"), (QStringList{"x1", "x2", "text"}));
}

TEST(StartUp, FailuresEndTheProgramWithTheirMessages)
{
    QTemporaryDir dir;
    AppState state;
    state.paths.programFolder = dir.path();
    QSettingsStore store(dir.path() + "/settings");
    RecordingUi ui;
    EXPECT_FALSE(startUp(state, store, ui));
    EXPECT_EQ(ui.messageTexts(), QStringList{"The program system database is missing."});
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);

    // A file that is not a database.
    QFile f(state.paths.systemDatabase());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    RecordingUi ui2;
    EXPECT_FALSE(startUp(state, store, ui2));
    EXPECT_EQ(ui2.messageTexts(), QStringList{"ERROR: system database"});
    // The cause names the file and what the engine found in it.
    EXPECT_EQ(ui2.messages[0].detail, state.paths.systemDatabase() + ": file is not a database");
    QFile check(state.paths.systemDatabase());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray(4096, 'x')); // left as it was
    EXPECT_FALSE(upgradeSystemDatabase(dir.path() + "/none.mdb"));
}

TEST(StartUp, ReadsSettingsAndChecksTheHecRasPath)
{
    QTemporaryDir dir;
    AppState state;
    state.paths.programFolder = dir.path();
    ASSERT_TRUE(QFile::copy(test::builtSystemDatabase(), state.paths.systemDatabase()));
    QFile(state.paths.systemDatabase()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSettingsStore store(dir.path() + "/settings");
    QDir(dir.path()).mkpath("HEC/RAS");
    const QString ras = dir.path() + "/HEC/RAS/ras.exe";
    QFile(ras).open(QIODevice::WriteOnly);
    store.write(kAppName, kMainSection, "HECRAS", ras);
    RecordingUi ui;
    ASSERT_TRUE(startUp(state, store, ui));
    EXPECT_EQ(state.settings.hecrasProgram, ras);
    EXPECT_EQ(store.read(kAppName, kMainSection, "HEC2").value_or(""), "no");
}

TEST(StartUp, HecRasPathCases)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("HEC/RAS");
    const auto make = [&](const QString &rel) {
        const QString p = dir.path() + "/" + rel;
        QFile(p).open(QIODevice::WriteOnly);
        return p;
    };
    const struct {
        QString path;
        bool kept;
    } cases[] = {
        {make("HEC/RAS/ras.exe"), true},
        {make("HEC/hec2.exe"), false},              // not HEC-RAS
        {dir.path() + "/HEC/missing/ras.exe", true}, // a file that does not exist is left alone
        {"C:\\ras.exe", true},                       // does not exist here either
        {"", true},
    };
    for (const auto &c : cases) {
        Settings s;
        s.hecrasProgram = c.path;
        checkHecrasPath(s);
        EXPECT_EQ(s.hecrasProgram, c.kept ? c.path : QString()) << c.path.toStdString();
    }
    // An existing ras.exe with fewer than two separators in its path.
    QTemporaryDir cwdDir;
    const QString saved = QDir::currentPath();
    QDir::setCurrent(cwdDir.path());
    QFile("myras.exe").open(QIODevice::WriteOnly);
    Settings s;
    s.hecrasProgram = "./myras.exe";
    checkHecrasPath(s);
    EXPECT_TRUE(s.hecrasProgram.isEmpty());
    QDir::setCurrent(saved);
}

TEST_F(StartUpFixture, ClosingEmptiesAllButWorkHeaderAndPipearch)
{
    {
        Database d = open();
        d.execute("INSERT INTO [work header] ([Community Name]) VALUES (?)", {QStringLiteral("Town")});
        d.execute("INSERT INTO master ([river],[profno]) VALUES ('R', 1)");
        d.execute("INSERT INTO [water elevation] ([RIVER]) VALUES ('R')");
        d.execute("INSERT INTO backwater ([prof]) VALUES ('Prof 1')");
        d.execute("SELECT * INTO [working] FROM [water elevation]");
    }
    ASSERT_TRUE(clearSystemDatabase(copy.path()));
    Database d = open();
    for (const QString &t : d.tables()) {
        const int rows = d.scalar("SELECT count(*) FROM " + db::bracket(t)).toInt();
        if (t == "work header")
            EXPECT_EQ(rows, 1);
        else if (t == "pipearch")
            EXPECT_EQ(rows, 12);
        else
            EXPECT_EQ(rows, 0) << t.toStdString();
    }
    EXPECT_TRUE(d.hasTable("working")); // emptied, not dropped
}
