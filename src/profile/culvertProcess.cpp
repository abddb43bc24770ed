#include "profile/culvertProcess.h"

#include "profile/nodeKey.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace tambril {

using db::Database;
using db::Statement;
using db::Params;
using db::Value;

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

struct MasterRow {
    qint64 rowid = 0;
    NodeKey node;
    QString structure;
    qint64 seq = 0;
    int profno = 0;
    float station = 0;
    float wsElev = 0;
    bool culvertFace = false; // starts with CULVERT, in any case
    QString flowType;
    float culvWsIn = 0, culvWsOut = 0, crownUp = 0, crownDn = 0;
    float highChordUp = 0, lowChordUp = 0, highChordDn = 0, lowChordDn = 0;
    Value finalIn, finalOut;
    bool settled = false; // finalIn and finalOut computed here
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

// Every Master row in table order, with the culvert columns of the culvert faces.
std::vector<MasterRow> readMaster(Database &db, NodeKeys &keys)
{
    std::vector<MasterRow> rows;
    rows.reserve(size_t(std::max<qint64>(0, db.scalar(QStringLiteral("SELECT count(*) FROM [master]")).toLongLong())));
    {
        Statement s = db.prepare(QStringLiteral(
            "SELECT rowid,[river],[reach],[River station],[structure],[SEQ],[profno],[ws elev],[culvert flow type],"
            "[culv ws in],[culv ws out],[culv inv el up],[culv inv el dn],[Final Culv WS In],[Final Culv WS out] "
            "FROM [master] ORDER BY rowid"));
        while (s.step()) {
            MasterRow m;
            m.rowid = s.value(0).toLongLong();
            m.node = keys.key(s.text(1), s.text(2), s.number(3));
            m.station = m.node.station;
            m.structure = s.text(4);
            m.seq = s.value(5).toLongLong();
            m.profno = int(s.number(6));
            m.wsElev = float(s.number(7));
            m.culvertFace = m.structure.startsWith(QLatin1String("CULVERT"), Qt::CaseInsensitive);
            if (m.culvertFace) {
                m.flowType = s.text(8);
                m.culvWsIn = float(s.number(9));
                m.culvWsOut = float(s.number(10));
                m.crownUp = float(s.number(11));
                m.crownDn = float(s.number(12));
                m.finalIn = s.value(13);
                m.finalOut = s.value(14);
            }
            rows.push_back(std::move(m));
        }
    }
    return rows;
}

// The chords and settled surfaces worked out here, onto the culvert faces of Master: one UPDATE
// per face row.
void writeCulvertFaces(Database &db, const std::vector<MasterRow> &rows)
{
    Statement chords = db.prepare(QStringLiteral(
        "UPDATE [master] SET [high chord up]=?,[low chord up]=?,[high chord dn]=?,[low chord dn]=? WHERE rowid=?"));
    Statement settled = db.prepare(QStringLiteral(
        "UPDATE [master] SET [high chord up]=?,[low chord up]=?,[high chord dn]=?,[low chord dn]=?,"
        "[Final Culv WS In]=?,[Final Culv WS out]=? WHERE rowid=?"));
    for (const MasterRow &m : rows) {
        if (!m.culvertFace)
            continue;
        if (m.settled)
            settled.bindAll({double(m.highChordUp), double(m.lowChordUp), double(m.highChordDn), double(m.lowChordDn),
                             m.finalIn, m.finalOut, m.rowid})
                .run();
        else
            chords.bindAll({double(m.highChordUp), double(m.lowChordUp), double(m.highChordDn), double(m.lowChordDn), m.rowid})
                .run();
    }
}

// The settled surfaces onto the culvert faces of Water Elevation: one UPDATE per face row, its
// profile columns all at once (the statement of each set of columns prepared once).
void writeFaceSurfaces(Database &db, const std::map<qint64, std::map<int, Value>> &surfaces)
{
    std::map<QString, Statement> statements;
    for (const auto &[rowid, byProfile] : surfaces) {
        QString sets;
        Params values;
        for (const auto &[profno, value] : byProfile) {
            sets += (sets.isEmpty() ? QString() : QStringLiteral(",")) + QStringLiteral("[prof %1]=?").arg(profno);
            values.push_back(value);
        }
        values.push_back(rowid);
        auto it = statements.find(sets);
        if (it == statements.end())
            it = statements
                     .emplace(sets, db.prepare(QStringLiteral("UPDATE [water elevation] SET ") + sets + QStringLiteral(" WHERE rowid=?")))
                     .first;
        it->second.bindAll(values).run();
    }
}

void process(Database &db, int profileCount)
{
    NodeKeys keys;
    std::vector<MasterRow> rows = readMaster(db, keys);

    // Step 1: chords of the two faces onto every culvert row. A row whose node has no culvert
    // face in Bank keeps the values of the row before it.
    {
        struct BankFace {
            QString structure;
            float high, low;
        };
        QHash<NodeKey, std::vector<BankFace>> banks;
        Statement s = db.prepare(QStringLiteral(
            "SELECT [river],[reach],[river station],[structure],[high chord elevation],[low chord elevation] FROM [bank] "
            "WHERE [structure] LIKE 'CULVERT*' ORDER BY rowid"));
        while (s.step())
            banks[keys.key(s.text(0), s.text(1), s.number(2))].push_back({s.text(3), float(s.number(4)), float(s.number(5))});
        float hUp = 0, lUp = 0, hDn = 0, lDn = 0;
        for (MasterRow &m : rows) {
            if (!m.culvertFace)
                continue;
            const auto faces = banks.constFind(m.node);
            if (faces != banks.constEnd())
                for (const BankFace &b : *faces) {
                    if (b.structure.contains(QLatin1String("Up"))) {
                        hUp = b.high;
                        lUp = b.low;
                    } else if (b.structure.contains(QLatin1String("Dn"))) {
                        hDn = b.high;
                        lDn = b.low;
                    }
                }
            m.highChordUp = hUp;
            m.lowChordUp = lUp;
            m.highChordDn = hDn;
            m.lowChordDn = lDn;
        }
    }

    // Step 2: the culverts, with the plain sections just upstream and downstream, in the order of
    // the report's table (sequence number, then face tag).
    std::vector<Culvert> culverts;
    {
        // The sort keys sit next to each other, away from the rows: the texts are looked at only on ties.
        struct Key {
            qint64 seq;
            size_t row;
        };
        std::vector<Key> keyed(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            keyed[i] = {rows[i].seq, i};
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Key &a, const Key &b) {
            if (a.seq != b.seq)
                return a.seq < b.seq;
            return textOrder(rows[a.row].structure, rows[b.row].structure) < 0;
        });
        std::vector<size_t> order(rows.size());
        for (size_t k = 0; k < keyed.size(); ++k)
            order[k] = keyed[k].row;
        auto isPlain = [](const MasterRow &m) { return m.structure.trimmed().isEmpty(); };
        auto namesCulvert = [](const MasterRow &m) { return m.structure.contains(QLatin1String("CULVERT"), Qt::CaseInsensitive); };
        for (size_t k = 1; k < order.size(); ++k) {
            const MasterRow &m = rows[order[k]];
            const MasterRow &prev = rows[order[k - 1]];
            if (namesCulvert(m) && isPlain(prev))
                culverts.push_back({m.node, prev.station, 0.0f});
            else if (namesCulvert(prev) && isPlain(m) && !culverts.empty())
                culverts.back().downstream = m.station;
        }
    }

