/*
 * Tests extractDatabase, which carries an opened HEC-RAS project, or a HEC-2 data file through its
 * own reader, into the database's Working table. The stages are named in captions: Get_Report,
 * POSTPROCESS, PostDataProcess 2 and CULVERTDATAPROCESS. The tests open an OpenedHecRasProject,
 * whose state, services, ui, settings store and process list are recorded. They prepare files,
 * stored settings or preset answers, then run extractDatabase and check the rows, questions,
 * messages, captions, progress and started programs it leaves. Services such as chooseStream,
 * readHec2Output and feedback are replaced by lambdas or a StageCanceler, to watch or steer the
 * driver from inside a run.
 */
#include "shell/appState.h"
#include "shell/extractionDriver.h"

#include "extraction/hecrasSetup.h"
#include "extraction/projectFiles.h"
#include "extraction/readerTestSupport.h"
#include "network/connection.h"
#include "network/streamWorkingTable.h"
#include "support/openedProject.h"
#include "support/testSupport.h"
#include "base/text.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace tambril;
using namespace tambril::test;

namespace {

using OpenedProject = OpenedHecRasProject;

// The two-reach model of tests/data/network/junction2, copied where a test may change it.
struct Junction2Copy {
    // The temporary folder and its copied files last only as long as the Junction2Copy that owns
    // it.
    QTemporaryDir dir;
    QString project;
    Junction2Copy()
    {
        // Only plain files are copied, all of them into the one folder, so the project finds its
        // plan, geometry and report beside it.
        const QDir from(dataPath("network/junction2"));
        for (const QString &f : from.entryList(QDir::Files))
            QFile::copy(from.filePath(f), dir.filePath(f));
        project = dir.filePath("junction2.prj");
    }
    // Replaces a file of the copy wholly; a failed ASSERT here leaves only this helper, not the
    // calling test.
    void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

// Eleven fixed columns, then one per profile: with 2 profiles the list ends "[label text],[Prof
// 1],[Prof 2]".
QString workingColumns(int profileCount)
{
    QString s = QStringLiteral("[river],[reach],[river station],[structure],[length chnl],[cum dist],[min ch el],"
                               "[low chord],[high chord],[label letter],[label text]");
    for (int k = 1; k <= profileCount; ++k)
        s += QStringLiteral(",[Prof %1]").arg(k);
    return s;
}

} // namespace

// Every real project runs from its project file to the Working table, which is compared with
// rows reviewed by hand.
TEST(ExtractionDriver, RealProjectsGiveTheirWorkingTables)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras");
    for (const RealProject &project : realProjects()) {
        const QString folder = QLatin1String(project.folder);
        SCOPED_TRACE(project.folder);
        OpenedProject p(project.path());
        ASSERT_GT(p.state.model.profileCount, 0);
        EXPECT_TRUE(extractDatabase(p.state, p.services, p.ui)) << p.ui.messageTexts().join("|").toStdString();
        EXPECT_EQ(p.state.extraction.extractError, "");
        db::Database d = p.open();
        const int profiles = p.state.model.profileCount;
        expectRows(d, QStringLiteral("SELECT %1 FROM [Working]").arg(workingColumns(profiles)),
                   QStringLiteral("working/%1.txt").arg(folder));

        // What every Working table must show, whatever the expected rows say.
        db::RowSet w = d.openRowSet("Working");
        // The sentinels lie below any real station or distance, so the first row passes both order
        // checks.
        double prevStation = -1e30, prevCum = -1e30;
        QString prevStructure;
        for (w.moveFirst(); !w.eof(); w.moveNext()) {
            const double station = w.number("river station"), cum = w.number("cum dist");
            const QString structure = w.text("structure");
            // Stations rise; at equal stations the structure text must not fall, case aside, so
            // "CULVERT-Dn" before "CULVERT-Up" at 6544.8 passes.
            EXPECT_TRUE(station > prevStation || (station == prevStation && structure.compare(prevStructure, Qt::CaseInsensitive) >= 0))
                << "station order at " << station;
            EXPECT_GE(cum, prevCum) << "cumulative distance at " << station;
            // Rows of bridges and culverts must carry both chords.
            if (structure.startsWith("BRIDGE") || structure.startsWith("CULVERT")) {
                EXPECT_FALSE(w.isNull("high chord")) << structure.toStdString() << " at " << station;
                EXPECT_FALSE(w.isNull("low chord")) << structure.toStdString() << " at " << station;
            }
            prevStation = station;
            prevCum = cum;
            prevStructure = structure;
        }
        // Culvert faces carry the settled surfaces: the inlet surface on the Up face, the
        // outlet surface on the Dn face, profile by profile.
        db::RowSet faces = d.openRowSet("SELECT [river station],[structure],[Prof 1] FROM Working WHERE [structure] LIKE 'CULVERT*'");
        for (faces.moveFirst(); !faces.eof(); faces.moveNext()) {
            // A face whose name ends "Up" is checked against the inlet column, any other face
            // against the outlet column.
            const bool up = faces.text("structure").endsWith("Up");
            const db::Value settled = d.scalar(
                QStringLiteral("SELECT [%1] FROM master WHERE [river station]=? AND [structure]=? AND [profno]=1")
                    .arg(up ? "Final Culv WS In" : "Final Culv WS out"),
                {faces.value("river station"), faces.value("structure")});
            EXPECT_FALSE(settled.isNull());
            // The surfaces are compared exactly, with no tolerance.
            EXPECT_EQ(faces.number("Prof 1"), settled.toDouble()) << faces.text("structure").toStdString();
        }
    }
}

