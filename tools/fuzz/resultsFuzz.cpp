// libFuzzer target over the reader of HEC-RAS 5 and 6 plan results files (NAME.p01.hdf): the input is
// the file. What opening reads (the plan, its files and profiles), then what extraction reads (cross
// sections, ground, structures, culverts, water surfaces), turned into the extraction's rows with
// the geometry's facts, and the reaches and junctions the stream windows read. A file the reader
// refuses is a PlanResultsError; anything else escaping, a crash or a hang is a finding. Built and
// run by tools/fuzz/run-results, never by the default build.
#include "database/database.h"
#include "database/schema.h"
#include "extraction/geometryReader.h"
#include "extraction/planResults.h"
#include "shell/appState.h"
#include "base/ui.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace tambril;

namespace {

// A folder for the file and one copy of the system database for the Connection table.
struct Run {
    QTemporaryDir dir;
    std::optional<db::Database> database;
    QString file = dir.filePath(QStringLiteral("river.p01.hdf"));

    Run()
    {
        const QString system = qEnvironmentVariable("TAMBRIL_FUZZ_SYSTEM_DB");
        const QString copy = dir.filePath(QStringLiteral("system.mdb"));
        if (system.isEmpty() || !QFile::copy(system, copy)) {
            std::fprintf(stderr, "resultsFuzz: TAMBRIL_FUZZ_SYSTEM_DB must name the built tambril.mdb\n");
            std::abort();
        }
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        database.emplace(db::Database::open(copy));
    }
};

Run &run()
{
    static Run r;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile f(run().file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    PlanSummary summary;
    try {
        summary = readPlanSummary(run().file);
    } catch (const PlanResultsError &) {
        return 0;
    }
    // Opening refuses more profiles than the tables hold.
    if (summary.profileNames.isEmpty() || summary.profileNames.size() > schema::mostProfiles())
        std::abort();
    SilentUi ui;
    Extraction extraction;
    ModelRows rows;
    const GeometryData geometry = readPlanResults(run().file, int(summary.profileNames.size()), extraction, ui, rows);
    if (!extraction.failed()) {
        applyGeometry(rows, geometry, run().file, extraction, ui, true);
        // What the tables are written from: every Water Elevation row has a value per profile.
        for (const WaterElevationRecord &w : rows.waterElevation)
            if (w.prof.size() != size_t(summary.profileNames.size()))
                std::abort();
    }
    OpenModel model;
    model.resultsFile = run().file;
    selectStreamOf(model, *run().database, ui);
    return 0;
}
