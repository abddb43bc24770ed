/*
 * Tests saving the shown project database under a chosen name, making a blank one, opening and
 * upgrading an older one, and the working grid's column rules and title edits. Each test builds a
 * project database with ModelFixture and calls the shell function under test with a RecordingUi,
 * which records messages, questions and busy depth and answers questions as told. Results are
 * checked by reading rows back through the program's own db::Database and, in the save test,
 * through the sqlite3 command-line shell as a second reader. The save tests call fillProject first
 * so that every copied table has rows. FailingUi throws from setProgress to stand for a write that
 * fails partway through a save.
 */
#include "profile/modelFixture.h"
#include "profile/profileModel.h"
#include "shell/appState.h"
#include "shell/projectDatabase.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sqlite3.h>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tambril;
using tambril::test::ModelFixture;

namespace {

// A stream with labels, a landmark, a backwater row and panels: something in every table.
void fillProject(ModelFixture &f)
{
    // Four rows with two profile values each; the first three are edited so that the label letter,
    // label text, structure and low chord columns all hold something, and the label on the second
    // row is the one the save test later finds at river station 200.
    std::vector<test::WorkRow> rows = test::risingStream(4, 2);
    rows[0].letter = QStringLiteral("A");
    rows[1].label = QStringLiteral("Main St");
    // This structure row with its low chord is the one bridge the reopened model must count.
    rows[2].structure = QStringLiteral("BRIDGE-Dn");
    rows[2].lowChord = 15.25f;
    f.addRows(rows);
    f.setStations(QStringLiteral("100"), QStringLiteral("400"));
    // One backwater row per profile, so the backwater table has rows to copy.
    f.addBackwater(QStringLiteral("Profile 1"), 11.5, QStringLiteral("LAKE"));
    f.addBackwater(QStringLiteral("Profile 2"), 12.5, QStringLiteral("LAKE"));
    // The six values fill the landmark table's six columns in order, the last two being the
    // adjusted and underline columns that an upgrade adds.
    f.open().execute(QStringLiteral("INSERT INTO [Landmark] VALUES (150, 14.2, 'Gauge', 'V', 'C', 1)"));
    // Reloads f.state from the tables just written, so the in-memory profile matches the file
    // before any save.
    ASSERT_TRUE(OpenData(f.state, true, f.ui));
}

// Reads one whole table with the program's own database class, one string per row, so that two
// files' tables can be compared row for row.
QStringList programRows(const QString &path, const QString &table)
{
    db::Database d = db::Database::open(path);
    return test::dumpRows(d, QStringLiteral("SELECT * FROM [%1]").arg(table));
}

// Runs the sqlite3 shell read-only as a reader independent of the program's code. A timeout of 20
// s or a nonzero exit returns an error text in place of rows; that text has no newline per row, so
// the row-count check in the save test fails.
QString shellRows(const QString &path, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path, sql});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Lists hidden files too, sorted by name, so a leftover temporary or journal file beside the
// output shows up in the comparison.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Fails the save at the given call of setProgress, as a full disk or a pulled drive would.
class FailingUi : public RecordingUi {
public:
    explicit FailingUi(int failAt) : failAt_(failAt) {}
    // Counts every call and throws on the failAt-th one before recording it: with failAt 2 the
    // first progress report goes through and the second throws.
    void setProgress(int value) override
    {
        if (++calls_ == failAt_)
            throw std::runtime_error("disk full");
        RecordingUi::setProgress(value);
    }

private:
    int failAt_;
    int calls_ = 0;
};

// SQLite table names are case-insensitive, so "work header" here finds the table the saved file
// lists as "work Header".
const QStringList projectTables = {"work header", "Working", "Panel", "Landmark", "backwater"};

} // namespace