TEST(ExtractionDriver, OneReachGoesStraightToTheWorkingTable)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras/G109");
    OpenedProject p(fixturesPath("hecras/G109/G109_00_00.prj"));
    // Set below what extraction writes, so the change to 500 and 5 shows.
    p.state.panels.hScale = 100;
    p.state.panels.vScale = 1;
    bool chooserShown = false;
    // A single-reach model must never call the chooser; the flag records whether it did.
    p.services.chooseStream = [&](AppState &, Ui &) { chooserShown = true; };
    {
        // The scope ends this handle before extraction runs on the same database.
        db::Database d = p.open();
        // The notes put in here must be gone after extraction.
        d.execute("INSERT INTO backwater ([prof],[elev]) VALUES ('1',3)");
        d.execute("INSERT INTO backwaterline ([x1],[x2]) VALUES (1,2)");
    }
    ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui));
    EXPECT_FALSE(chooserShown);
    EXPECT_EQ(p.state.panels.hScale, 500);
    EXPECT_EQ(p.state.panels.vScale, 5);
    EXPECT_EQ(p.ui.captions.mid(0, 3), QStringList({"Get_Report", "POSTPROCESS", "PostDataProcess 2"}));
    EXPECT_TRUE(p.ui.captions.contains("CULVERTDATAPROCESS"));
    EXPECT_EQ(p.ui.captions.last(), "TAMBRIL Program");
    // Progress climbs 0, 8, 40, 99, 100 and is reset to 0 when the run ends.
    EXPECT_EQ(p.ui.progress, std::vector<int>({0, 8, 40, 99, 100, 0}));
    // Zero means every busy state begun during the run was ended.
    EXPECT_EQ(p.ui.busyDepth, 0);
    EXPECT_TRUE(p.ui.messages.empty()) << p.ui.messageTexts().join("|").toStdString();
    db::Database d = p.open();
    EXPECT_EQ(d.scalar("SELECT count(*) FROM backwater").toInt(), 0);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM backwaterline").toInt(), 0);

    // Extracting again empties the backwater notes again.
    d.execute("INSERT INTO backwater ([prof],[elev]) VALUES ('1',3)");
    // A second run on the same database must clear the newly added note as well.
    ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui));
    EXPECT_EQ(d.scalar("SELECT count(*) FROM backwater").toInt(), 0);
}

