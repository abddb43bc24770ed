// libFuzzer target over the readers of a model's files: the HEC-RAS report reader, the geometry
// reader and the project-file reader. The input's first byte chooses the reader (and, for the
// report, the number of profiles); the rest is the file. For the project reader the rest is the
// project, plan, flow and geometry files one after the other, each ended by a line "=====", written
// as river.prj, river.p01, river.f01 and river.g01 (a part that is not there leaves its file out).
// Built and run by tools/fuzz/run, never by the default build.
#include "base/ui.h"
#include "database/database.h"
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
    switch (data[0] % 3) {
    case 0:
        readReportFile(*run().database, run().write(QStringLiteral("river.rep"), body), 1 + data[0] / 3 % kMostProfiles,
                       extraction, ui);
        break;
    case 1:
        readGeometryFile(*run().database, run().write(QStringLiteral("river.g01"), body), extraction, ui);
        break;
    default:
        readProject(body);
        break;
    }
    return 0;
}