    // Step 3: the settled inlet and outlet surfaces of every culvert row.
    {
        QHash<NodeKey, std::vector<size_t>> atNode; // rows of a node by profile number, then face tag
        for (size_t i = 0; i < rows.size(); ++i)
            atNode[rows[i].node].push_back(i);
        auto byProfile = [&](std::vector<size_t> &list) {
            std::stable_sort(list.begin(), list.end(), [&](size_t a, size_t b) {
                if (rows[a].profno != rows[b].profno)
                    return rows[a].profno < rows[b].profno;
                return textOrder(rows[a].structure, rows[b].structure) < 0;
            });
        };
        // Indexed by profile number; a culvert whose neighbour has no rows keeps the surfaces of
        // the culvert before it.
        std::vector<float> usWs(size_t(profileCount) + 1, 0.0f), dsWs(size_t(profileCount) + 1, 0.0f);
        auto surfaces = [&](const Culvert &c, float station, std::vector<float> &ws) {
            auto list = atNode.find(NodeKey{c.node.reach, station});
            if (list == atNode.end())
                return;
            byProfile(*list);
            for (size_t k = 0; k < list->size() && int(k) < profileCount; ++k)
                ws[k + 1] = rows[(*list)[k]].wsElev;
        };
        for (const Culvert &c : culverts) {
            surfaces(c, c.upstream, usWs);
            surfaces(c, c.downstream, dsWs);
            auto list = atNode.find(c.node);
            if (list == atNode.end())
                continue;
            byProfile(*list);
            for (size_t i : *list) {
                MasterRow &m = rows[i];
                if (m.profno < 1 || m.profno > profileCount)
                    continue;
                CulvertFaceState st;
                st.flowType = m.flowType;
                st.us = usWs[size_t(m.profno)];
                st.ds = dsWs[size_t(m.profno)];
                st.wsElev = m.wsElev;
                st.culvWsIn = m.culvWsIn;
                st.culvWsOut = m.culvWsOut;
                st.highChordUp = m.highChordUp;
                st.lowChordUp = m.lowChordUp;
                st.highChordDn = m.highChordDn;
                st.lowChordDn = m.lowChordDn;
                st.crownUp = m.crownUp;
                st.crownDn = m.crownDn;
                const CulvertSurfaces f = finalCulvertSurfaces(st);
                m.finalIn = double(f.in);
                m.finalOut = double(f.out);
                m.settled = true;
            }
        }
    }
    writeCulvertFaces(db, rows);