// Only the file name's last extension is replaced: dots in folder names stay, both separators
// work, ".MDB" becomes ".mdb", and a bare name gains ".mdb".
TEST(ProjectDatabaseName, ExtensionOfTheFileNameIsReplaced)
{
    const std::pair<const char *, const char *> cases[] = {
        {"C:\\data\\my.project\\river", "C:\\data\\my.project\\river.mdb"},
        {"/data/my.project/river", "/data/my.project/river.mdb"},
        {"/data/river.txt", "/data/river.mdb"},
        {"/data/river.v2.MDB", "/data/river.v2.mdb"},
        {"river", "river.mdb"},
    };
    for (const auto &[chosen, file] : cases)
        EXPECT_EQ(projectDatabaseFileName(QString::fromLatin1(chosen)), QString::fromLatin1(file)) << chosen;
}

TEST(SaveDatabase, SavedProjectReopensWithTheSameRows)
{
    ModelFixture f(2);
    fillProject(f);
    // The save copies the tables according to the model kind, set here to a HEC-RAS project.
    f.state.model.modelKind = HecRasProject;
    // The target has no extension and sits in a folder whose name has a dot; by the name rule
    // above the file is written as target plus ".mdb".
    const QString target = QDir(f.dir.path()).filePath(QStringLiteral("my.project/river"));
    ASSERT_TRUE(QDir().mkpath(QDir(f.dir.path()).filePath(QStringLiteral("my.project"))));
    ASSERT_EQ(saveDatabase(f.state, target, f.ui), SaveResult::Saved);
    const QString saved = target + QStringLiteral(".mdb");
    ASSERT_TRUE(QFile::exists(saved));
    // After a successful save only the output file is left in its folder, with no temporary or
    // journal file beside it.
    EXPECT_EQ(folderEntries(QFileInfo(saved).path()), QStringList{QStringLiteral("river.mdb")});

    for (const QString &table : projectTables) {
        SCOPED_TRACE(table.toStdString());
        // Rows come from the shown file; they must not be empty, so the comparison below is never
        // between two empty tables.
        const QStringList rows = programRows(f.path, table);
        EXPECT_FALSE(rows.isEmpty());
        EXPECT_EQ(programRows(saved, table), rows);
        const QString sql = QStringLiteral("SELECT * FROM [%1];").arg(table);
        // The shell prints one line per row, so the count of newlines must equal the count of rows
        // read by the program.
        const QString shown = shellRows(f.path, sql);
        EXPECT_EQ(shown.count(QLatin1Char('\n')), rows.size()) << shown.toStdString();
        EXPECT_EQ(shellRows(saved, sql), shown);
    }
    db::Database d = db::Database::open(saved);
    EXPECT_EQ(d.tables(), (QStringList{"Working", "work Header", "Panel", "Landmark", "backwater"}));
    // Eleven fixed columns plus one Prof column per profile: 11 + 2 = 13.
    EXPECT_EQ(d.fieldNames(QStringLiteral("Working")).size(), 13);
    EXPECT_EQ(shellRows(saved, QStringLiteral("SELECT [LABEL TEXT] FROM Working WHERE [RIVER STATION]=200;")),
              QStringLiteral("Main St\n"));

    // The saved file opens as a project and loads the same model.
    AppState reopened;
    reopened.model.databaseName = reopened.model.currentFile = saved;
    reopened.model.modelKind = ProjectDatabase;
    // OpenProfileTable checks the file and reads the profile count; OpenData then loads the rows,
    // so these two calls must come in this order.
    ASSERT_TRUE(OpenProfileTable(reopened, f.ui));
    EXPECT_EQ(reopened.model.profileCount, 2);
    ASSERT_TRUE(OpenData(reopened, false, f.ui));
    EXPECT_EQ(reopened.profile.nRows, f.state.profile.nRows);
    EXPECT_EQ(reopened.profile.bridges.count(), 1);
    EXPECT_EQ(reopened.profile.landmarks.count(), 1);
    // No message was raised by the fill, the save or the reopening, and every busy state begun was
    // ended.
    EXPECT_TRUE(f.ui.messages.empty());
    EXPECT_EQ(f.ui.busyDepth, 0);
}