// A river named beyond ASCII reads the same from a report and a geometry file whichever of
// Windows-1252 (HEC-RAS's own) and UTF-8 (another program's) each was saved in: the geometry's node
// names reach the rows, the culvert stays a culvert, and the name is the name, not its bytes.
TEST(ExtractionDriver, NamesReadTheSameFromFilesOfEitherEncoding)
{
    const QString name = QString::fromUtf8("Río Sauce");
    const struct {
        const char *what;
        QByteArray report, geometry;
    } cases[] = {
        {"report in UTF-8, geometry in Windows-1252", name.toUtf8(), toCp1252(name)},
        {"report in Windows-1252, geometry in UTF-8", toCp1252(name), name.toUtf8()},
        {"both in UTF-8", name.toUtf8(), name.toUtf8()},
    };
    const QDir from(tambril::test::sourcePath(QStringLiteral("examples/sample")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        for (const QString &f : from.entryList({"sample.*"}, QDir::Files)) {
            QFile in(from.filePath(f));
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            // Files ending "rep" get the report's bytes, "g01" the geometry's, and every other
            // sample file the report's.
            bytes.replace("Willow Creek", f.endsWith("rep") ? c.report : f.endsWith("g01") ? c.geometry : c.report);
            QFile out(dir.filePath(f));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        OpenedProject p(dir.filePath("sample.prj"));
        ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui));
        EXPECT_TRUE(p.ui.messages.empty()) << p.ui.messageTexts().join("|").toStdString();
        db::Database d = p.open();
        // One distinct river, equal to the decoded name, shows that both files' bytes were read as
        // the same text.
        EXPECT_EQ(dumpRows(d, "SELECT DISTINCT [river] FROM [Working]"), QStringList{name});
        EXPECT_EQ(dumpRows(d, "SELECT [structure] FROM [Working] WHERE [river station]=6544.8"),
                  (QStringList{"CULVERT-Dn", "CULVERT-Up"}));
        EXPECT_EQ(dumpRows(d, "SELECT [label letter] FROM [Working] WHERE [river station]=12529.5"), QStringList{"U"});
    }
}

TEST(ExtractionDriver, TwoReachesAreChosenUpstreamFirst)
{
    OpenedProject p(dataPath("network/junction2/junction2.prj"));
    ASSERT_EQ(p.state.model.profileCount, 2);
    {
        db::Database d = p.open();
        d.execute("CREATE TABLE [working] ([river] TEXT)"); // from an earlier extraction
    }
    QStringList offered;
    bool hadWorking = true;
    // Plays the person's choice: it opens its own connection to look at the database, then picks
    // both reaches upstream first and builds the table, leaving the result in streamChosen.
    p.services.chooseStream = [&](AppState &state, Ui &ui) {
        db::Database d = db::Database::open(state.model.databaseName);
        hadWorking = d.hasTable("Working");
        offered = streamNames(d);
        // Closed before the table is built through the shared system database.
        d.close();
        state.streams.selectedStreams = {"Spring Creek/Upper Reach", "Spring Creek/Lower Reach"};
        state.streams.streamChosen = makeStreamWorkingTb(state.model, state.extraction, state.streams, p.systemDb, true, ui);
    };
    ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui)) << p.ui.messageTexts().join("|").toStdString();
    EXPECT_FALSE(hadWorking) << "the old Working table goes before the choice";
    EXPECT_EQ(offered, QStringList({"Spring Creek/Upper Reach", "Spring Creek/Lower Reach"}));
    db::Database d = p.open();
    expectRows(d, QStringLiteral("SELECT %1 FROM [Working]").arg(workingColumns(2)), "working/junction2.txt");

    // Closing the choice without building leaves no Working table and no result.
    p.services.chooseStream = [](AppState &, Ui &) {};
    EXPECT_FALSE(extractDatabase(p.state, p.services, p.ui));
    // The handle opened above still sees the table, so its absence means extraction removed it.
    EXPECT_FALSE(d.hasTable("Working"));
}

TEST(ExtractionDriver, MissingReportOffersToCreateIt)
{
    Junction2Copy c;
    QFile::remove(c.dir.filePath("junction2.rep"));
    OpenedProject p(c.project);
    // The preset answer replies to the next question the driver asks.
    p.ui.answerWith(Answer::No);
    EXPECT_FALSE(extractDatabase(p.state, p.services, p.ui));
    ASSERT_EQ(p.ui.questions.size(), 1u);
    EXPECT_EQ(p.ui.questions[0].text, "The Report file (" + c.dir.filePath("junction2.rep") +
                                          ") is missing...\r\nYou need to create the report file.");
    EXPECT_EQ(p.ui.questions[0].buttons, Buttons::YesNo);
    EXPECT_TRUE(p.ui.messages.empty());
    // With No, no program is started and the report stage is never named.
    EXPECT_TRUE(p.processes.started.isEmpty());
    EXPECT_FALSE(p.ui.captions.contains("Get_Report"));

    // Yes sets HEC-RAS up; with no HEC-RAS on the machine the person is told so.
    p.ui.answerWith(Answer::Yes);
    EXPECT_FALSE(extractDatabase(p.state, p.services, p.ui));
    // The Yes path looks up HEC-RAS in the settings store, finds no entry and stops with this
    // message.
    EXPECT_EQ(p.ui.messageTexts(), QStringList{"Please specify HECRAS program using setup program."});
    EXPECT_TRUE(p.processes.started.isEmpty());
}

