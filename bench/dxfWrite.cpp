// Writes the sheets of a 200-panel stream (prologue, frames, profiles, bed, letters, structures,
// labels, legends and the panel window file) and, in the same run, the same bytes with one
// buffered write; prints the writer's rate and the ratio of the two times.
#include "base/ui.h"
#include "database/database.h"
#include "database/schema.h"
#include "dxf/dxfRun.h"
#include "shell/appState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace tambril;
using Clock = std::chrono::steady_clock;

namespace {

const int kPanels = 200;
// At the horizontal scale of 500 written below, each panel is 6,500 feet wide.
const float kPanelWidth = 13 * 500.0f;
const float kSpacing = 100; // feet between cross sections
const int kProfiles = 4;

void fillModel(AppState &state)
{
    ProfileModel &m = state.profile;
    // 200 × 6,500 / 100 + 1 = 13,001 cross sections, one every 100 feet from 0 to 1,300,000.
    const int rows = int(kPanels * kPanelWidth / kSpacing) + 1;
    m.nRows = m.nPts = rows;
    m.nProf = kProfiles;
    // The profile tables are indexed from 1, as the loop below uses them.
    m.profileX.resize(rows, kProfiles);
    m.profileWs.resize(rows, kProfiles);
    for (int i = 1; i <= rows; ++i) {
        const float x = (i - 1) * kSpacing;
        // The bed rises one foot per 2,000 and gets a small ripple of (i % 7) × 0.1.
        m.sections.append({x, 90 + x / 2000 + (i % 7) * 0.1f, {}});
        for (int k = 1; k <= kProfiles; ++k) {
            m.profileX(i, k) = x;
            m.profileWs(i, k) = 98 + x / 2000 + k;
        }
        // A letter every 20th section, cycling through the alphabet: i = 20 gives B, i = 520 wraps
        // back to A.
        if (i % 20 == 0)
            m.letters.append({x, 0, QString(QChar(u'A' + (i / 20) % 26))});
        // A bridge and its road label every 60 sections, at i = 30, 90, 150 and onward.
        if (i % 60 == 30) {
            m.bridges.append({x + 20, 100 + x / 2000, 104 + x / 2000, {}});
            m.labels.append({x, QStringLiteral("ROAD %1").arg(i)});
        }
        // A culvert every 90 sections, at i = 45, 135 and onward.
        if (i % 90 == 45)
            m.culverts.append({{x, x, 95 + x / 2000, 99 + x / 2000}, {x + 40, x + 40, 95 + x / 2000, 99 + x / 2000}, {}});
    }
    // Four names, one for each of the kProfiles profiles.
    state.selection.profileNames = QStringList{QStringLiteral("10 Year Flood"), QStringLiteral("50 Year Flood"),
                                               QStringLiteral("100 Year Flood"), QStringLiteral("500 Year Flood")};
}

void makeDatabase(const QString &path)
{
    db::Database d = db::Database::create(path);
    d.createTable(QStringLiteral("Work Header"), schema::workHeaderFields());
    d.createTable(QStringLiteral("Panel"), schema::panelFields());
    d.execute(QStringLiteral("INSERT INTO [Work Header] ([Community Name],[County Name],[State Name],[Stream Name],"
                             "[Stream Distance Label],[Horizontal Scale],[Vertical Scale],[Unit]) "
                             "VALUES ('City','County','State','Long Creek','above mouth',500,5,'Feet')"));
    auto tx = d.transaction();
    db::Statement s = d.prepare(QStringLiteral("INSERT INTO [Panel] VALUES (?,?,?,?,?,?,?,?,?)"));
    for (int k = 0; k < kPanels; ++k) {
        const double start = k * double(kPanelWidth);
        // The bottom steps 5 feet per 10,000 feet of stream; panel 3 starts at 19,500, so its
        // bottom is 85 and its top 130.
        const double bottom = 80 + std::floor(start / 2000 / 5) * 5;
        // Nine values in the Panel table's column order.
        s.bindAll({k + 1, start, start + kPanelWidth, bottom, bottom + 45, start, bottom, 500, 5});
        s.run();
    }
    tx.commit();
}

} // namespace

int main()
{
    QTemporaryDir dir;
    AppState state;
    state.model.databaseName = QDir(dir.path()).filePath(QStringLiteral("long.mdb"));
    makeDatabase(state.model.databaseName);
    fillModel(state);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("long.dxf"));

    // Best of three of each, so that a stray stall of the disk cache does not decide the ratio.
    SilentUi ui;
    // Seeded high so the first run's time always replaces it.
    double tambril = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        // Each run writes the same path, so the file read back below is the last run's.
        const bool ok = createDxfFile(sheetJobOf(state), ui, path);
        tambril = std::min(tambril, std::chrono::duration<double>(Clock::now() - start).count());
        if (!ok) {
            std::fprintf(stderr, "the sheets were not written\n");
            return 1;
        }
    }

    QFile written(path);
    written.open(QIODevice::ReadOnly);
    // The written bytes are read back so the raw write copies exactly what the writer produced.
    const QByteArray bytes = written.readAll();
    written.close();
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("copy.dxf"));
    double raw = 1e9;
    for (int i = 0; i < 3; ++i) {
        // The copy is removed so each timed write makes a fresh file.
        QFile::remove(copy);
        const auto rawStart = Clock::now();
        QFile out(copy);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        raw = std::min(raw, std::chrono::duration<double>(Clock::now() - rawStart).count());
    }

    const double mb = bytes.size() / 1e6;
    std::printf("(%d panels, %.1f MB of DXF, %.3f s; one buffered write %.3f s)\n", kPanels, mb, tambril, raw);
    std::printf("dxf-write %.1f MB/s\n", mb / tambril);
    // Above 1 the writer is slower than one buffered write of the same bytes.
    std::printf("dxf-write-ratio %.1f\n", tambril / raw);
    return 0;
}
