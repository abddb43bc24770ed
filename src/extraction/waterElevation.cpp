#include "extraction/waterElevation.h"

#include "database/schema.h"
#include "model/nodeKey.h"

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

// Texts in the tables' order.
struct TextOrder {
    bool operator()(const QString &a, const QString &b) const { return compareNoCase(a, b) < 0; }
};

// A Master row as the pairing sees it: its sort key and its water surface.
struct Entry {
    qint64 seq;
    int structure; // the structure's number: first its place among the structures met, then its rank
    float elevation;
};



} // namespace

std::vector<WaterElevationRecord> waterElevationRows(const std::vector<MasterRecord> &master, int profileCount,
                                                     Extraction &extraction)
{
    const int last = std::max(profileCount, 1);
    // One pass over Master: profile 1's rows give the table's rows, in Master's order; every
    // profile's entries, with the structures numbered as they are met.
    std::vector<WaterElevationRecord> rows;
    std::vector<std::vector<Entry>> byProfile(size_t(last) + 1);
    // Structure texts to their numbers, texts alike without regard to ASCII case being one.
    std::map<QString, int, TextOrder> structures;
    const QString *previous = nullptr;
    int number = 0;
    for (const MasterRecord &m : master) {
        if (m.profno < 1 || m.profno > last)
            continue;
        if (!previous || !(previous->constData() == m.structure.constData() && previous->size() == m.structure.size())) {
            number = structures.emplace(m.structure, int(structures.size())).first->second;
            previous = &m.structure;
        }
        byProfile[size_t(m.profno)].push_back(Entry{m.seq, number, m.values[WsElev]});
        if (m.profno != 1)
            continue;
        WaterElevationRecord &r = rows.emplace_back();
        r.river = m.river;
        r.reach = m.reach;
        r.station = m.station;
        r.structure = m.structure;
        r.lengthChnl = given(m.values[LengthChnl]);
        r.minChEl = given(m.values[MinChEl]);
        r.culvWsOut = given(m.values[CulvWsOut]);
        r.culvInvElDn = given(m.values[CulvInvElDn]);
        r.culvWsIn = given(m.values[CulvWsIn]);
        r.culvInvElUp = given(m.values[CulvInvElUp]);
        r.culvQ = given(m.values[CulvQ]);
        r.culvWeir = given(m.values[QWeir]);
        r.culvertShape = m.culvertShape.isNull() ? QStringLiteral("") : m.culvertShape;
        r.culvertChart = m.culvertChart;
        r.seq = m.seq;
        r.prof.resize(size_t(last));
        r.prof[0] = given(m.values[WsElev]);
    }
    if (rows.empty())
        return rows;

    // The structures' numbers become their ranks, so that ordering compares numbers: texts compare
    // by their bytes without regard to ASCII case, as the engine orders them.
    std::vector<int> rank(structures.size());
    int next = 1;
    for (const auto &[text, n] : structures)
        rank[size_t(n)] = next++;
    // Each profile's entries in order, as places in its list: the entries themselves stay put.
    std::vector<std::vector<unsigned>> order(byProfile.size());
    for (size_t k = 1; k < byProfile.size(); ++k) {
        std::vector<Entry> &p = byProfile[k];
        for (Entry &e : p)
            e.structure = rank[size_t(e.structure)];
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
            rows[sorted[i]].prof[size_t(k - 1)] = given(elevations[order[size_t(k)][i]].elevation);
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
