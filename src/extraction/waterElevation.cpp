#include "extraction/waterElevation.h"

#include "database/schema.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace tambril {

namespace {
const QString kCreateError = QStringLiteral("ERROR: Create database...");
const QString kFillError = QStringLiteral("ERROR: Get Report File...");
} // namespace

void buildWaterElevationTable(db::Database &db, int profileCount, Extraction &extraction)
{
    extraction.clearError();
    try {
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        // The shipped database names the table in lower case; any spelling is the same table.
        if (db.hasTable(QStringLiteral("Water Elevation")))
            db.execute(QStringLiteral("DROP TABLE [Water Elevation]"));
        db.createTable(QStringLiteral("Water Elevation"), schema::waterElevationFields(qMax(0, profileCount)));
    } catch (const db::DbError &e) {
        extraction.fail(kCreateError, e.text());
    }
}

namespace {

// A Master row as the pairing sees it: its place among Master's rows and its sort key.
struct Entry {
    size_t row;
    qint64 seq;
    int structure; // the structure's place among the structures in order
};

QByteArray folded(const QString &structure)
{
    QByteArray bytes = structure.toUtf8();
    for (char &c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return bytes;
}

Single finite(float v)
{
    return std::isfinite(v) ? Single(v) : Single();
}

} // namespace

std::vector<WaterElevationRecord> waterElevationRows(const std::vector<MasterRecord> &master, int profileCount,
                                                     Extraction &extraction)
{
    const int last = std::max(profileCount, 1);
    // The structures as numbers in their order, so that ordering compares numbers: texts compare
    // by their bytes without regard to ASCII case, as the engine orders them.
    std::vector<int> structureOf(master.size(), 0);
    {
        std::map<QByteArray, int> rank;
        std::vector<std::map<QByteArray, int>::iterator> placeOf(master.size());
        const QString *previous = nullptr;
        std::map<QByteArray, int>::iterator at;
        for (size_t i = 0; i < master.size(); ++i) {
            const QString &structure = master[i].structure;
            if (!previous || !(previous->constData() == structure.constData() && previous->size() == structure.size()) ||
                *previous != structure) {
                at = rank.emplace(folded(structure), 0).first;
                previous = &structure;
            }
            placeOf[i] = at;
        }
        int next = 1;
        for (auto &[structure, r] : rank)
            r = next++;
        for (size_t i = 0; i < master.size(); ++i)
            structureOf[i] = placeOf[i]->second;
    }

    // Profile 1's rows give the table's rows, in Master's order; every profile's entries in order.
    std::vector<WaterElevationRecord> rows;
    std::vector<std::vector<Entry>> byProfile(size_t(last) + 1);
    for (size_t i = 0; i < master.size(); ++i) {
        const MasterRecord &m = master[i];
        if (m.profno < 1 || m.profno > last)
            continue;
        byProfile[size_t(m.profno)].push_back(Entry{i, m.seq, structureOf[i]});
        if (m.profno != 1)
            continue;
        WaterElevationRecord r;
        r.river = m.river;
        r.reach = m.reach;
        r.station = m.station;
        r.structure = m.structure;
        r.lengthChnl = finite(m.values[LengthChnl]);
        r.minChEl = finite(m.values[MinChEl]);
        r.culvWsOut = finite(m.values[CulvWsOut]);
        r.culvInvElDn = finite(m.values[CulvInvElDn]);
        r.culvWsIn = finite(m.values[CulvWsIn]);
        r.culvInvElUp = finite(m.values[CulvInvElUp]);
        r.culvQ = finite(m.values[CulvQ]);
        r.culvWeir = finite(m.values[QWeir]);
        r.culvertShape = m.culvertShape.isNull() ? QStringLiteral("") : m.culvertShape;
        r.culvertChart = m.culvertChart;
        r.seq = m.seq;
        r.prof.resize(size_t(last));
        r.prof[0] = finite(m.values[WsElev]);
        rows.push_back(std::move(r));
    }
    if (rows.empty())
        return rows;

    // Each profile's entries in order, as places in its list: the entries themselves stay put.
    std::vector<std::vector<unsigned>> order(byProfile.size());
    for (size_t k = 1; k < byProfile.size(); ++k) {
        const std::vector<Entry> &p = byProfile[k];
        std::vector<unsigned> &o = order[k];
        o.resize(p.size());
        for (size_t i = 0; i < o.size(); ++i)
            o[i] = unsigned(i);
        std::stable_sort(o.begin(), o.end(), [&p](unsigned a, unsigned b) {
            const Entry &x = p[a], &y = p[b];
            return x.seq != y.seq ? x.seq < y.seq : x.structure < y.structure;
        });
    }
    // Profile 1's entries are the table's rows: the i-th in order is row order[1][i].
    const std::vector<unsigned> &sorted = order[1];
    for (int k = 2; k <= profileCount; ++k) {
        const std::vector<Entry> &elevations = byProfile[size_t(k)];
        if (elevations.empty())
            continue;
        if (elevations.size() != rows.size()) {
            extraction.fail(kFillError, QStringLiteral("Profile %1 has %2 rows where profile 1 has %3.")
                                            .arg(k)
                                            .arg(elevations.size())
                                            .arg(rows.size()));
            break;
        }
        for (size_t i = 0; i < sorted.size(); ++i)
            rows[sorted[i]].prof[size_t(k - 1)] = finite(master[elevations[order[size_t(k)][i]].row].values[WsElev]);
    }
    return rows;
}

void writeWaterElevation(db::Database &db, const ModelRows &rows, Extraction &extraction)
{
    try {
        writeModelRows(db, rows, {ModelTable::WaterElevation});
    } catch (const db::DbError &e) {
        extraction.fail(kFillError, e.text());
    }
}

void fillWaterElevation(db::Database &db, int profileCount, Extraction &extraction)
{
    ModelRows rows;
    try {
        readModelRows(db, rows, {ModelTable::Master});
    } catch (const db::DbError &e) {
        extraction.fail(kFillError, e.text());
        return;
    }
    rows.waterElevation = waterElevationRows(rows.master, profileCount, extraction);
    rows.profileCount = std::max(profileCount, 1);
    writeWaterElevation(db, rows, extraction);
}

} // namespace tambril