TEST(SaveDatabase, Hec2ProjectKeepsProfilesAndDropsQWeir)
{
    ModelFixture f(2, true);
    std::vector<test::WorkRow> rows = test::risingStream(3, 2);
    // Rows are stored out of order; the dump below expects them back in Cum Dist order, 0, 100,
    // 200.
    std::swap(rows[0], rows[2]);
    f.addRows(rows);
    // The ".dat" extension is replaced, so the output is hec2.mdb.
    ASSERT_EQ(saveDatabase(f.state, QDir(f.dir.path()).filePath(QStringLiteral("hec2.dat")), f.ui), SaveResult::Saved);
    const QString saved = QDir(f.dir.path()).filePath(QStringLiteral("hec2.mdb"));
    db::Database d = db::Database::open(saved);
    const QStringList columns = d.fieldNames(QStringLiteral("Working"));
    // After the nine leading columns come the two label columns and one column per profile, with
    // no qWeir column.
    EXPECT_EQ(columns.mid(9), (QStringList{"LABEL LETTER", "LABEL TEXT", "Prof 1", "Prof 2"}));
    // Each row keeps its two profile values: the row at 0 holds 11 and 12, at 100 holds 13 and 14,
    // at 200 holds 15 and 16.
    EXPECT_EQ(test::dumpRows(d, QStringLiteral("SELECT [CUM DIST],[Prof 1],[Prof 2] FROM [Working]")),
              (QStringList{"0\t11\t12", "100\t13\t14", "200\t15\t16"}));
}

TEST(SaveDatabase, ShownDatabaseWhoseNameLooksLikeSqlIsCopied)
{
    ModelFixture f(2);
    fillProject(f);
    // Quotes, brackets and a statement's end in the shown file's name: the name is a value to the
    // engine, never a piece of a statement.
    const QString odd = QDir(f.dir.path()).filePath(QStringLiteral("it's [shown]; DETACH x.mdb"));
    ASSERT_TRUE(QFile::copy(f.path, odd));
    // The odd-named copy becomes the shown database, so the save reads from it.
    f.state.model.databaseName = f.state.model.currentFile = odd;
    const QString target = QDir(f.dir.path()).filePath(QStringLiteral("copy.mdb"));
    ASSERT_EQ(saveDatabase(f.state, target, f.ui), SaveResult::Saved) << f.ui.messageTexts().join(u'\n').toStdString();
    for (const QString &table : projectTables)
        EXPECT_EQ(programRows(target, table), programRows(odd, table)) << table.toStdString();
}

