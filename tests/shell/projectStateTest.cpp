// One project's state never reaches the next: what the program keeps of a project (in memory and
// in its own tables) is gone when another file opens, and only where the program runs from and
// the person's settings stay.
#include "shell/appState.h"
#include "shell/projectDatabase.h"
#include "profile/landmarks.h"
#include "shell/openFile.h"
#include "shell/projectState.h"
#include "support/openedProject.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>

using namespace tambril;
using namespace tambril::test;

namespace {

// Counts a table's rows through the given database handle.
int rows(db::Database &d, const char *table)
{
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(QLatin1String(table))).toInt();
}

// Copies every file of the shipped sample into the given folder, so each project opens its own
// copy, and returns the path of the copy's project file.
QString sampleCopy(const QTemporaryDir &dir)
{
    const QDir from(tambril::test::sourcePath(QStringLiteral("examples/sample")));
    for (const QString &f : from.entryList(QDir::Files))
        QFile::copy(from.filePath(f), dir.filePath(f));
    return dir.filePath(QStringLiteral("sample.prj"));
}

} // namespace

// Every part of the state a project fills is back to its start; paths and settings stay.
TEST(ProjectState, ResetLeavesOnlyPathsAndSettings)
{
    AppState s;
    s.paths.programFolder = QStringLiteral("/opt/tambril");
    s.settings.printerName = QStringLiteral("Plotter");
    s.settings.hec2TimeLimit = 30;
    s.model.currentFile = QStringLiteral("/data/a.prj");
    s.model.modelKind = HecRasProject;
    s.model.projectTitle = QStringLiteral("A");
    s.model.profileCount = 4;
    s.model.readOnly = true;
    // Marks extraction as failed, so the reset must also clear the failed flag.
    s.extraction.fail(QStringLiteral("ERROR"));
    s.extraction.profileWarning = QStringLiteral("negative");
    s.streams.selectedStreams = {QStringLiteral("R/1")};
    s.streams.streamChosen = true;
    s.panels.hScale = 200;
    s.panels.vScale = 2;
    s.panels.unitFactor = 100;
    s.panels.startPanelNo = 7;
    s.panels.verticalDatum = 1;
    s.panels.legendOption = 1;
    s.panels.forcePanelRecompute = true;
    s.panels.selectedPanels = {2, 3};
    s.profile.nRows = 12;
    s.profile.landmarks.append({});
    s.profile.extents.viewMinX = -50;
    s.selection.selectedProfileCount = 2;
    s.selection.profileNames = {QStringLiteral("10 Year Flood")};
    s.selection.verticalSectionText = 1;
    s.sheets.communityName = QStringLiteral("UNIT P155-00-00");
    s.sheets.countyName = QStringLiteral("HARRIS COUNTY");
    s.sheets.lastDxfFile = QStringLiteral("/data/a.dxf");
    // Every part a project fills is given a value unlike a fresh state's, so the checks below show
    // the reset touched each one.
    s.saved.digest = "x";

    resetProjectState(s);

    EXPECT_EQ(s.paths.programFolder, QStringLiteral("/opt/tambril"));
    EXPECT_EQ(s.settings.printerName, QStringLiteral("Plotter"));
    EXPECT_EQ(s.settings.hec2TimeLimit, 30);
    // A fresh state supplies the start values that the test does not spell out, such as the scales
    // and view extents.
    const AppState fresh;
    EXPECT_TRUE(s.model.currentFile.isEmpty());
    EXPECT_EQ(s.model.modelKind, fresh.model.modelKind);
    EXPECT_TRUE(s.model.projectTitle.isEmpty());
    EXPECT_EQ(s.model.profileCount, 0);
    EXPECT_FALSE(s.model.readOnly);
    EXPECT_FALSE(s.extraction.failed());
    EXPECT_TRUE(s.extraction.profileWarning.isEmpty());
    EXPECT_TRUE(s.streams.selectedStreams.isEmpty());
    EXPECT_FALSE(s.streams.streamChosen);
    EXPECT_EQ(s.panels.hScale, fresh.panels.hScale);
    EXPECT_EQ(s.panels.vScale, fresh.panels.vScale);
    EXPECT_EQ(s.panels.unitFactor, 1);
    EXPECT_EQ(s.panels.startPanelNo, 1);
    EXPECT_EQ(s.panels.verticalDatum, 0);
    EXPECT_EQ(s.panels.legendOption, 0);
    EXPECT_FALSE(s.panels.forcePanelRecompute);
    EXPECT_TRUE(s.panels.selectedPanels.empty());
    EXPECT_EQ(s.profile.nRows, 0);
    EXPECT_EQ(s.profile.landmarks.count(), 0);
    EXPECT_EQ(s.profile.extents.viewMinX, fresh.profile.extents.viewMinX);
    EXPECT_EQ(s.selection.selectedProfileCount, 0);
    EXPECT_TRUE(s.selection.profileNames.isEmpty());
    EXPECT_EQ(s.selection.verticalSectionText, 0);
    EXPECT_TRUE(s.sheets.communityName.isEmpty());
    EXPECT_TRUE(s.sheets.countyName.isEmpty());
    EXPECT_TRUE(s.sheets.lastDxfFile.isEmpty());
    EXPECT_TRUE(s.saved.digest.isEmpty());
}