    // Step 4: the settled surfaces into the profile columns of the culvert's face rows, walking
    // Master by river, reach, river station and profile.
    {
        struct Face {
            qint64 rowid;
            QString structure;
        };
        QHash<NodeKey, std::vector<Face>> faces;
        Statement s = db.prepare(QStringLiteral(
            "SELECT rowid,[river],[reach],[River Station],[Structure] FROM [water elevation] WHERE [Structure] LIKE 'CULVERT*' ORDER BY rowid"));
        while (s.step())
            faces[keys.key(s.text(1), s.text(2), s.number(3))].push_back({s.value(0).toLongLong(), s.text(4)});

        const std::vector<int> reachRank = keys.reachRanks();
        struct Key {
            int reachRank;
            float station;
            int profno;
            size_t row;
        };
        std::vector<Key> keyed(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            keyed[i] = {reachRank[size_t(rows[i].node.reach)], rows[i].station, rows[i].profno, i};
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Key &x, const Key &y) {
            if (x.reachRank != y.reachRank)
                return x.reachRank < y.reachRank;
            if (x.station != y.station)
                return x.station < y.station;
            if (x.profno != y.profno)
                return x.profno < y.profno;
            return textOrder(rows[x.row].structure, rows[y.row].structure) < 0;
        });
        std::vector<size_t> order(rows.size());
        for (size_t k = 0; k < keyed.size(); ++k)
            order[k] = keyed[k].row;
        // Each face's new surfaces by profile number; a surface set twice keeps the later one.
        std::map<qint64, std::map<int, Value>> settled;
        int counter = 0;
        for (size_t i : order) {
            const MasterRow &m = rows[i];
            if (!m.structure.contains(QLatin1String("CULVERT"))) {
                counter = 0;
                continue;
            }
            if (++counter > 2 * profileCount)
                continue;
            const auto list = faces.constFind(m.node);
            if (list == faces.constEnd())
                continue;
            for (const Face &f : *list) {
                // A face without a settled surface keeps the one the report gave it.
                const Value &v = f.structure.endsWith(QLatin1String("Dn")) ? m.finalOut
                                 : f.structure.endsWith(QLatin1String("Up")) ? m.finalIn
                                                                            : Value();
                if (!v.isNull())
                    settled[f.rowid][m.profno] = v;
            }
        }
        writeFaceSurfaces(db, settled);
    }
}

} // namespace

void culvertDataProcess(db::Database &db, int profileCount, Extraction &extraction)
{
    extraction.clearError();
    try {
        if (db.scalar(QStringLiteral("SELECT 1 FROM [master] WHERE [structure] LIKE 'CULVERT*' LIMIT 1")).isNull())
            return;
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        process(db, profileCount);
    } catch (const db::DbError &e) {
        extraction.fail(QStringLiteral("ERROR: Culvert process..."), e.text());
    }
}

} // namespace tambril