TEST(SaveDatabase, ExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    ModelFixture f(2);
    fillProject(f);
    const QString target = QDir(f.dir.path()).filePath(QStringLiteral("old.mdb"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    // Answering No leaves the old file byte for byte and returns Cancelled, with exactly one
    // Yes/No question asked.
    f.ui.answerWith(Answer::No);
    EXPECT_EQ(saveDatabase(f.state, target, f.ui), SaveResult::Cancelled);
    ASSERT_EQ(f.ui.questions.size(), 1u);
    EXPECT_EQ(f.ui.questions[0].text, QStringLiteral("The file you selected is already existed.\nDo you want overwrite it?"));
    EXPECT_EQ(f.ui.questions[0].buttons, Buttons::YesNo);
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("an older file"));
    check.close();

    // The same call answered Yes replaces the old bytes with a full copy of the shown project.
    f.ui.answerWith(Answer::Yes);
    EXPECT_EQ(saveDatabase(f.state, target, f.ui), SaveResult::Saved);
    EXPECT_EQ(programRows(target, QStringLiteral("Working")), programRows(f.path, QStringLiteral("Working")));
}

TEST(SaveDatabase, TheDatabaseBeingShownIsNeverOverwritten)
{
    ModelFixture f(2);
    fillProject(f);
    const QStringList before = programRows(f.path, QStringLiteral("Working"));
    // Yes is preset, so a refusal here cannot come from a No answer; no question is asked at all,
    // only one message shown.
    f.ui.answerWith(Answer::Yes);
    // Named with another extension, it still comes to the shown file.
    EXPECT_EQ(saveDatabase(f.state, QDir(f.dir.path()).filePath(QStringLiteral("project.txt")), f.ui),
              SaveResult::Cancelled);
    EXPECT_TRUE(f.ui.questions.empty());
    EXPECT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(programRows(f.path, QStringLiteral("Working")), before);
    // Creating a blank database onto the shown file is refused the same way and leaves its rows
    // alone.
    EXPECT_EQ(createBlankDb(f.state, 3, f.path, f.ui), SaveResult::Cancelled);
    EXPECT_EQ(programRows(f.path, QStringLiteral("Working")), before);
}

// Save Database and Create Blank Database refuse the program's system databases (every run reads
// them) and a folder, whatever the name chosen comes to: a message, no question, nothing written.
TEST(SaveDatabase, NeverOntoTheSystemDatabaseOrAFolder)
{
    ModelFixture f(2);
    fillProject(f);
    const QDir root(f.dir.path());
    root.mkpath(QStringLiteral("program"));
    root.mkpath(QStringLiteral("user"));
    // A folder named like a database; the "folder.prj" case resolves to it.
    root.mkpath(QStringLiteral("folder.mdb"));
    // One system database sits in the program folder, the other at the home the state records;
    // both must be refused.
    const QString beside = root.filePath(QStringLiteral("program/tambril.mdb")), checked = root.filePath(QStringLiteral("user/tambril.mdb"));
    for (const QString &file : {beside, checked}) {
        QFile system(file);
        ASSERT_TRUE(system.open(QIODevice::WriteOnly));
        system.write("the system database");
    }
    // A link to the program folder's system database: "linked.txt" resolves to linked.mdb, and the
    // message names the link's path, not its target.
    ASSERT_TRUE(QFile::link(beside, root.filePath(QStringLiteral("linked.mdb"))));
    f.state.paths.programFolder = root.filePath(QStringLiteral("program"));
    f.state.paths.systemDatabaseHome = checked;
    const QString systemMessage = QStringLiteral(" is the program's system database, which every run reads; no output may replace it.");
    const struct {
        QString chosen;
        QString says;
    } cases[] = {
        {beside, beside + systemMessage},
        {root.filePath(QStringLiteral("program/tambril")), beside + systemMessage},
        {root.filePath(QStringLiteral("linked.txt")), root.filePath(QStringLiteral("linked.mdb")) + systemMessage},
        {checked, checked + systemMessage},
        {root.filePath(QStringLiteral("folder.prj")),
         root.filePath(QStringLiteral("folder.mdb")) + QStringLiteral(" is a folder; an output file cannot replace it.")},
    };
    for (const auto &c : cases) {
        for (const bool blank : {false, true}) {
            SCOPED_TRACE(c.chosen.toStdString() + (blank ? " (blank)" : ""));
            // A fresh RecordingUi for each call, so message and question counts belong to that
            // call alone.
            f.ui = RecordingUi();
            f.ui.answerWith(Answer::Yes);
            EXPECT_EQ(blank ? createBlankDb(f.state, 3, c.chosen, f.ui) : saveDatabase(f.state, c.chosen, f.ui), SaveResult::Cancelled);
            EXPECT_TRUE(f.ui.questions.empty());
            ASSERT_EQ(f.ui.messages.size(), 1u);
            // The message shows the resolved path in the platform's native separators.
            EXPECT_EQ(f.ui.messages[0].text, QDir::toNativeSeparators(c.says));
            EXPECT_EQ(f.ui.messages[0].icon, Icon::Error);
            // After each refused call both system files still hold their original bytes, and the
            // folder is still a folder.
            for (const QString &file : {beside, checked}) {
                QFile system(file);
                ASSERT_TRUE(system.open(QIODevice::ReadOnly));
                EXPECT_EQ(system.readAll(), QByteArray("the system database"));
            }
            EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("folder.mdb"))).isDir());
        }
    }
}

