// The Working table in the main window's grid: numbers as the model wrote them (stations in their
// own form, elevations and distances to two decimals) whatever single precision left in the stored
// values, which stay as they are; one spelling of every title whichever road built the table;
// columns as wide as what they show; the model's profile names on the profile columns.
#include "gui/main/dataGrid.h"
#include "network/connection.h"
#include "network/streamWorkingTable.h"
#include "shell/projectDatabase.h"
#include "support/openedProject.h"
#include "support/testSupport.h"

#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::test;

namespace {

const QStringList kTitles = {"River",     "Reach",     "River Station", "Structure",    "Length Chnl", "Cum Dist",
                             "Min Ch El", "Low Chord", "High Chord",    "Label Letter", "Label Text"};

// The titles the grid shows over the Working table of the database, hidden columns left out.
QStringList shownTitles(const QString &database, int modelKind)
{
    db::Database d = db::Database::open(database);
    gui::DataGrid grid;
    grid.showRows(d.openRowSet(workingSource(modelKind)), workingSource(modelKind), database);
    gui::applyWorkingLooks(grid, modelKind, {});
    QStringList out;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            out << grid.model()->headerData(c, Qt::Horizontal).toString();
    grid.release();
    return out;
}

} // namespace

TEST(WorkingTableLooks, NumbersAsTheModelWroteThemAndTheStoredValuesKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.mdb"));
    {
        // Lower-case names, as the single-reach road's select-into makes them.
        db::Database d = db::Database::create(path);
        d.execute(QStringLiteral("CREATE TABLE [Working] ([river] TEXT(50), [reach] TEXT(50), [river station] SINGLE, "
                                 "[structure] TEXT(20), [length chnl] SINGLE, [cum dist] SINGLE, [min ch el] SINGLE, "
                                 "[low chord] SINGLE, [high chord] SINGLE, [label letter] TEXT(10), [label text] TEXT(80), "
                                 "[Prof 1] SINGLE)"));
        d.execute(QStringLiteral("INSERT INTO [Working] VALUES ('Willow Creek', 'Upper', 12345.678, 'BRIDGE-Up', 74.55087, "
                                 "4497.899, 57.60001, 61.20003, NULL, 'A', 'County Road at the long label', 812.349)"));
    }
    db::Database d = db::Database::open(path);
    gui::DataGrid grid;
    grid.showRows(d.openRowSet(QStringLiteral("Working")), QStringLiteral("Working"), path);
    gui::applyWorkingLooks(grid, HecRasProject, {QStringLiteral("100 YR")});
    const QAbstractItemModel &model = *grid.model();
    struct Case {
        const char *title;
        const char *shown, *edited; // the editor gets the stored value in full
    } cases[] = {
        {"River Station", "12345.678", "12345.68"},
        {"Length Chnl", "74.55", "74.55087"},
        {"Cum Dist", "4497.90", "4497.899"},
        {"Min Ch El", "57.60", "57.60001"},
        {"Low Chord", "61.20", "61.20003"},
        {"High Chord", "", ""},
        {"Prof 1", "812.35", "812.349"},
        {"River", "Willow Creek", "Willow Creek"},
        {"Label Letter", "A", "A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const int column = int(kTitles.indexOf(QLatin1String(c.title)) >= 0 ? kTitles.indexOf(QLatin1String(c.title)) : 11);
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), QLatin1String(c.title));
        EXPECT_EQ(model.index(0, column).data().toString(), QLatin1String(c.shown));
        EXPECT_EQ(model.index(0, column).data(Qt::EditRole).toString(), QLatin1String(c.edited));
    }
    EXPECT_EQ(model.headerData(11, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Prof 1 (100 YR)"));
    EXPECT_FALSE(model.headerData(6, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // The editor's text written back unchanged stores nothing new: the value keeps every digit.
    const QString before = dumpRows(d, QStringLiteral("SELECT * FROM [Working]")).join('\n');
    const QModelIndex low = model.index(0, 7);
    ASSERT_TRUE(grid.model()->setData(low, low.data(Qt::EditRole)));
    EXPECT_EQ(dumpRows(d, QStringLiteral("SELECT * FROM [Working]")).join('\n'), before);

    // Every column is as wide as its title and what it shows.
    grid.resize(1200, 300);
    grid.show();
    const QFontMetrics metrics(grid.font());
    for (int c = 0; c < model.columnCount(); ++c) {
        const int widest = std::max(metrics.horizontalAdvance(model.index(0, c).data().toString()),
                                    metrics.horizontalAdvance(model.headerData(c, Qt::Horizontal).toString()));
        EXPECT_GE(grid.columnWidth(c), widest) << model.headerData(c, Qt::Horizontal).toString().toStdString();
    }
    EXPECT_LT(grid.columnWidth(9), 90) << "a one-letter column is narrower than the old fixed width";
    grid.release();
}

// The report's single reach, a results file's chain, HEC-2 and a saved project database each name
// the Working table's columns in their own letter case; the grid shows one spelling.
TEST(WorkingTableLooks, EveryRoadShowsTheSameTitles)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras/P155/P155-00-00.PRJ");
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/Baxter.p01.hdf");
    std::vector<std::pair<std::string, QStringList>> roads;
    QStringList fieldCases; // the names as each road stored them, to show the roads differ

    OpenedHecRasProject report(fixturesPath("hecras/P155/P155-00-00.PRJ"));
    ASSERT_TRUE(extractDatabase(report.state, report.services, report.ui)) << report.ui.messageTexts().join('|').toStdString();
    roads.emplace_back("report", shownTitles(report.copy.path(), HecRasProject));
    fieldCases << report.systemDb.fieldNames(QStringLiteral("Working")).front();

    OpenedHecRasModel results(fixturesPath("hecras-hdf/Baxter.p01.hdf"));
    ASSERT_TRUE(results.opened);
    results.services.chooseStream = [&](AppState &state, Ui &ui) {
        state.streams.selectedStreams = joinedChains(connectionReaches(results.systemDb)).front();
        ASSERT_TRUE(makeStreamWorkingTb(state.model, state.extraction, state.streams, results.systemDb, true, ui));
    };
    (void)extractDatabase(results.state, results.services, results.ui);
    roads.emplace_back("results file, a chain of two reaches", shownTitles(results.copy.path(), HecRasProject));
    fieldCases << results.systemDb.fieldNames(QStringLiteral("Working")).front();

    Hec2Desk hec2;
    ASSERT_TRUE(hec2.open(dataPath("hec2/plain.dat")));
    hec2.hec2Wrote(dataPath("hec2/plain.out"));
    ASSERT_TRUE(hec2.extract());
    roads.emplace_back("HEC-2", shownTitles(hec2.copy.path(), Hec2DataFile));

    const QString saved = QDir(report.settingsDir.path()).filePath(QStringLiteral("p155.mdb"));
    ASSERT_EQ(saveDatabase(report.state, saved, report.ui), SaveResult::Saved);
    roads.emplace_back("project database", shownTitles(saved, ProjectDatabase));
    fieldCases << db::Database::open(saved).fieldNames(QStringLiteral("Working")).front();

    EXPECT_GT(QSet<QString>(fieldCases.begin(), fieldCases.end()).size(), 1) << "the roads store the names alike";
    for (const auto &[road, titles] : roads) {
        SCOPED_TRACE(road);
        EXPECT_EQ(titles.mid(0, kTitles.size()), kTitles);
        for (qsizetype k = kTitles.size(); k < titles.size(); ++k)
            EXPECT_EQ(titles[k], QStringLiteral("Prof %1").arg(k - kTitles.size() + 1));
        EXPECT_GT(titles.size(), kTitles.size());
    }
}