// Opening a file empties the program's own tables of the project before: the work header's title
// information above all, which extraction only edits, so the next project's sheets carried it.
TEST(ProjectState, OpeningAnotherProjectStartsFromItsOwnTables)
{
    ExtractionDesk d;
    QTemporaryDir first, second;
    d.state.model.modelKind = HecRasProject;
    ASSERT_TRUE(openModelFile(d.state, sampleCopy(first), d.store, d.ui));
    ASSERT_TRUE(extractDatabase(d.state, d.services, d.ui)) << d.ui.messageTexts().join('|').toStdString();
    // Titles and rows are added after extraction, as the title dialog and the landmark, backwater
    // and panel edits would add them.
    storeTitleValue(d.systemDb, QStringLiteral("Community Name"), QStringLiteral("UNIT P155-00-00"));
    storeTitleValue(d.systemDb, QStringLiteral("County Name"), QStringLiteral("HARRIS COUNTY"));
    d.systemDb.execute(QStringLiteral("INSERT INTO [landmark] ([Cumulative Distance],[Elevation],[Text]) VALUES (10, 60, 'Mill Road')"));
    d.systemDb.execute(QStringLiteral("INSERT INTO [backwater] ([prof],[elev],[text]) VALUES ('Profile 1', 70, 'LAKE')"));
    d.systemDb.execute(QStringLiteral("INSERT INTO [panel] ([Panel]) VALUES (1)"));
    // The pipearch table is not a project's, so its row count must survive the next opening
    // unchanged.
    const int pipeArch = rows(d.systemDb, "pipearch");
    ASSERT_GT(pipeArch, 0);

    // The model kind is set again before the second opening.
    d.state.model.modelKind = HecRasProject;
    ASSERT_TRUE(openModelFile(d.state, sampleCopy(second), d.store, d.ui));
    // Every per-project table is emptied when another project opens.
    for (const char *table : {"work header", "landmark", "backwater", "panel", "working", "water elevation", "master"})
        EXPECT_EQ(rows(d.systemDb, table), 0) << table;
    EXPECT_EQ(rows(d.systemDb, "pipearch"), pipeArch);

    // Extracted again, the titles are the model's own: none.
    ASSERT_TRUE(extractDatabase(d.state, d.services, d.ui));
    for (const char *column : {"Community Name", "County Name", "State Name", "Stream Name", "Stream Distance Label"})
        EXPECT_TRUE(titleValue(d.systemDb, QLatin1String(column)).isEmpty()) << column;
    EXPECT_EQ(rows(d.systemDb, "landmark"), 0);
}

// A file that does not open leaves the program's tables as they were.
TEST(ProjectState, ARefusedFileLeavesTheTablesAlone)
{
    ExtractionDesk d;
    QTemporaryDir dir;
    // A title stored before the failed opening must still be there after it.
    storeTitleValue(d.systemDb, QStringLiteral("Stream Name"), QStringLiteral("Willow Creek"));
    const QString notDatabase = dir.filePath(QStringLiteral("notes.mdb"));
    QFile f(notDatabase);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    // The file is opened as a project database but holds plain text, so the opening is refused.
    d.state.model.modelKind = ProjectDatabase;
    EXPECT_FALSE(openModelFile(d.state, notDatabase, d.store, d.ui));
    EXPECT_EQ(titleValue(d.systemDb, QStringLiteral("Stream Name")), QStringLiteral("Willow Creek"));
}