TEST(SaveDatabase, InterruptedSaveLeavesNothingUnderTheChosenName)
{
    // The save fails at its first, second or fourth progress report, so the failure falls at
    // different points of the copy.
    for (int failAt : {1, 2, 4}) {
        SCOPED_TRACE(failAt);
        ModelFixture f(2);
        fillProject(f);
        QStringList before;
        for (const QString &t : projectTables)
            before += programRows(f.path, t);
        const QStringList filesBefore = folderEntries(f.dir.path());

        FailingUi ui(failAt);
        const QString fresh = QDir(f.dir.path()).filePath(QStringLiteral("fresh.mdb"));
        // The thrown error comes back as Failed with one error message, not as an exception.
        EXPECT_EQ(saveDatabase(f.state, fresh, ui), SaveResult::Failed);
        EXPECT_FALSE(QFile::exists(fresh));
        EXPECT_EQ(folderEntries(f.dir.path()), filesBefore); // no partial file left beside it
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].icon, Icon::Error);
        // Busy depth is back to zero even though the save stopped with an exception.
        EXPECT_EQ(ui.busyDepth, 0);

        // Over an existing file: the old file stays as it was.
        const QString existing = QDir(f.dir.path()).filePath(QStringLiteral("existing.mdb"));
        {
            QFile old(existing);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("kept");
        }
        // A new FailingUi with its own count, so the second save fails at the same point as the
        // first.
        FailingUi again(failAt);
        // Yes to the overwrite question lets the save go on until the failing write.
        again.answerWith(Answer::Yes);
        EXPECT_EQ(saveDatabase(f.state, existing, again), SaveResult::Failed);
        QFile check(existing);
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        EXPECT_EQ(check.readAll(), QByteArray("kept"));

        QStringList after;
        for (const QString &t : projectTables)
            after += programRows(f.path, t);
        // Neither failed save changed any row of the shown database.
        EXPECT_EQ(after, before);
    }
}

TEST(CreateBlankDb, NumberOfProfilesMustBePositive)
{
    RecordingUi ui;
    // Leading spaces and trailing words are accepted, and halves round to the even neighbour: 2.5
    // gives 2, 3.5 gives 4.
    const std::pair<const char *, int> cases[] = {{"4", 4}, {" 3", 3}, {"2.5", 2}, {"3.5", 4}, {"7 profiles", 7}};
    for (const auto &[answer, n] : cases)
        EXPECT_EQ(blankDatabaseProfiles(QString::fromLatin1(answer), ui), n) << answer;
    EXPECT_TRUE(ui.messages.empty());
    // An empty answer means the question was cancelled: 0 and no message.
    EXPECT_EQ(blankDatabaseProfiles(QString(), ui), 0); // the question was cancelled
    EXPECT_TRUE(ui.messages.empty());
    // Zero, negatives, text, values that round to 0 such as 0.3, and a too-large count all give 0
    // with the same message.
    for (const char *bad : {"0", "-2", "none", "0.3", "100000"}) {
        ui.messages.clear();
        EXPECT_EQ(blankDatabaseProfiles(QString::fromLatin1(bad), ui), 0) << bad;
        EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("You must specify the number of profiles.")}) << bad;
    }
}

TEST(CreateBlankDb, ThreeProfilesGiveFourteenWorkingColumnsAndEmptyTables)
{
    ModelFixture f(1);
    // The name without extension is written as blank.mdb.
    ASSERT_EQ(createBlankDb(f.state, 3, QDir(f.dir.path()).filePath(QStringLiteral("blank")), f.ui), SaveResult::Saved);
    db::Database d = db::Database::open(QDir(f.dir.path()).filePath(QStringLiteral("blank.mdb")));
    // A blank database has no backwater table, unlike a saved project.
    EXPECT_EQ(d.tables(), (QStringList{"Working", "work Header", "Panel", "Landmark"}));
    const std::vector<db::Field> working = d.fields(QStringLiteral("Working"));
    // Eleven fixed columns plus three profile columns: 11 + 3 = 14.
    ASSERT_EQ(working.size(), 14u);
    EXPECT_EQ(working[9].name, QStringLiteral("LABEL LETTER"));
    EXPECT_EQ(working[9].size, 2);
    EXPECT_EQ(working[13].name, QStringLiteral("Prof 3"));
    // Every table of the blank database has no rows.
    for (const QString &t : d.tables())
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM [%1]").arg(t)).toInt(), 0) << t.toStdString();
}

