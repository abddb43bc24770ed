// The stages after post-processing on the extraction's rows in memory (culvert settling, the
// Working table, its checks) against the same stages through the tables, each reading what the one
// before it wrote: from the same post-processed model, both leave the same Master, Water
// Elevation, Working, work header and Panel, say the same and find the same.
#include "extraction/geometryReader.h"
#include "extraction/reportReader.h"
#include "extraction/waterElevation.h"
#include "model/modelRows.h"
#include "profile/culvertProcess.h"
#include "profile/postProcess.h"
#include "profile/profileChecks.h"
#include "profile/workingTable.h"
#include "support/openedProject.h"

#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::test;

namespace {

// The project's model as the readers and post-processing leave it in the desk's system database.
bool readAndPostProcess(OpenedHecRasProject &p)
{
    db::Database &db = p.systemDb;
    const OpenModel &m = p.state.model;
    Extraction &ex = p.state.extraction;
    buildWaterElevationTable(db, m.profileCount, ex);
    const std::optional<GeometryData> geometry = parseGeometryFileAt(m.geometryFile);
    if (!ex.failed())
        readReportFile(db, m.reportFile, m.profileCount, ex, p.ui, geometry ? &*geometry : nullptr);
    if (!ex.failed())
        readGeometryFile(db, m.geometryFile, ex, p.ui, geometry ? &*geometry : nullptr);
    if (!ex.failed())
        postDataProcess(db, ex, p.ui);
    return !ex.failed();
}

// A table's rows in table order, every value with its storage class.
QStringList tableDump(db::Database &db, const QString &table)
{
    QStringList values;
    for (const QString &f : db.fieldNames(table))
        values << QStringLiteral("typeof(%1)||':'||quote(%1)").arg(db::bracket(f));
    return dumpRows(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(values.join(QStringLiteral("||'|'||")),
                                                                               db::bracket(table)));
}

QStringList findingTexts(const std::vector<ProfileFinding> &findings)
{
    QStringList out;
    for (const ProfileFinding &f : findings)
        out << QStringLiteral("%1 %2").arg(int(f.check)).arg(f.text);
    return out;
}

// The barrels fixture and the real projects there are (by name and project file); the real ones
// absent are named in `absent`.
std::vector<std::pair<QString, QString>> projectsWithCulverts(QStringList &absent)
{
    std::vector<std::pair<QString, QString>> projects = {
        {QStringLiteral("barrels"), dataPath(QStringLiteral("extraction/barrels/barrels.prj"))}};
    for (const RealProject &r : realProjects()) {
        if (r.path().isEmpty())
            absent << QLatin1String(r.folder);
        else
            projects.push_back({QLatin1String(r.folder), r.path()});
    }
    return projects;
}

} // namespace

