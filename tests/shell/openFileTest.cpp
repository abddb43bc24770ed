// The core's open path, as the Open dialog's OK runs it: a plan results file opened directly, and a
// HEC-RAS project that opens through its current plan's results file when its report lacks the
// program's table. (The dialog itself comes with the desktop program.)
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "shell/extractionDriver.h"
#include "shell/openFile.h"
#include "support/openedProject.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tambril;
using namespace tambril::test;

namespace {

QString flodencr()
{
    return fixturesPath("hecras-hdf/FLODENCR.p01.hdf");
}

// The open path's own call, on the extraction desk.
struct Desk : ExtractionDesk {
    bool open(const QString &path) { return openModelFile(state, path, store, ui); }
    int workingRows() { return systemDb.scalar(QStringLiteral("SELECT COUNT(*) FROM [Working]")).toInt(); }
};

// The bundled sample project copied into a folder, with or without its report, and a results file
// beside its plan when one is given.
QString sampleProject(const QString &folder, const QByteArray &report, const QString &results)
{
    for (const char *ext : {"prj", "p01", "f01", "g01"})
        EXPECT_TRUE(QFile::copy(tambril::test::sourcePath(QStringLiteral("examples/sample/sample.")) + QLatin1String(ext),
                                QDir(folder).filePath(QStringLiteral("sample.") + QLatin1String(ext))));
    if (!report.isNull()) {
        QFile f(QDir(folder).filePath(QStringLiteral("sample.rep")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(report);
    }
    if (!results.isEmpty()) {
        EXPECT_TRUE(QFile::copy(results, QDir(folder).filePath(QStringLiteral("sample.p01.hdf"))));
    }
    return QDir(folder).filePath(QStringLiteral("sample.prj"));
}

QByteArray sampleReport()
{
    QFile f(tambril::test::sourcePath(QStringLiteral("examples/sample/sample.rep")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(OpenFile, AResultsFileOpensAsAHecRasModel)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    Desk d;
    ASSERT_TRUE(d.open(flodencr())) << d.ui.messageTexts().join('|').toStdString();
    const OpenModel &m = d.state.model;
    EXPECT_EQ(m.currentFile, flodencr());
    EXPECT_EQ(m.resultsFile, flodencr());
    EXPECT_EQ(m.modelKindName, QStringLiteral("HECRAS"));
    EXPECT_EQ(m.databaseName, d.state.paths.systemDatabase());
    EXPECT_EQ(m.profileCount, 2);
    EXPECT_EQ(m.projectTitle, QStringLiteral("Floodway Determination - Example 6"));
    EXPECT_EQ(m.planTitle, QStringLiteral("Method 5 Encroachment"));
    EXPECT_EQ(m.planFile, QDir(QFileInfo(flodencr()).path()).filePath(QStringLiteral("FLODENCR.p01")));
    EXPECT_EQ(m.geometryTitle, QStringLiteral("Existing Conditions"));
    EXPECT_EQ(m.flowTitle, QStringLiteral("Base + 1 ft Target Depth"));
    EXPECT_TRUE(m.reportFile.isEmpty());
    EXPECT_EQ(d.state.settings.recentFiles[0], flodencr());
    // Extract Data reads the file; no report is asked for and HEC-RAS is not started.
    EXPECT_TRUE(extractDatabase(d.state, d.services, d.ui)) << d.ui.messageTexts().join('|').toStdString();
    EXPECT_TRUE(d.ui.questions.empty());
    EXPECT_TRUE(d.processes.started.empty());
    EXPECT_EQ(d.workingRows(), 14);
}

// The refusals of the dialog's OK stay as they are for results files.
TEST(OpenFile, RefusalsKeepTheDialogsMessages)
{
    Desk d;
    QTemporaryDir dir;
    const QString notResults = dir.filePath(QStringLiteral("x.p01.hdf"));
    QFile f(notResults);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Proj Title=not a results file\r\n");
    f.close();
    const struct {
        QString path;
        int kind;
        const char *says;
    } cases[] = {
        {d.state.paths.systemDatabase(), HecRasProject, "You can not open system database."},
        {dir.filePath(QStringLiteral("missing.p01.hdf")), HecRasProject, "You must select a model and its related file."},
        {notResults, NoModel, "You must select a model and its related file."},
        {notResults, HecRasProject, "is not a HEC-RAS plan results file: it is not an HDF5 file."},
        {notResults, ProjectDatabase, "This is not database for TAMBRIL program."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        d.ui.messages.clear();
        d.state.model.modelKind = c.kind;
        EXPECT_FALSE(d.open(c.path));
        ASSERT_EQ(d.ui.messages.size(), 1u);
        EXPECT_TRUE(d.ui.messages[0].text.contains(QLatin1String(c.says))) << d.ui.messages[0].text.toStdString();
        EXPECT_TRUE(d.state.settings.recentFiles[0].isEmpty());
    }
}

// A project opens through its current plan's results file exactly when the report cannot serve:
// missing, or without the program's table. A report with the table keeps the report's way; a results
// file that cannot be used is said, and the report's way stays (Extract Data then asks for a report).
TEST(OpenFile, AProjectOpensThroughItsResultsFileWhenTheReportCannotServe)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    QTemporaryDir notResultsDir;
    const QString notResults = notResultsDir.filePath(QStringLiteral("broken.p01.hdf"));
    {
        QFile f(notResults);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QByteArray withTable = sampleReport();
    const QByteArray withoutTable = withTable.left(withTable.indexOf("Profile Output Table - TAMBRIL"));
    const struct {
        const char *what;
        QByteArray report; // null: no report
        QString results;
        bool throughResults;
        int profiles;
        int workingRows; // after Extract Data; 0 when it asks for a report
    } cases[] = {
        {"no report", QByteArray(), flodencr(), true, 2, 14},
        {"a report without the program's table", withoutTable, flodencr(), true, 2, 14},
        {"a report with the table", withTable, flodencr(), false, 4, 40 + 3 * 2}, // sections, faces of 3 structures
        {"no report, a results file that is not one", QByteArray(), notResults, false, 4, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = sampleProject(folder.path(), c.report, c.results);
        Desk d;
        ASSERT_TRUE(d.open(project));
        const OpenModel &m = d.state.model;
        EXPECT_EQ(m.resultsFile, c.throughResults ? QDir(folder.path()).filePath(QStringLiteral("sample.p01.hdf")) : QString());
        EXPECT_EQ(m.profileCount, c.profiles);
        EXPECT_EQ(d.state.settings.recentFiles[0], project);
        // The results file put beside the sample is another model's: its 2 profiles are not the flow
        // file's 4, which is said when the file is read; one that cannot be read is said as such.
        QStringList said;
        if (c.throughResults)
            said << QStringLiteral("The results file %1 holds the results of plan p01 (geometry g01, flow file f01, 2 "
                                   "profiles), not of the project's plan p01 (geometry g01, flow file f01, 4 profiles)")
                        .arg(m.resultsFile);
        if (c.workingRows == 0)
            said << QStringLiteral("The current plan's results file cannot be used");
        ASSERT_EQ(d.ui.messages.size(), size_t(said.size())) << d.ui.messageTexts().join('|').toStdString();
        for (qsizetype i = 0; i < said.size(); ++i)
            EXPECT_TRUE(d.ui.messages[size_t(i)].text.startsWith(said[i])) << d.ui.messages[size_t(i)].text.toStdString();
        const bool extracted = extractDatabase(d.state, d.services, d.ui);
        EXPECT_EQ(extracted, c.workingRows > 0) << d.ui.messageTexts().join('|').toStdString();
        if (extracted) {
            EXPECT_EQ(d.workingRows(), c.workingRows);
        }
        // Only without a usable report or results file is the person asked to set HEC-RAS up.
        EXPECT_EQ(d.ui.questions.size(), c.workingRows == 0 ? 1u : 0u);
    }
}

// A recent file reopens as the kind its name says; the letter case of the name does not matter.
TEST(OpenFile, RecentFilesReopenAsTheKindTheirNameSays)
{
    const std::pair<const char *, int> cases[] = {
        {"c:\\data\\river.prj", HecRasProject},  {"/data/RIVER.PRJ", HecRasProject},
        {"/data/river.p01.hdf", HecRasProject},  {"/data/River.MDB", ProjectDatabase},
        {"/data/river.dat", Hec2DataFile},       {"/data/river.hdf", Hec2DataFile},
    };
    for (const auto &[path, kind] : cases)
        EXPECT_EQ(modelKindOfRecentFile(QString::fromUtf8(path)), kind) << path;
}
