// The whole extraction of a HEC-RAS project (Water Elevation, report, geometry, post-processing,
// culverts, Working table, its checks) against reading its report and geometry files line by line, in one
// run, on a synthetic project of 5,000 cross sections, 10 profiles and 200 structures written by
// tools/genproject, on a working database opened as the programs open theirs. Prints "NAME VALUE
// UNIT" and "NAME-ratio VALUE", then the time of each stage.
#include "base/ui.h"
#include "database/schema.h"
#include "extraction/geometryReader.h"
#include "extraction/projectFiles.h"
#include "extraction/reportReader.h"
#include "extraction/tableWriter.h"
#include "extraction/waterElevation.h"
#include "model/modelRows.h"
#include "profile/culvertProcess.h"
#include "profile/postProcess.h"
#include "profile/profileChecks.h"
#include "profile/workingTable.h"
#include "shell/appState.h"
#include "shell/extractionDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

using namespace tambril;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The reference: every line of the report and the geometry file read once.
double readLines(const OpenModel &model)
{
    const auto start = Clock::now();
    size_t bytes = 0;
    for (const QString &path : {model.reportFile, model.geometryFile}) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            bytes += line.size();
    }
    const double t = seconds(start);
    if (bytes == 0)
        std::fprintf(stderr, "nothing read from %s\n", qPrintable(model.reportFile));
    return t;
}

// A fresh system database in the program folder of `paths`.
void freshSystemDatabase(const ProgramPaths &paths)
{
    QFile::remove(paths.systemDatabase());
    schema::createSystemDatabase(paths.systemDatabase());
}

double wholeExtraction(AppState &state)
{
    freshSystemDatabase(state.paths);
    state.extraction = Extraction();
    SilentUi ui;
    QTemporaryDir settings;
    QSettingsStore store(settings.path());
    RecordingProcesses processes;
    const auto start = Clock::now();
    db::Database systemDb = db::Database::openScratch(state.paths.systemDatabase());
    ExtractionServices services{systemDb, store, processes, {}, {}};
    const bool ready = extractDatabase(state, services, ui);
    const double t = seconds(start);
    if (!ready)
        std::fprintf(stderr, "extraction did not reach the Working table: %s\n", qPrintable(state.extraction.extractError));
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    QString project;
    if (argc > 1) {
        project = QString::fromLocal8Bit(argv[1]);
    } else {
        const QString generator = QStringLiteral(TAMBRIL_SOURCE_DIR "/tools/genproject");
        const QStringList args = {generator,     "--sections",  "5000", "--profiles",     "10", "--bridges", "100",
                                  "--culverts",  "80",          "--inline-weirs", "20", "--node-names", "--name",
                                  "bench",       "--out",       dir.path()};
        QProcess gen;
        gen.setStandardOutputFile(QProcess::nullDevice());
        gen.start(QStringLiteral("python3"), args);
        if (!QFileInfo::exists(generator) || !gen.waitForFinished(600000) || gen.exitCode() != 0) {
            std::fprintf(stderr, "cannot write the synthetic project with %s\n", qPrintable(generator));
            return 1;
        }
        project = QDir(dir.path()).filePath(QStringLiteral("bench.prj"));
    }

    AppState state;
    state.paths.programFolder = QDir(dir.path()).filePath(QStringLiteral("program"));
    QDir().mkpath(state.paths.programFolder);
    state.model.currentFile = project;
    state.model.hecrasProjectFile = project;
    state.model.modelKind = HecRasProject;
    SilentUi ui;
    if (OpenHecRasFile(state.model, ui) != HecRasOpenResult::Ok) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(project));
        return 1;
    }
    std::printf("extraction-input %.1f MB\n",
                (QFileInfo(state.model.reportFile).size() + QFileInfo(state.model.geometryFile).size()) / 1e6);

    // Best of three, interleaved.
    double whole = 1e30, lines = 1e30;
    for (int run = 0; run < 3; ++run) {
        lines = std::min(lines, readLines(state.model));
        whole = std::min(whole, wholeExtraction(state));
    }
    std::printf("extraction %.1f ms\n", whole * 1000);
    std::printf("extraction-lines %.2f ms\n", lines * 1000);
    std::printf("extraction-ratio %.1f\n", whole / lines);

    // Where the time goes: each of the driver's stages alone, one after another on the rows in
    // memory, best of three each. The driver writes the tables beside the other stages, so the
    // whole takes less than these add up to; write-tables is all of the writer's work.
    const char *names[] = {"geometry-parse", "report", "geometry", "post-process", "culverts", "write-tables",
                           "working-table", "checks"};
    std::vector<double> best(std::size(names), 1e30);
    for (int run = 0; run < 3; ++run) {
        freshSystemDatabase(state.paths);
        state.extraction = Extraction();
        db::Database systemDb = db::Database::openScratch(state.paths.systemDatabase());
        buildWaterElevationTable(systemDb, state.model.profileCount, state.extraction);
        const int profiles = state.model.profileCount;
        ModelRows rows;
        std::optional<GeometryData> geometry;
        std::vector<WorkingRecord> working;
        const std::function<void()> stages[] = {
            [&] { geometry = parseGeometryFileAt(state.model.geometryFile); },
            [&] { readReport(state.model.reportFile, profiles, state.extraction, ui, geometry ? &*geometry : nullptr, rows); },
            [&] { readGeometry(state.model.geometryFile, geometry ? &*geometry : nullptr, rows, state.extraction, ui); },
            [&] { postProcess(rows, readPipeArch(systemDb), state.extraction, ui); },
            [&] { settleCulverts(rows, profiles, state.extraction); },
            [&] {
                TableWriter writer(systemDb);
                startExtractedTables(writer);
                RowsHandOff handOff(writer, rows);
                handOff.rest();
                writeStageTables(writer, rows, handOff, true);
                if (const std::optional<QString> failure = writer.finish())
                    std::fprintf(stderr, "write-tables: %s\n", qPrintable(*failure));
            },
            [&] { makeWorkingTb(systemDb, rows, profiles, state.extraction, ui, &working); },
            [&] { warnAboutProfileTable(checkProfileTable(working, rows), ui); },
        };
        for (size_t i = 0; i < std::size(stages); ++i) {
            const auto start = Clock::now();
            stages[i]();
            best[i] = std::min(best[i], seconds(start));
            if (!state.extraction.extractError.isEmpty())
                std::fprintf(stderr, "%s: %s\n", names[i], qPrintable(state.extraction.extractError));
        }
    }
    for (size_t i = 0; i < std::size(names); ++i)
        std::printf("extraction-%s %.1f ms\n", names[i], best[i] * 1000);
    return 0;
}