TEST(ExtractionDriver, ReportWithoutTheProgramsTableOffersToRecreateIt)
{
    Junction2Copy c;
    QFile rep(c.dir.filePath("junction2.rep"));
    ASSERT_TRUE(rep.open(QIODevice::ReadOnly));
    QByteArray bytes = rep.readAll();
    rep.close();
    // Renaming the table's title leaves a report that lacks the program's table.
    bytes.replace("Profile Output Table - TAMBRIL", "Profile Output Table - MINE");
    c.write("junction2.rep", bytes);
    OpenedProject p(c.project);
    // HEC-RAS is installed: Yes writes its settings and starts it.
    const QString ras = c.dir.filePath("ras.exe");
    // An empty file is enough to stand as the HEC-RAS program found on disk.
    c.write("ras.exe", "");
    ASSERT_TRUE(p.store.write("TAMBRIL", "TAMBRIL", "HECRAS", ras));
    // Border Boxes starts at "0", so the "1" checked below proves the settings were written.
    ASSERT_TRUE(p.store.write(hecrasSettingsName(ras), "Report Options", "Border Boxes", "0"));
    p.ui.answerWith(Answer::Yes);
    EXPECT_FALSE(extractDatabase(p.state, p.services, p.ui));
    ASSERT_EQ(p.ui.questions.size(), 1u);
    EXPECT_EQ(p.ui.questions[0].text, "The Report file (" + c.dir.filePath("junction2.rep") +
                                          ") does not have right TAMBRIL user defined table.\r\n"
                                          "You need to recreate the report file.");
    // The process recorder lists the program started, without running it.
    EXPECT_EQ(p.processes.started, QStringList{ras});
    EXPECT_EQ(p.store.read(hecrasSettingsName(ras), "Report Options", "Border Boxes"), QString("1"));
    EXPECT_EQ(p.ui.captions.last(), "TAMBRIL Program");
    EXPECT_EQ(p.ui.captions[p.ui.captions.size() - 2], "Get_Report") << "the failed stage stays named until the end";
}

TEST(ExtractionDriver, OtherStageErrorsAreShown)
{
    Junction2Copy c;
    // A geometry file with only a title line fails a stage after the report.
    c.write("junction2.g01", "Geom Title=nothing here\r\n");
    OpenedProject p(c.project);
    EXPECT_FALSE(extractDatabase(p.state, p.services, p.ui));
    ASSERT_FALSE(p.state.extraction.extractError.isEmpty());
    ASSERT_EQ(p.ui.messages.size(), 1u);
    EXPECT_EQ(p.ui.messages[0].text, p.state.extraction.extractError);
    EXPECT_EQ(p.ui.messages[0].icon, Icon::Information);
    EXPECT_EQ(p.ui.progress.back(), 0);
    EXPECT_EQ(p.ui.busyDepth, 0);
    // The failure stops the run before post-processing begins.
    EXPECT_FALSE(p.ui.captions.contains("POSTPROCESS"));
}

TEST(ExtractionDriver, Hec2DataGoesThroughItsOwnReader)
{
    Junction2Copy c;
    OpenedProject p(c.project);
    p.state.model.modelKind = Hec2DataFile;
    p.state.panels.hScale = 100;
    int runs = 0;
    // The reader succeeds only on its first call, so the second extraction must return false.
    p.services.readHec2Output = [&](AppState &, Ui &) { return ++runs == 1; };
    EXPECT_TRUE(extractDatabase(p.state, p.services, p.ui));
    EXPECT_EQ(p.state.panels.hScale, 500);
    EXPECT_FALSE(extractDatabase(p.state, p.services, p.ui));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(p.ui.captions.contains("Get_Report"));
    // Each run shows only the closing caption; the HEC-RAS stages are skipped.
    EXPECT_EQ(p.ui.captions, QStringList({"TAMBRIL Program", "TAMBRIL Program"}));
}

TEST(ExtractionDriver, NothingHappensWithoutAnOpenFile)
{
    // A project that cannot be opened leaves the driver nothing to do, so no caption, question or
    // message appears.
    OpenedProject p(QString("/nonexistent/river.prj"));
    EXPECT_FALSE(extractDatabase(p.state, p.services, p.ui));
    EXPECT_TRUE(p.ui.questions.empty());
    EXPECT_TRUE(p.ui.messages.empty());
    EXPECT_TRUE(p.ui.captions.isEmpty());
}