TEST(OpenProfileTable, OlderProjectGainsTheScaleAndUnitColumns)
{
    ModelFixture f(2);
    f.addRows(test::risingStream(2, 2));
    {
        // The scoped block closes this handle before OpenProfileTable opens the same file.
        db::Database d = f.open();
        d.dropTable(QStringLiteral("work header"));
        // An older header with two columns only; opening appends the two scale columns and the
        // unit column.
        d.execute(QStringLiteral("CREATE TABLE [Work Header] ([Community Name] TEXT(80), [Starting] TEXT(50))"));
        d.dropTable(QStringLiteral("Panel"));
        d.dropTable(QStringLiteral("Landmark"));
        // An older landmark table with four columns, named in lower case; opening adds adjusted
        // and underline after them.
        d.execute(QStringLiteral("CREATE TABLE landmark ([Cumulative Distance] SINGLE, Elevation SINGLE, Text TEXT(50), "
                                 "Orientation TEXT(1))"));
    }
    ASSERT_TRUE(OpenProfileTable(f.state, f.ui));
    EXPECT_TRUE(f.ui.messages.empty());
    EXPECT_EQ(f.state.model.profileCount, 2);
    db::Database d = f.open();
    EXPECT_EQ(d.fieldNames(QStringLiteral("work header")),
              (QStringList{"Community Name", "Starting", "Horizontal Scale", "Vertical Scale", "Unit"}));
    EXPECT_TRUE(d.hasTable(QStringLiteral("Panel")));
    EXPECT_EQ(d.fieldNames(QStringLiteral("landmark")).mid(4), (QStringList{"adjusted", "underline"}));
    // A second opening finds nothing to do.
    d.close();
    ASSERT_TRUE(OpenProfileTable(f.state, f.ui));
    // A second opening adds no column again: the header keeps five.
    EXPECT_EQ(f.open().fieldNames(QStringLiteral("work header")).size(), 5);
}

