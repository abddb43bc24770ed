#include "profile/culvertProcess.h"

#include "model/nodeKey.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <optional>
#include <span>

namespace tambril {


CulvertSurfaces finalCulvertSurfaces(const CulvertFaceState &s)
{
    // Outlet of a flowing barrel: the tailwater when the outlet is submerged and the tailwater
    // stands higher, else the barrel's own outlet surface.
    auto barrelOutlet = [&] {
        return (s.culvWsOut >= s.lowChordDn && s.ds > s.culvWsOut) ? s.ds : s.culvWsOut;
    };
    // Over the road: the surface drops by the difference of the two high chords.
    auto overTheRoad = [&] {
        return s.highChordDn >= s.highChordUp ? s.us : s.highChordDn + (s.us - s.highChordUp);
    };
    if (s.flowType == QLatin1String("Pressure Flow"))
        return {s.us, barrelOutlet()};
    if (s.flowType == QLatin1String("Weir Flow"))
        return {s.us, std::min(overTheRoad(), s.us)};
    if (s.flowType == QLatin1String("Low Flow"))
        return {s.culvWsIn, barrelOutlet()};
    if (s.us > s.highChordUp)
        return {s.us, overTheRoad()};
    if (s.us > s.lowChordUp)
        return {s.wsElev, s.ds < s.lowChordDn ? s.lowChordDn : s.ds};
    // Below the inlet's low chord: the outlet runs parallel to the barrel crown.
    return {s.wsElev, s.ds < s.lowChordDn ? s.crownDn + (s.us - s.crownUp) : s.ds};
}

namespace {

// A Master row as the steps see it: its node and its order keys. Nulls count as 0.
struct MasterEntry {
    NodeKey node;
    const QString *structure = nullptr;
    qint64 seq = 0;
    int profno = 0;
    float wsElev = 0;
    int face = -1;            // a row that names a culvert: its index in faces
    bool plain = false;       // a cross section's: no structure but blanks
    bool culvertWord = false; // CULVERT, in any case, somewhere in its structure
    bool culvertText = false; // the same in capitals
};

// What settles the surfaces of a culvert face row, and what settling gives it.
struct FaceRow {
    size_t row = 0;           // in Master
    bool culvertFace = false; // its structure starts with CULVERT, in any case: the culvert values are read
    QString flowType;
    float culvWsIn = 0, culvWsOut = 0, crownUp = 0, crownDn = 0;
    float highChordUp = 0, lowChordUp = 0, highChordDn = 0, lowChordDn = 0;
    Single finalIn, finalOut;
};

// Text order as the tables sort it: without regard to case.
int textOrder(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

struct Culvert {
    NodeKey node;
    float upstream = 0;
    float downstream = 0; // 0 when no plain section follows: matches no rows
};

// Every Master row in table order, and the culvert values of the culvert faces.
std::vector<MasterEntry> masterRows(const std::vector<MasterRecord> &master, NodeKeys &keys, std::vector<FaceRow> &faces)
{
    std::vector<MasterEntry> rows(master.size());
    for (size_t i = 0; i < master.size(); ++i) {
        const MasterRecord &r = master[i];
        MasterEntry &m = rows[i];
        m.node = keys.key(r.river, r.reach, orZero(r.station));
        m.structure = &r.structure;
        m.seq = r.seq;
        m.profno = r.profno;
        m.wsElev = orZero(r.values[WsElev]);
        const bool culvertFace = namesCulvertFace(r.structure);
        m.plain = std::all_of(r.structure.begin(), r.structure.end(), [](QChar c) { return c.isSpace(); });
        m.culvertWord = !m.plain && r.structure.contains(QLatin1String("CULVERT"), Qt::CaseInsensitive);
        m.culvertText = m.culvertWord && r.structure.contains(QLatin1String("CULVERT"));
        // A row that names CULVERT further in is settled too, from nothing (its values count as 0).
        if (culvertFace || m.culvertText) {
            m.face = int(faces.size());
            FaceRow &f = faces.emplace_back();
            f.row = i;
            f.culvertFace = culvertFace;
        }
        if (culvertFace) {
            FaceRow &f = faces.back();
            f.flowType = r.culvertFlowType.value_or(QString());
            f.culvWsIn = orZero(r.values[CulvWsIn]);
            f.culvWsOut = orZero(r.values[CulvWsOut]);
            f.crownUp = orZero(r.values[CulvInvElUp]);
            f.crownDn = orZero(r.values[CulvInvElDn]);
            f.finalIn = r.finalCulvWsIn;
            f.finalOut = r.finalCulvWsOut;
        }
    }
    return rows;
}

// Master's rows node by node: each node's rows, in table order, one after another.
class NodeRows {
public:
    explicit NodeRows(const std::vector<MasterEntry> &rows) : rows_(rows)
    {
        std::vector<int> nodeOf(rows.size());
        int last = -1;
        for (size_t i = 0; i < rows.size(); ++i) {
            const NodeKey &key = rows[i].node;
            // The rows of a node mostly follow one another.
            if (last < 0 || !(keys_[size_t(last)] == key)) {
                auto it = index_.constFind(key);
                if (it == index_.constEnd()) {
                    it = index_.insert(key, int(keys_.size()));
                    keys_.push_back(key);
                }
                last = *it;
            }
            nodeOf[i] = last;
        }
        start_.assign(keys_.size() + 1, 0);
        for (const int n : nodeOf)
            ++start_[size_t(n) + 1];
        for (size_t n = 1; n < start_.size(); ++n)
            start_[n] += start_[n - 1];
        order_.resize(rows.size());
        std::vector<size_t> next(start_.begin(), start_.end() - 1);
        for (size_t i = 0; i < rows.size(); ++i)
            order_[next[size_t(nodeOf[i])]++] = i;
        sorted_.assign(keys_.size(), false);
    }

    size_t count() const { return keys_.size(); }
    const NodeKey &key(int node) const { return keys_[size_t(node)]; }
    // The node of this key; -1 for a node without rows.
    int find(const NodeKey &key) const { return index_.value(key, -1); }

    // The node's rows.
    std::span<const size_t> rows(int node) const
    {
        return std::span<const size_t>(order_).subspan(start_[size_t(node)], start_[size_t(node) + 1] - start_[size_t(node)]);
    }

    // The node's rows by profile number, then face tag, rows alike in both in table order.
    std::span<const size_t> byProfile(int node)
    {
        const auto first = order_.begin() + std::ptrdiff_t(start_[size_t(node)]);
        const auto end = order_.begin() + std::ptrdiff_t(start_[size_t(node) + 1]);
        if (!sorted_[size_t(node)]) {
            std::stable_sort(first, end, [this](size_t a, size_t b) {
                if (rows_[a].profno != rows_[b].profno)
                    return rows_[a].profno < rows_[b].profno;
                return textOrder(*rows_[a].structure, *rows_[b].structure) < 0;
            });
            sorted_[size_t(node)] = true;
        }
        return rows(node);
    }

private:
    const std::vector<MasterEntry> &rows_;
    QHash<NodeKey, int> index_;
    std::vector<NodeKey> keys_;
    std::vector<size_t> start_; // of each node's rows in order_
    std::vector<size_t> order_;
    std::vector<bool> sorted_;
};

// What settling changed: the rows of Master (the culvert faces) and of Water Elevation.
struct Changed {
    std::vector<size_t> master;
    std::vector<size_t> waterElevation;
};

// Step 1: chords of the two faces onto every culvert row. A row whose node has no culvert face in
// Bank keeps the values of the row before it.
void chordsOntoFaces(const ModelRows &model, const std::vector<MasterEntry> &rows, NodeKeys &keys,
                     std::vector<FaceRow> &faceRows)
{
    QHash<NodeKey, std::vector<const BankRecord *>> banks;
    for (const BankRecord &b : model.banks)
        if (namesCulvertFace(b.structure))
            banks[keys.key(b.river, b.reach, orZero(b.station))].push_back(&b);
    float hUp = 0, lUp = 0, hDn = 0, lDn = 0;
    for (FaceRow &m : faceRows) {
        if (!m.culvertFace)
            continue;
        const auto faces = banks.constFind(rows[m.row].node);
        if (faces != banks.constEnd())
            for (const BankRecord *b : *faces) {
                if (b->structure.contains(QLatin1String("Up"))) {
                    hUp = orZero(b->highChord);
                    lUp = orZero(b->lowChord);
                } else if (b->structure.contains(QLatin1String("Dn"))) {
                    hDn = orZero(b->highChord);
                    lDn = orZero(b->lowChord);
                }
            }
        m.highChordUp = hUp;
        m.lowChordUp = lUp;
        m.highChordDn = hDn;
        m.lowChordDn = lDn;
    }
}

// Step 2: the culverts, with the plain sections just upstream and downstream, in the order of the
// report's table (sequence number, then face tag).
std::vector<Culvert> culvertsInReportOrder(const std::vector<MasterEntry> &rows)
{
    // The sort keys sit next to each other, away from the rows: the texts are looked at only on ties.
    struct Key {
        qint64 seq;
        size_t row;
    };
    std::vector<Key> keyed(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keyed[i] = {rows[i].seq, i};
    const auto byText = [&](const Key &a, const Key &b) {
        return textOrder(*rows[a.row].structure, *rows[b.row].structure) < 0;
    };
    const auto bySeq = [](const Key &a, const Key &b) { return a.seq < b.seq; };
    // Master is written in the report's order, by sequence number already: then only the rows of
    // one number (a structure's faces) are put in order.
    if (std::is_sorted(keyed.begin(), keyed.end(), bySeq)) {
        for (auto first = keyed.begin(); first != keyed.end();) {
            const auto end = std::upper_bound(first, keyed.end(), *first, bySeq);
            if (end - first > 1)
                std::stable_sort(first, end, byText);
            first = end;
        }
    } else {
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Key &a, const Key &b) {
            return a.seq != b.seq ? a.seq < b.seq : byText(a, b);
        });
    }
    std::vector<Culvert> culverts;
    for (size_t k = 1; k < keyed.size(); ++k) {
        const MasterEntry &m = rows[keyed[k].row];
        const MasterEntry &prev = rows[keyed[k - 1].row];
        if (m.culvertWord && prev.plain)
            culverts.push_back({m.node, prev.node.station, 0.0f});
        else if (prev.culvertWord && m.plain && !culverts.empty())
            culverts.back().downstream = m.node.station;
    }
    return culverts;
}

// Step 3: the settled inlet and outlet surfaces of every culvert row.
void settleFaceSurfaces(const std::vector<Culvert> &culverts, const std::vector<MasterEntry> &rows, NodeRows &nodes,
                        int profileCount, std::vector<FaceRow> &faceRows)
{
    // Indexed by profile number; a culvert whose neighbour has no rows keeps the surfaces of the
    // culvert before it.
    std::vector<float> usWs(size_t(profileCount) + 1, 0.0f), dsWs(size_t(profileCount) + 1, 0.0f);
    auto surfaces = [&](const Culvert &c, float station, std::vector<float> &ws) {
        const int node = nodes.find(NodeKey{c.node.reach, station});
        if (node < 0)
            return;
        const std::span<const size_t> list = nodes.byProfile(node);
        for (size_t k = 0; k < list.size() && int(k) < profileCount; ++k)
            ws[k + 1] = rows[list[k]].wsElev;
    };
    for (const Culvert &c : culverts) {
        surfaces(c, c.upstream, usWs);
        surfaces(c, c.downstream, dsWs);
        const int node = nodes.find(c.node);
        if (node < 0)
            continue;
        for (size_t i : nodes.byProfile(node)) {
            const MasterEntry &row = rows[i];
            if (row.profno < 1 || row.profno > profileCount || row.face < 0)
                continue;
            FaceRow &m = faceRows[size_t(row.face)];
            CulvertFaceState st;
            st.flowType = m.flowType;
            st.us = usWs[size_t(row.profno)];
            st.ds = dsWs[size_t(row.profno)];
            st.wsElev = row.wsElev;
            st.culvWsIn = m.culvWsIn;
            st.culvWsOut = m.culvWsOut;
            st.highChordUp = m.highChordUp;
            st.lowChordUp = m.lowChordUp;
            st.highChordDn = m.highChordDn;
            st.lowChordDn = m.lowChordDn;
            st.crownUp = m.crownUp;
            st.crownDn = m.crownDn;
            const CulvertSurfaces f = finalCulvertSurfaces(st);
            m.finalIn = f.in;
            m.finalOut = f.out;
        }
    }
}

// Each Water Elevation face row's new surfaces by profile number; a surface set twice keeps the
// later one.
using SettledSurfaces = std::map<size_t, std::map<int, float>>;

// Step 4: the settled surfaces for the profile values of the culvert's face rows, walking Master
// by river, reach, river station and profile.
SettledSurfaces surfacesForWaterElevation(const ModelRows &model, const std::vector<MasterEntry> &rows, NodeKeys &keys,
                                          NodeRows &nodes, const std::vector<FaceRow> &faceRows, int profileCount)
{
    SettledSurfaces settled;
    QHash<NodeKey, std::vector<size_t>> faces; // Water Elevation's culvert face rows by node
    for (size_t i = 0; i < model.waterElevation.size(); ++i) {
        const WaterElevationRecord &w = model.waterElevation[i];
        if (namesCulvertFace(w.structure))
            faces[keys.key(w.river, w.reach, orZero(w.station))].push_back(i);
    }

    // Node by node along each reach, upstream station last, each node's rows by profile.
    const std::vector<int> reachRank = keys.reachRanks();
    std::vector<int> along(nodes.count());
    for (size_t n = 0; n < along.size(); ++n)
        along[n] = int(n);
    std::sort(along.begin(), along.end(), [&](int a, int b) {
        const NodeKey &x = nodes.key(a), &y = nodes.key(b);
        if (reachRank[size_t(x.reach)] != reachRank[size_t(y.reach)])
            return reachRank[size_t(x.reach)] < reachRank[size_t(y.reach)];
        return x.station < y.station;
    });
    int counter = 0;
    for (const int node : along) {
        const std::span<const size_t> all = nodes.rows(node);
        if (std::none_of(all.begin(), all.end(), [&](size_t i) { return rows[i].culvertText; })) {
            counter = 0;
            continue;
        }
        for (const size_t row : nodes.byProfile(node)) {
            const MasterEntry &m = rows[row];
            if (!m.culvertText) {
                counter = 0;
                continue;
            }
            if (++counter > 2 * profileCount || m.face < 0)
                continue;
            const auto list = faces.constFind(m.node);
            if (list == faces.constEnd())
                continue;
            const FaceRow &face = faceRows[size_t(m.face)];
            for (size_t f : *list) {
                // A face without a settled surface keeps the one the report gave it.
                const QString &structure = model.waterElevation[f].structure;
                const Single &v = structure.endsWith(QLatin1String("Dn")) ? face.finalOut
                                  : structure.endsWith(QLatin1String("Up")) ? face.finalIn
                                                                            : Single();
                if (isGiven(v))
                    settled[f][m.profno] = *v;
            }
        }
    }
    return settled;
}

// The four steps. A settled surface for a profile Water Elevation has no column for is the
// failure returned; then nothing has changed.
std::optional<QString> settle(ModelRows &model, int profileCount, Changed &changed)
{
    NodeKeys keys;
    std::vector<FaceRow> faceRows;
    std::vector<MasterEntry> rows = masterRows(model.master, keys, faceRows);
    chordsOntoFaces(model, rows, keys, faceRows);
    const std::vector<Culvert> culverts = culvertsInReportOrder(rows);
    NodeRows nodes(rows);
    settleFaceSurfaces(culverts, rows, nodes, profileCount, faceRows);
    const SettledSurfaces settled = surfacesForWaterElevation(model, rows, keys, nodes, faceRows, profileCount);
    for (const auto &[row, byProfile] : settled)
        for (const auto &[profno, value] : byProfile)
            if (profno < 1 || size_t(profno) > model.waterElevation[row].prof.size())
                return QStringLiteral("no such column: prof %1").arg(profno);

    for (const FaceRow &m : faceRows) {
        if (!m.culvertFace)
            continue;
        MasterRecord &r = model.master[m.row];
        r.highChordUp = m.highChordUp;
        r.lowChordUp = m.lowChordUp;
        r.highChordDn = m.highChordDn;
        r.lowChordDn = m.lowChordDn;
        r.finalCulvWsIn = m.finalIn;
        r.finalCulvWsOut = m.finalOut;
        changed.master.push_back(m.row);
    }
    for (const auto &[row, byProfile] : settled) {
        for (const auto &[profno, value] : byProfile)
            model.waterElevation[row].prof[size_t(profno - 1)] = value;
        changed.waterElevation.push_back(row);
    }
    return std::nullopt;
}

bool hasCulvertFace(const std::vector<MasterRecord> &master)
{
    return std::any_of(master.begin(), master.end(), [](const MasterRecord &r) { return namesCulvertFace(r.structure); });
}

const QString kCulvertFailure = QStringLiteral("ERROR: Culvert process...");

} // namespace

void settleCulverts(ModelRows &rows, int profileCount, Extraction &extraction)
{
    extraction.clearError();
    if (!hasCulvertFace(rows.master))
        return;
    Changed changed;
    if (const std::optional<QString> failure = settle(rows, profileCount, changed))
        extraction.fail(kCulvertFailure, *failure);
}

void culvertDataProcess(db::Database &db, int profileCount, Extraction &extraction)
{
    extraction.clearError();
    try {
        if (db.scalar(QStringLiteral("SELECT 1 FROM [master] WHERE [structure] LIKE 'CULVERT*' LIMIT 1")).isNull())
            return;
        ModelRows rows;
        readModelRows(db, rows, {ModelTable::Master, ModelTable::Bank, ModelTable::WaterElevation});
        Changed changed;
        if (const std::optional<QString> failure = settle(rows, profileCount, changed)) {
            extraction.fail(kCulvertFailure, *failure);
            return;
        }
        // Only the rows that changed are written back.
        ModelRows written;
        written.profileCount = rows.profileCount;
        written.master.reserve(changed.master.size());
        for (size_t i : changed.master)
            written.master.push_back(std::move(rows.master[i]));
        for (size_t i : changed.waterElevation)
            written.waterElevation.push_back(std::move(rows.waterElevation[i]));
        updateModelRows(db, written, {ModelTable::Master, ModelTable::WaterElevation});
    } catch (const db::DbError &e) {
        extraction.fail(kCulvertFailure, e.text());
    }
}

} // namespace tambril