namespace {

// Cancels at the n-th report of a stage, and counts the reports of each stage.
struct StageCanceler : Feedback {
    QString at;
    int nth;
    std::map<QString, int> reports;
    StageCanceler(const char *stageName, int n) : at(QLatin1String(stageName)), nth(n) {}
    void reported() override
    {
        // Reports are counted for every stage; cancel fires only when the current stage is the
        // chosen one and its count reaches nth, so ("Get_Report", 3) cancels on the third report
        // of that stage.
        if (++reports[stage()] == nth && stage() == at)
            cancel();
    }
};

// Every table of the database with its columns and rows.
QStringList everyTable(db::Database &d)
{
    // Each table yields a header "[name] col,col,…" followed by its rows, so comparing two lists
    // catches any change in schema, contents or row order.
    QStringList all;
    for (const QString &table : d.tables()) {
        all << QStringLiteral("[%1] %2").arg(table, d.fieldNames(table).join(QLatin1Char(',')));
        all += dumpRows(d, QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table));
    }
    return all;
}

QString longProject(const QTemporaryDir &dir)
{
    QProcess p;
    // Builds a synthetic project of 1200 sections and 4 profiles; the fixed seed makes it the same
    // on every run.
    p.start(tambril::test::sourcePath(QStringLiteral("tools/genproject")),
            {"--out", dir.path(), "--name", "long", "--sections", "1200", "--profiles", "4", "--seed", "5"});
    // Waits up to two minutes; EXPECT rather than ASSERT lets the path be returned even when
    // generation fails.
    EXPECT_TRUE(p.waitForFinished(120000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    return dir.filePath(QStringLiteral("long.prj"));
}

} // namespace

// A Cancel during Extract Data, at any stage or in the middle of reading a long report, stops the
// extraction without a word and leaves every table as it was, a first extraction's (none yet) or
// an earlier one's; Extract Data then runs as before.
TEST(ExtractionDriver, ACancelLeavesEveryTableAsItWas)
{
    QTemporaryDir longDir;
    const QString sample = tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj"));
    const QString longOne = longProject(longDir);
    const struct {
        const char *what;
        QString project;
        bool extractedBefore;
        const char *stage;
        int nth;
        // Zero skips the check; the long report's case expects the reader to have stopped after
        // exactly 3 reports.
        int readingReports; // reports under Get_Report when the reader stopped itself; 0 not checked
    } cases[] = {
        {"as the report is begun", sample, true, "Get_Report", 1, 0},
        {"in the middle of a long report", longOne, true, "Get_Report", 3, 3},
        {"post-processing", sample, true, "POSTPROCESS", 1, 0},
        {"settling culverts", sample, true, "CULVERTDATAPROCESS", 2, 0},
        {"a first extraction", sample, false, "POSTPROCESS", 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OpenedProject p(c.project);
        // Extracting first fills the tables, so the snapshot is an earlier extraction's; a first
        // extraction's snapshot has none of them.
        if (c.extractedBefore) {
            ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui)) << p.ui.messageTexts().join('|').toStdString();
        }
        const QStringList before = everyTable(p.systemDb);
        // Cleared so that only the canceled run's messages and captions are checked.
        p.ui.messages.clear();
        p.ui.captions.clear();
        StageCanceler cancel(c.stage, c.nth);
        // The canceler is called at every progress report of the run.
        p.services.feedback = &cancel;
        EXPECT_FALSE(extractDatabase(p.state, p.services, p.ui));
        EXPECT_EQ(p.state.extraction.extractFailure, ExtractFailure::Canceled);
        EXPECT_TRUE(p.ui.messages.empty()) << p.ui.messageTexts().join('|').toStdString();
        EXPECT_TRUE(p.ui.questions.empty());
        // value() returns an empty string when there are no captions, so an empty list fails the
        // comparison rather than reading out of range.
        EXPECT_EQ(p.ui.captions.value(p.ui.captions.size() - 1), QStringLiteral("TAMBRIL Program"));
        EXPECT_EQ(everyTable(p.systemDb), before);
        if (c.readingReports) {
            // Exactly nth reports under Get_Report means the reader ended at the batch where the
            // cancel came.
            EXPECT_EQ(cancel.reports[QStringLiteral("Get_Report")], c.readingReports) << "the reader stops at a batch";
        }

        // Without the canceler, extraction must succeed again, and when there was an earlier
        // extraction, give the very same tables.
        p.services.feedback = nullptr;
        ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui));
        if (c.extractedBefore) {
            EXPECT_EQ(everyTable(p.systemDb), before);
        }
    }
}