TEST(RowStages, InMemoryAsThroughTheTables)
{
    QStringList absent;
    const std::vector<std::pair<QString, QString>> projects = projectsWithCulverts(absent);
    for (const auto &[name, path] : projects) {
        SCOPED_TRACE(name.toStdString());
        OpenedHecRasProject tables(path), memory(path);
        ASSERT_TRUE(readAndPostProcess(tables)) << tables.state.extraction.extractError.toStdString();
        ASSERT_TRUE(readAndPostProcess(memory)) << memory.state.extraction.extractError.toStdString();
        const int profiles = tables.state.model.profileCount;
        const qsizetype said = tables.ui.messages.size();
        ASSERT_EQ(memory.ui.messages.size(), said);

        culvertDataProcess(tables.systemDb, profiles, tables.state.extraction);
        ASSERT_TRUE(makeWorkingTb(tables.systemDb, profiles, tables.state.extraction, tables.ui));
        const std::vector<ProfileFinding> throughTables = checkProfileTable(tables.systemDb);

        // One read; every stage after it on the rows, each table written once at the end.
        ModelRows rows;
        readModelRows(memory.systemDb, rows,
                      {ModelTable::Master, ModelTable::Bank, ModelTable::Road, ModelTable::Culvert, ModelTable::WaterElevation});
        settleCulverts(rows, profiles, memory.state.extraction);
        std::vector<WorkingRecord> working;
        ASSERT_TRUE(makeWorkingTb(memory.systemDb, rows, profiles, memory.state.extraction, memory.ui, &working));
        writeModelRows(memory.systemDb, rows, {ModelTable::Master, ModelTable::WaterElevation});
        const std::vector<ProfileFinding> inMemory = checkProfileTable(working, rows);

        EXPECT_EQ(memory.state.extraction.extractError, tables.state.extraction.extractError);
        EXPECT_EQ(memory.state.extraction.profileWarning, tables.state.extraction.profileWarning);
        EXPECT_EQ(memory.ui.messageTexts().mid(said), tables.ui.messageTexts().mid(said));
        for (const char *table : {"Master", "Water Elevation", "Working", "work header", "Panel"})
            EXPECT_EQ(tableDump(memory.systemDb, table), tableDump(tables.systemDb, table)) << table;
        EXPECT_EQ(findingTexts(inMemory), findingTexts(throughTables));
        EXPECT_EQ(findingTexts(inMemory), findingTexts(checkProfileTable(memory.systemDb)))
            << "the rows in memory are what the tables now hold";
    }
    if (!absent.isEmpty())
        GTEST_SKIP() << "real projects absent, not compared: " << absent.join(", ").toStdString();
}

// Extract Data writes Master's rows and the ground points while the report is read, and the rest
// beside the stages that follow; in the end the tables must hold what writing every table once,
// after the last stage, would have left (Master's rows the culvert stages changed included).
TEST(RowStages, TheExtractionsTablesAreItsRowsAfterTheLastStage)
{
    QStringList absent;
    const std::vector<std::pair<QString, QString>> projects = projectsWithCulverts(absent);
    for (const auto &[name, path] : projects) {
        SCOPED_TRACE(name.toStdString());
        OpenedHecRasProject driven(path), once(path);
        extractDatabase(driven.state, driven.services, driven.ui); // several streams stop short of Working
        ASSERT_TRUE(driven.state.extraction.extractError.isEmpty()) << driven.state.extraction.extractError.toStdString();

        const OpenModel &m = once.state.model;
        Extraction &ex = once.state.extraction;
        buildWaterElevationTable(once.systemDb, m.profileCount, ex);
        const std::optional<GeometryData> geometry = parseGeometryFileAt(m.geometryFile);
        ModelRows rows;
        readReport(m.reportFile, m.profileCount, ex, once.ui, geometry ? &*geometry : nullptr, rows);
        ASSERT_TRUE(readGeometry(m.geometryFile, geometry ? &*geometry : nullptr, rows, ex, once.ui));
        postProcess(rows, readPipeArch(once.systemDb), ex, once.ui);
        settleCulverts(rows, m.profileCount, ex);
        ASSERT_TRUE(ex.extractError.isEmpty()) << ex.extractError.toStdString();
        writeModelRows(once.systemDb, rows,
                       {ModelTable::Master, ModelTable::Ground, ModelTable::Bank, ModelTable::Road, ModelTable::Culvert,
                        ModelTable::WaterElevation, ModelTable::Control});

        ASSERT_TRUE(std::any_of(rows.master.begin(), rows.master.end(),
                                [](const MasterRecord &r) { return r.culvertFlowType.has_value(); }) ||
                    name != QLatin1String("barrels"))
            << "the culvert stages changed none of Master's rows: nothing to compare";
        for (const char *table : {"Master", "GR", "Bank", "Road", "Culvert", "Water Elevation", "Control"})
            EXPECT_EQ(tableDump(driven.systemDb, table), tableDump(once.systemDb, table)) << table;
    }
    if (!absent.isEmpty())
        GTEST_SKIP() << "real projects absent, not compared: " << absent.join(", ").toStdString();
}
