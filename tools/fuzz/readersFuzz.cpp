// libFuzzer target over the readers of a model's files: the HEC-RAS report reader, the geometry
// reader, the project-file reader and, on their own, the flow file and the plan file. The input's
// first byte chooses the reader (byte % 5: 0 report, 1 geometry, 2 project, 3 flow, 4 plan; for the
// report byte / 5 % 6 + 1 is the number of profiles); the rest is the file. For the project reader
// the rest is the project, plan, flow and geometry files one after the other, each ended by a line
// "=====", written as river.prj, river.p01, river.f01 and river.g01 (a part that is not there leaves
// its file out). The flow file is read beside a plain project, plan and geometry, and the Water
// Elevation table is made for the profiles it gives, as extraction makes it; the plan file beside a
// plain project, flow and geometry. Built and run by tools/fuzz/run, never by the default build.
#include "base/ui.h"
#include "database/database.h"
#include "database/schema.h"
#include "extraction/geometryReader.h"
#include "extraction/projectFiles.h"
#include "extraction/reportReader.h"
#include "extraction/waterElevation.h"
#include "shell/appState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace tambril;

namespace {

constexpr int kMostProfiles = 6;

// One copy of the system database for the whole run, with Water Elevation made for the most
// profiles an input asks for; each reader empties what it fills before it reads.
struct Run {
    QTemporaryDir dir;
    std::optional<db::Database> database;

    Run()
    {
        const QString system = qEnvironmentVariable("TAMBRIL_FUZZ_SYSTEM_DB");
        const QString copy = dir.filePath(QStringLiteral("system.mdb"));
        if (system.isEmpty() || !QFile::copy(system, copy)) {
            std::fprintf(stderr, "readersFuzz: TAMBRIL_FUZZ_SYSTEM_DB must name the built tambril.mdb\n");
            std::abort();
        }
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        database.emplace(db::Database::open(copy));
        Extraction extraction;
        buildWaterElevationTable(*database, kMostProfiles, extraction);
    }

    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(bytes);
        return path;
    }
};

Run &run()
{
    static Run r;
    return r;
}

// The plain files a flow or plan file is read beside.
const char *const kPlainProject = "Proj Title=Fuzz\r\nCurrent Plan=p01\r\n";
const char *const kPlainPlan = "Plan Title=Fuzz\r\nGeom File=g01\r\nFlow File=f01\r\n";
const char *const kPlainFlow = "Flow Title=Fuzz\r\nNumber of Profiles= 3 \r\n";
const char *const kPlainGeometry = "Geom Title=Fuzz\r\n";

OpenModel openBeside(const QByteArray &project, const QByteArray &plan, const QByteArray &flow, const QByteArray &geometry,
                     HecRasOpenResult &result)
{
    run().write(QStringLiteral("river.prj"), project);
    run().write(QStringLiteral("river.p01"), plan);
    run().write(QStringLiteral("river.f01"), flow);
    run().write(QStringLiteral("river.g01"), geometry);
    OpenModel model;
    model.currentFile = run().dir.filePath(QStringLiteral("river.prj"));
    SilentUi ui;
    result = OpenHecRasFile(model, ui);
    return model;
}

// A flow file: its profiles, and the Water Elevation table extraction makes for them. A count the
// tables cannot hold is refused at once, before any table is touched.
void readFlow(const QByteArray &bytes)
{
    HecRasOpenResult result;
    const OpenModel model = openBeside(kPlainProject, kPlainPlan, bytes, kPlainGeometry, result);
    if ((result == HecRasOpenResult::TooManyProfiles) != (model.profileCount > schema::mostProfiles()))
        std::abort();
    if (result != HecRasOpenResult::Ok && result != HecRasOpenResult::TooManyProfiles)
        return;
    Extraction extraction;
    buildWaterElevationTable(*run().database, model.profileCount, extraction);
    if (extraction.failed() != (model.profileCount > schema::mostProfiles()))
        std::abort();
    // The table the report reader expects again.
    buildWaterElevationTable(*run().database, kMostProfiles, extraction);
}

void readPlan(const QByteArray &bytes)
{
    HecRasOpenResult result;
    openBeside(kPlainProject, bytes, kPlainFlow, kPlainGeometry, result);
}

void readProject(const QByteArray &bytes)
{
    static const char *const names[] = {"river.prj", "river.p01", "river.f01", "river.g01"};
    const QByteArray separator("\r\n=====\r\n");
    qsizetype from = 0;
    for (const char *name : names) {
        const QString path = run().dir.filePath(QString::fromLatin1(name));
        QFile::remove(path);
        if (from > bytes.size())
            continue;
        qsizetype end = bytes.indexOf(separator, from);
        if (end < 0)
            end = bytes.size();
        run().write(QString::fromLatin1(name), bytes.mid(from, end - from));
        from = end + separator.size();
    }
    OpenModel model;
    model.currentFile = run().dir.filePath(QStringLiteral("river.prj"));
    SilentUi ui;
    OpenHecRasFile(model, ui);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    SilentUi ui;
    Extraction extraction;
    switch (data[0] % 5) {
    case 0:
        readReportFile(*run().database, run().write(QStringLiteral("river.rep"), body), 1 + data[0] / 5 % kMostProfiles,
                       extraction, ui);
        break;
    case 1:
        readGeometryFile(*run().database, run().write(QStringLiteral("river.g01"), body), extraction, ui);
        break;
    case 2:
        readProject(body);
        break;
    case 3:
        readFlow(body);
        break;
    default:
        readPlan(body);
        break;
    }
    return 0;
}