TEST(OpenProfileTable, RefusesWhatTheProgramDidNotMake)
{
    struct Case {
        const char *name;
        QStringList setup;
        QString message;
    };
    const Case cases[] = {
        {"no Working", {"DROP TABLE [Working]"}, "The Profile database you selected was not created by this program."},
        {"no work header", {"DROP TABLE [work header]"}, "The Profile database you selected was not created by this program."},
        {"Panel cannot be made", {"DROP TABLE [Panel]", "CREATE VIEW Panel AS SELECT 1"}, "Can not create Panel table."},
        {"Landmark cannot be made",
         {"DROP TABLE [Landmark]", "CREATE VIEW Landmark AS SELECT 1"},
         "Can not create Landmark table."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelFixture f(1);
        {
            db::Database d = f.open();
            for (const QString &sql : c.setup)
                sqlite3_exec(d.handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        }
        EXPECT_FALSE(OpenProfileTable(f.state, f.ui));
        ASSERT_EQ(f.ui.messages.size(), 1u);
        EXPECT_EQ(f.ui.messages[0].text, c.message);
        EXPECT_EQ(f.ui.messages[0].icon, Icon::Error);
        // On refusal both file names in the state are cleared.
        EXPECT_TRUE(f.state.model.currentFile.isEmpty());
        EXPECT_TRUE(f.state.model.databaseName.isEmpty());
    }
    // A file that does not exist gets the same message as one the program did not make.
    AppState missing;
    missing.model.databaseName = missing.model.currentFile = QStringLiteral("/nonexistent/x.mdb");
    RecordingUi ui;
    EXPECT_FALSE(OpenProfileTable(missing, ui));
    EXPECT_EQ(ui.messageTexts(), QStringList{"The Profile database you selected was not created by this program."});
}

TEST(OpenProfileTable, Hec2ProfileCountLeavesQWeirOut)
{
    ModelFixture f(3, true);
    ASSERT_TRUE(OpenProfileTable(f.state, f.ui));
    EXPECT_EQ(f.state.model.profileCount, 3);
}

TEST(WorkingGrid, ColumnRules)
{
    struct Case {
        const char *column;
        int kind;
        bool hidden, editable, highlighted, dropDown;
    };
    const Case cases[] = {
        {"qWeir 1", Hec2DataFile, true, false, false, false},
        {"Structure", HecRasProject, false, true, true, true},
        {"LOW CHORD", HecRasProject, false, true, true, false},
        {"label letter", HecRasProject, false, true, true, false},
        {"River", HecRasProject, false, true, false, false},
        {"Cum Dist", HecRasProject, false, false, false, false},
        {"Prof 1", HecRasProject, false, false, false, false},
        {"Prof 1", Hec2DataFile, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        const WorkingColumnRule r = workingColumnRule(QString::fromLatin1(c.column), c.kind);
        EXPECT_EQ(r.hidden, c.hidden);
        EXPECT_EQ(r.editable, c.editable);
        EXPECT_EQ(r.highlighted, c.highlighted);
        EXPECT_EQ(!r.choices.isEmpty(), c.dropDown);
    }
    // The structure choices come in this order whatever the model kind, here kind 0.
    EXPECT_EQ(workingColumnRule(QStringLiteral("STRUCTURE"), 0).choices,
              (QStringList{"Bridge-Dn", "Bridge-Up", "Culvert-Dn", "Culvert-Up", "Inline-Dn", "Inline-Up"}));
    // For HEC-2 data the grid reads Working sorted by Cum Dist, then Structure.
    EXPECT_EQ(workingSource(Hec2DataFile), QStringLiteral("Select [Working].* FROM [Working] ORDER BY [Cum Dist],[Structure]"));
}

// The title dialog's edits: into the first row of the work header, a row made when there is none.
TEST(TitleInfo, EditsGoToTheFirstRowOfTheWorkHeader)
{
    ModelFixture f(1);
    const QString blank = QDir(f.dir.path()).filePath(QStringLiteral("titles.mdb"));
    ASSERT_EQ(createBlankDb(f.state, 2, blank, f.ui), SaveResult::Saved);
    db::Database d = db::Database::open(blank);
    ASSERT_EQ(titleFields().size(), 5u);
    // Before any edit the header has no row and the value is empty.
    EXPECT_EQ(titleValue(d, QStringLiteral("Stream Name")), QString());
    // The first store makes the header row; later stores edit it.
    storeTitleValue(d, QStringLiteral("Stream Name"), QStringLiteral("Sample Creek"));
    // The apostrophe is stored as given.
    storeTitleValue(d, QStringLiteral("County Name"), QStringLiteral("O'Brien"));
    d.execute(QStringLiteral("INSERT INTO [work header] ([Stream Name]) VALUES ('second row')"));
    // With a second row present, the edit still goes to the first row by rowid, leaving the second
    // row's values alone.
    storeTitleValue(d, QStringLiteral("Stream Name"), QStringLiteral("Sample Creek West"));
    EXPECT_EQ(test::dumpRows(d, QStringLiteral("SELECT [Stream Name],[County Name] FROM [work header] ORDER BY rowid")),
              (QStringList{QStringLiteral("Sample Creek West\tO'Brien"), QStringLiteral("second row\tNULL")}));
    // Column names are looked up without regard to case.
    EXPECT_EQ(titleValue(d, QStringLiteral("county name")), QStringLiteral("O'Brien"));
}
