#include "profile/postProcess.h"

#include "profile/nodeKey.h"
#include "shell/numbers.h"
#include "shell/text.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace tambril {

using db::Database;
using db::Statement;
using db::Value;
using db::Params;

namespace {

// ---- One pass over each structure table ---------------------------------------------------------

struct GroundPoint {
    float station = 0, elevation = 0;
};

struct DeckPoint {
    float station = 0, hi = 0, lo = 0;
};

struct CulvertRow {
    QString structure;
    Value rise, span, distUp, deckWidth, culvUpDist, culvUpLength, centreLine, streamElevation, depthBlock;
    QString shape;
};

struct BankRow {
    qint64 rowid = 0;
    QString river, reach;
    double station = 0;
    QString structure;
    float left = 0, right = 0, centre = 0;
    Value highChord, lowChord;
};

// Points of every face of a node: the face's tag (compared without regard to case) and its points.
template <typename Point>
struct Face {
    QString structure;
    std::vector<Point> points;
};

template <typename Point>
using FacesByNode = QHash<NodeKey, std::vector<Face<Point>>>;

template <typename Point>
const std::vector<Point> *pointsOf(const FacesByNode<Point> &faces, const NodeKey &node, const QString &structure)
{
    const auto it = faces.constFind(node);
    if (it == faces.constEnd())
        return nullptr;
    for (const Face<Point> &f : *it)
        if (f.structure.compare(structure, Qt::CaseInsensitive) == 0)
            return &f.points;
    return nullptr;
}

template <typename Point>
std::vector<Point> &pointsFor(FacesByNode<Point> &faces, const NodeKey &node, const QString &structure)
{
    std::vector<Face<Point>> &list = faces[node];
    for (Face<Point> &f : list)
        if (f.structure.compare(structure, Qt::CaseInsensitive) == 0)
            return f.points;
    list.push_back({structure, {}});
    return list.back().points;
}

// Ground points of the structure sections, each face ordered by station.
FacesByNode<GroundPoint> readStructureGround(Database &db, NodeKeys &keys)
{
    FacesByNode<GroundPoint> out;
    Statement s = db.prepare(QStringLiteral(
        "SELECT [river],[reach],[river station],[structure],[staTion],[elevation] FROM [gr] WHERE [structure] <> ' ' ORDER BY rowid"));
    while (s.step())
        pointsFor(out, keys.key(s.text(0), s.text(1), s.number(2)), s.text(3)).push_back({float(s.number(4)), float(s.number(5))});
    for (auto &faces : out)
        for (Face<GroundPoint> &f : faces)
            std::stable_sort(f.points.begin(), f.points.end(),
                             [](const GroundPoint &a, const GroundPoint &b) { return a.station < b.station; });
    return out;
}

// Deck, roadway and weir points of every face, in table order.
FacesByNode<DeckPoint> readDecks(Database &db, NodeKeys &keys)
{
    FacesByNode<DeckPoint> out;
    Statement s = db.prepare(QStringLiteral(
        "SELECT [river],[reach],[river station],[structure],[staTion],[Hi],[Lo] FROM [road] ORDER BY rowid"));
    while (s.step())
        pointsFor(out, keys.key(s.text(0), s.text(1), s.number(2)), s.text(3))
            .push_back({float(s.number(4)), float(s.number(5)), float(s.number(6))});
    return out;
}

// Culvert rows of every node, in table order.
QHash<NodeKey, std::vector<CulvertRow>> readCulverts(Database &db, NodeKeys &keys)
{
    QHash<NodeKey, std::vector<CulvertRow>> out;
    Statement s = db.prepare(QStringLiteral(
        "SELECT [river],[reach],[river station],[structure],[RISE],[Span],[dist up],[deck width],[culv up dist],"
        "[culv up length],[center line station],[stream elevation],[DepthBlock],[culvert shape] FROM [culvert] ORDER BY rowid"));
    while (s.step()) {
        CulvertRow c;
        c.structure = s.text(3);
        c.rise = s.value(4);
        c.span = s.value(5);
        c.distUp = s.value(6);
        c.deckWidth = s.value(7);
        c.culvUpDist = s.value(8);
        c.culvUpLength = s.value(9);
        c.centreLine = s.value(10);
        c.streamElevation = s.value(11);
        c.depthBlock = s.value(12);
        c.shape = s.text(13);
        out[keys.key(s.text(0), s.text(1), s.number(2))].push_back(std::move(c));
    }
    return out;
}

std::vector<BankRow> readBanks(Database &db, const QString &where)
{
    std::vector<BankRow> out;
    Statement s = db.prepare(QStringLiteral(
        "SELECT rowid,[river],[reach],[River station],[structure],[Left Station],[right Station],[center station],"
        "[high chord elevation],[low chord elevation] FROM [bank] WHERE ") + where + QStringLiteral(" ORDER BY rowid"));
    while (s.step()) {
        BankRow b;
        b.rowid = s.value(0).toLongLong();
        b.river = s.text(1);
        b.reach = s.text(2);
        b.station = s.number(3);
        b.structure = s.text(4);
        b.left = float(s.number(5));
        b.right = float(s.number(6));
        b.centre = float(s.number(7));
        b.highChord = s.value(8);
        b.lowChord = s.value(9);
        out.push_back(std::move(b));
    }
    return out;
}

// The node's culvert row of the given face (the key clause: structure compared without regard to case).
const CulvertRow *culvertOfFace(const QHash<NodeKey, std::vector<CulvertRow>> &culverts, const NodeKey &node,
                                const QString &structure)
{
    const auto it = culverts.constFind(node);
    if (it == culverts.constEnd())
        return nullptr;
    for (const CulvertRow &c : *it)
        if (c.structure.compare(structure, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

Value sum(const Value &a, const Value &b)
{
    if (a.isNull())
        return Value();
    return b.isNull() ? Value(double(single(a))) : Value(double(single(a) + single(b)));
}

// ---- Stage 1: structure chords ------------------------------------------------------------------

// Lowest ground elevation between the banks and the station of the channel centre there: the
// lowest point's own station, or the middle of the first and last when several share it.
struct ChannelCentre {
    float station = 0;
    float lowestGround = 999999.0f;
};

std::optional<ChannelCentre> channelCentreOfGround(const std::vector<GroundPoint> &points, float left, float right)
{
    ChannelCentre c;
    for (const GroundPoint &p : points)
        if (p.station >= left && p.station <= right && p.elevation < c.lowestGround)
            c.lowestGround = p.elevation;
    std::vector<float> lowest;
    for (const GroundPoint &p : points)
        if (p.station >= left && p.station <= right && p.elevation == c.lowestGround)
            lowest.push_back(p.station);
    if (lowest.empty())
        return std::nullopt;
    c.station = lowest.size() == 1 ? lowest.front() : (lowest.front() + lowest.back()) / 2.0f;
    return c;
}

void structureChords(Database &db)
{
    NodeKeys keys;
    const auto ground = readStructureGround(db, keys);
    const auto decks = readDecks(db, keys);
    const auto culverts = readCulverts(db, keys);

    Statement bridgeChords = db.prepare(QStringLiteral(
        "UPDATE [bank] SET [new centerline station]=?,[high chord elevation]=?,[low chord elevation]=? WHERE rowid=?"));
    Statement highChord = db.prepare(QStringLiteral(
        "UPDATE [bank] SET [new centerline station]=?,[high chord elevation]=? WHERE rowid=?"));

    // 1a: the station across each structure section at which its chords are measured.
    for (const BankRow &b : readBanks(db, QStringLiteral("[Structure] <> ' ' AND [Structure] <> 'Lid'"))) {
        const NodeKey node = keys.key(b.river, b.reach, b.station);
        const QString trimmedStructure = b.structure.trimmed();
        enum { Bridge, Culvert, Inline, Other } kind = Other;
        if (b.structure.startsWith(QLatin1Char('B')))
            kind = Bridge;
        else if (b.structure.startsWith(QLatin1Char('C')))
            kind = Culvert;
        else if (trimmedStructure.startsWith(QLatin1String("INLI")))
            kind = Inline;
        if (kind == Other)
            continue;

        // A section whose centre cannot be found (no ground between the banks, no culvert row)
        // writes nothing rather than borrowing another structure's centre.
        std::optional<ChannelCentre> centre;
        if (kind == Bridge || kind == Inline) {
            const QString face = kind == Bridge ? b.structure : QStringLiteral("INLINE");
            if (const auto *g = pointsOf(ground, node, face))
                centre = channelCentreOfGround(*g, b.left, b.right);
        } else if (const CulvertRow *c = culvertOfFace(culverts, node, b.structure)) {
            centre = ChannelCentre{single(c->centreLine), 999999.0f};
        }
        if (!centre)
            continue;

        const auto *deck = pointsOf(decks, node, b.structure);
        if (!deck)
            continue;
        const float wanted = kind == Culvert ? b.centre : centre->station;
        float prevSta = -9999.0f, prevHi = 0.0f, prevLo = -9999.0f, lastLo = 0.0f;
        int i = 0;
        for (const DeckPoint &p : *deck) {
            ++i;
            const float sta = p.station, hi = p.hi;
            float lo = prevLo;
            if (kind != Inline) {
                lo = p.lo;
                if (lo != 0.0f)
                    lastLo = lo;
            }
            if (i > 1 && prevSta <= wanted && wanted <= sta) {
                const float high = lineInterpolate(prevSta, sta, prevHi, hi, wanted);
                if (kind == Bridge) {
                    float low;
                    if (lo >= centre->lowestGround)
                        low = lineInterpolate(prevSta, sta, prevLo, lo, wanted);
                    else
                        low = prevLo != 0.0f ? prevLo : lastLo;
                    bridgeChords.bindAll({double(centre->station), double(high), double(low), b.rowid}).run();
                } else {
                    highChord.bindAll({double(centre->station), double(high), b.rowid}).run();
                }
                break;
            }
            prevSta = sta;
            if (kind != Inline)
                prevLo = lo;
            prevHi = hi;
        }
    }

    // 1b: a culvert face's low chord is the top of its barrel.
    Statement lowChord = db.prepare(QStringLiteral("UPDATE [bank] SET [low chord elevation]=? WHERE rowid=?"));
    for (const BankRow &b : readBanks(db, QStringLiteral("[Structure] <> ' '"))) {
        const CulvertRow *c = culvertOfFace(culverts, keys.key(b.river, b.reach, b.station), b.structure);
        if (c && !c->rise.isNull() && !c->streamElevation.isNull())
            lowChord.bindAll({double(single(c->streamElevation) + single(c->rise)), b.rowid}).run();
    }

    // 1c: chords and culvert data onto the structure faces of Water Elevation (only structure
    // rows of Bank can share a face's tag).
    QHash<NodeKey, std::vector<BankRow>> banks;
    for (BankRow &b : readBanks(db, QStringLiteral("[Structure] <> ' '"))) {
        const NodeKey node = keys.key(b.river, b.reach, b.station);
        banks[node].push_back(std::move(b));
    }

    struct Face {
        qint64 rowid;
        QString river, reach;
        double station;
        QString structure;
    };
    std::vector<Face> faces;
    {
        Statement s = db.prepare(QStringLiteral(
            "SELECT rowid,[river],[reach],[River Station],[structure] FROM [water elevation] WHERE [Structure] <> ' ' ORDER BY rowid"));
        while (s.step())
            faces.push_back({s.value(0).toLongLong(), s.text(1), s.text(2), s.number(3), s.text(4)});
    }
    Statement chords = db.prepare(QStringLiteral("UPDATE [water elevation] SET [Low Chord]=?,[High Chord]=? WHERE rowid=?"));
    Statement culvertData = db.prepare(QStringLiteral(
        "UPDATE [water elevation] SET [dist up]=?,[deck width]=?,[culv up dist]=?,[Rise]=?,[Span]=?,[Culv Length]=? WHERE rowid=?"));
    Statement invertUp = db.prepare(QStringLiteral("UPDATE [water elevation] SET [culv inv el up]=? WHERE rowid=?"));
    Statement invertDn = db.prepare(QStringLiteral("UPDATE [water elevation] SET [culv inv el dn]=? WHERE rowid=?"));
    for (const Face &f : faces) {
        const NodeKey node = keys.key(f.river, f.reach, f.station);
        const auto bank = banks.constFind(node);
        if (bank != banks.constEnd())
            for (const BankRow &b : *bank)
                if (b.structure.compare(f.structure, Qt::CaseInsensitive) == 0) {
                    chords.bindAll({b.lowChord, b.highChord, f.rowid}).run();
                    break;
                }
        const CulvertRow *c = culvertOfFace(culverts, node, f.structure);
        if (!c)
            continue;
        culvertData.bindAll({c->distUp, c->deckWidth, c->culvUpDist, c->rise, c->span, c->culvUpLength, f.rowid}).run();
        const Value invert = sum(c->streamElevation, c->depthBlock);
        if (f.structure.endsWith(QLatin1String("Up")))
            invertUp.bindAll({invert, f.rowid}).run();
        else if (f.structure.endsWith(QLatin1String("Dn")))
            invertDn.bindAll({invert, f.rowid}).run();
    }
}

// ---- Stage 2: reach lengths around culverts and inline structures --------------------------------

struct ReachRow {
    qint64 rowid = 0;
    QString structure;
    Value lengthChnl, minChEl;
    Value culvUpDist, culvInvElUp, culvInvElDn, culvLength, distUp, deckWidth;
    bool changed = false;
};

void reachLengthsAroundStructures(Database &db)
{
    std::vector<ReachRow> rows;
    {
        Statement s = db.prepare(QStringLiteral(
            "SELECT rowid,[structure],[length chnl],[Min Ch El],[culv up dist],[culv inv el up],[culv inv el dn],"
            "[Culv Length],[dist up],[deck width] FROM [water elevation] ORDER BY [SEQ] ASC,[STRUCTURE] DESC"));
        while (s.step()) {
            ReachRow r;
            r.rowid = s.value(0).toLongLong();
            r.structure = s.text(1);
            r.lengthChnl = s.value(2);
            r.minChEl = s.value(3);
            r.culvUpDist = s.value(4);
            r.culvInvElUp = s.value(5);
            r.culvInvElDn = s.value(6);
            r.culvLength = s.value(7);
            r.distUp = s.value(8);
            r.deckWidth = s.value(9);
            rows.push_back(std::move(r));
        }
    }
    const int n = int(rows.size());
    auto set = [&](int i, Value length, std::optional<Value> minChEl = std::nullopt) {
        rows[size_t(i)].lengthChnl = std::move(length);
        if (minChEl)
            rows[size_t(i)].minChEl = std::move(*minChEl);
        rows[size_t(i)].changed = true;
    };

    float plainLen = 0.0f;
    for (int i = 0; i < n; ++i) {
        const ReachRow &r = rows[size_t(i)];
        const QString kind = r.structure.left(4).toUpper();
        if (kind == QLatin1String("CULV")) {
            // The upstream section now reaches only to the culvert; the culvert's length goes to
            // its upstream face and the rest of the old reach to its downstream face.
            if (i > 0)
                set(i - 1, Value(double(single(r.culvUpDist))));
            for (int at = i; at <= i + 1 && at < n; ++at) {
                const ReachRow &face = rows[size_t(at)];
                if (face.structure.contains(QLatin1String("Up")))
                    set(at, face.culvLength, face.culvInvElUp);
                else if (face.structure.contains(QLatin1String("Dn")))
                    set(at, Value(double(plainLen - (single(face.culvUpDist) + single(face.culvLength)))), face.culvInvElDn);
            }
            i = std::min(i + 1, n - 1);
        } else if (kind == QLatin1String("INLI")) {
            Value b0;
            if (i > 0) {
                set(i - 1, r.distUp);
                b0 = rows[size_t(i - 1)].minChEl;
            }
            if (r.structure.trimmed().endsWith(QLatin1String("UP"), Qt::CaseInsensitive))
                set(i, r.deckWidth, b0);
            if (i + 1 < n) {
                const ReachRow &r1 = rows[size_t(i + 1)];
                const float length = plainLen - (single(r1.deckWidth) + single(r1.distUp));
                if (i + 2 < n)
                    set(i + 1, Value(double(length)), rows[size_t(i + 2)].minChEl);
                else
                    set(i + 1, Value(double(length)));
                ++i;
            }
        } else if (r.structure.trimmed().isEmpty()) {
            plainLen = single(r.lengthChnl);
        }
    }

    Statement write = db.prepare(QStringLiteral("UPDATE [water elevation] SET [length chnl]=?,[Min Ch El]=? WHERE rowid=?"));
    for (const ReachRow &r : rows)
        if (r.changed)
            write.bindAll({r.lengthChnl, r.minChEl, r.rowid}).run();
}

// ---- Inline weir faces: their water surfaces -----------------------------------------------------

// The report's table prints "Inline Weir" where an inline structure's water surface would be, so
// its faces arrive with 0 in every profile, and the profiles would drop to elevation 0 at every
// weir. A face without a water surface takes that of the cross section on its side of the weir:
// the upstream face the section before it, the downstream face the section after it.
void inlineWeirWaterSurfaces(Database &db)
{
    QStringList profiles;
    for (const QString &f : db.fieldNames(QStringLiteral("water elevation")))
        if (f.startsWith(QLatin1String("Prof "), Qt::CaseInsensitive))
            profiles << f;
    if (profiles.isEmpty())
        return;
    struct Row {
        qint64 rowid;
        QString structure;
        std::vector<Value> ws;
    };
    std::vector<Row> rows;
    {
        QString select = QStringLiteral("SELECT rowid,[structure]");
        for (const QString &p : profiles)
            select += QStringLiteral(",") + db::bracket(p);
        Statement s = db.prepare(select + QStringLiteral(" FROM [water elevation] ORDER BY [SEQ] ASC,[STRUCTURE] DESC"));
        while (s.step()) {
            Row r{s.value(0).toLongLong(), s.text(1).trimmed(), {}};
            for (int k = 0; k < int(profiles.size()); ++k)
                r.ws.push_back(s.value(2 + k));
            rows.push_back(std::move(r));
        }
    }
    const auto isWeirFace = [](const QString &structure) {
        return structure.startsWith(QLatin1String("INLI"), Qt::CaseInsensitive);
    };
    const auto section = [&](int from, int step) -> const Row * {
        for (int i = from; i >= 0 && i < int(rows.size()); i += step)
            if (rows[size_t(i)].structure.isEmpty())
                return &rows[size_t(i)];
        return nullptr;
    };
    for (int i = 0; i < int(rows.size()); ++i) {
        Row &face = rows[size_t(i)];
        if (!isWeirFace(face.structure))
            continue;
        const bool upstream = face.structure.endsWith(QLatin1String("UP"), Qt::CaseInsensitive);
        const Row *from = upstream ? section(i - 1, -1) : section(i + 1, +1);
        if (!from)
            continue;
        QString sets;
        Params params;
        for (size_t k = 0; k < face.ws.size(); ++k) {
            if (!face.ws[k].isNull() && face.ws[k].toDouble() != 0.0)
                continue;
            sets += (sets.isEmpty() ? QString() : QStringLiteral(",")) + db::bracket(profiles[qsizetype(k)]) + QStringLiteral("=?");
            params.push_back(from->ws[k]);
        }
        if (sets.isEmpty())
            continue;
        params.push_back(Value(face.rowid));
        db.execute(QStringLiteral("UPDATE [water elevation] SET ") + sets + QStringLiteral(" WHERE rowid=?"), params);
    }
}

// ---- Stage 3: culvert crowns and flow type ------------------------------------------------------

std::vector<PipeArchRow> readPipeArch(Database &db)
{
    std::vector<PipeArchRow> rows;
    Statement s = db.prepare(QStringLiteral("SELECT [rise],[area] FROM [pipearch] ORDER BY rowid"));
    while (s.step())
        rows.push_back({float(s.number(0)), float(s.number(1))});
    return rows;
}

// False when a pipe arch was met in a project of unknown units.
bool culvertFlowTypes(Database &db, int unitSystem, Ui &ui)
{
    NodeKeys keys;
    const auto culverts = readCulverts(db, keys);
    const std::vector<PipeArchRow> pipeArch = readPipeArch(db);
    struct MasterCulvert {
        qint64 rowid;
        QString river, reach;
        double station;
        QString structure;
        float qWeir, culvQ, egEl, block, wsIn, wsOut, invUp, invDn;
        int chart, barrels;
    };
    std::vector<MasterCulvert> rows;
    {
        Statement s = db.prepare(QStringLiteral(
            "SELECT rowid,[river],[reach],[River station],[structure],[Q Weir],[Culv Q],[Culvert Chart],[EgEl],[depthBlock],"
            "[culv ws in],[culv ws out],[culv inv el up],[culv inv el dn],[Number of Barrels] FROM [Master] "
            "WHERE [structure] like 'CULVERT*' ORDER BY rowid"));
        while (s.step())
            rows.push_back({s.value(0).toLongLong(), s.text(1), s.text(2), s.number(3), s.text(4), float(s.number(5)),
                            float(s.number(6)), float(s.number(8)), float(s.number(9)), float(s.number(10)),
                            float(s.number(11)), float(s.number(12)), float(s.number(13)), int(s.number(7)),
                            int(s.number(14))});
    }
    Statement write = db.prepare(QStringLiteral(
        "UPDATE [Master] SET [culv inv el up]=?,[culv inv el dn]=?,[culvert flow type]=? WHERE rowid=?"));
    for (const MasterCulvert &m : rows) {
        // The node's culvert whose face tag begins with this row's structure.
        const CulvertRow *c = nullptr;
        const auto node = culverts.constFind(keys.key(m.river, m.reach, m.station));
        if (node != culverts.constEnd())
            for (const CulvertRow &row : *node)
                if (row.structure.startsWith(m.structure, Qt::CaseInsensitive)) {
                    c = &row;
                    break;
                }
        if (!c)
            continue;
        CulvertBarrel barrel;
        barrel.shape = c->shape;
        barrel.rise = single(c->rise);
        barrel.span = single(c->span);
        barrel.barrels = m.barrels;
        barrel.chart = m.chart;
        barrel.depthBlocked = m.block;

        CulvertFlowState st;
        st.qWeir = m.qWeir;
        st.culvQ = m.culvQ;
        st.egEl = m.egEl;
        st.wsIn = m.wsIn;
        st.wsOut = m.wsOut;
        st.crownUp = m.invUp + m.block + barrel.rise;
        st.crownDn = m.invDn + m.block + barrel.rise;
        st.blockedUp = m.invUp + m.block;
        const std::optional<float> area = culvertFlowArea(barrel, unitSystem, pipeArch);
        if (!area) {
            ui.message(QStringLiteral("Can not determine UNITS."), Icon::None);
            return false;
        }
        st.area = *area;
        st.rise = barrel.rise;
        if (unitSystem == 2) {
            st.rise *= 3.28f;
            st.culvQ *= 35.31f;
        }
        write.bindAll({double(st.crownUp), double(st.crownDn), culvertFlowType(st), m.rowid}).run();
    }
    return true;
}

// ---- Stage 4: lids ------------------------------------------------------------------------------

void lids(Database &db)
{
    Statement first = db.prepare(QStringLiteral(
        "SELECT rowid FROM [water elevation] WHERE [river]=? And [REACH]=? And [river station]=? ORDER BY rowid"));
    Statement write = db.prepare(QStringLiteral(
        "UPDATE [water elevation] SET [structure]='Lid',[High Chord]=?,[Low Chord]=? WHERE rowid=?"));
    for (const BankRow &b : readBanks(db, QStringLiteral("[Structure]='Lid'"))) {
        first.bindAll({b.river, b.reach, b.station});
        const bool found = first.step();
        const Value rowid = found ? first.value(0) : Value();
        first.reset();
        if (found)
            write.bindAll({b.highChord, b.lowChord, rowid}).run();
    }
}

// ---- Stage 5: multiple openings -----------------------------------------------------------------

void multipleOpenings(Database &db, const QStringList &stations)
{
    if (stations.isEmpty())
        return;
    NodeKeys keys;
    const auto culverts = readCulverts(db, keys);
    struct Row {
        qint64 rowid;
        QString structure;
        float length;
        bool changed = false;
    };
    std::vector<Row> rows;
    QHash<NodeKey, std::vector<int>> atNode; // positions in river, reach, station, structure order
    {
        Statement s = db.prepare(QStringLiteral(
            "SELECT rowid,[River],[Reach],[River station],[structure],[length chnl] FROM [water elevation] "
            "ORDER BY [River],[Reach],[River station],[structure]"));
        while (s.step()) {
            atNode[keys.key(s.text(1), s.text(2), s.number(3))].push_back(int(rows.size()));
            rows.push_back({s.value(0).toLongLong(), s.text(4), float(s.number(5))});
        }
    }
    const int n = int(rows.size());
    for (const QString &entry : stations) {
        const QStringList parts = entry.split(QLatin1Char('|'));
        if (parts.size() < 3)
            continue;
        const NodeKey node = keys.key(parts[0], parts[1], normalizeSingle(parseLenient(parts[2])));
        const auto positions = atNode.constFind(node);
        const auto culvert = culverts.constFind(node);
        if (positions == atNode.constEnd() || culvert == culverts.constEnd() || culvert->empty())
            continue;
        const float deckWidth = single(culvert->front().deckWidth);
        const float distUp = single(culvert->front().distUp);
        for (int p : *positions) {
            const QString &s = rows[size_t(p)].structure;
            if (!s.contains(QLatin1Char('B')) || !s.toUpper().contains(QLatin1String("DN")))
                continue;
            // The Dn face, the Up face above it, then the next section upstream.
            if (p + 1 >= n)
                continue;
            rows[size_t(p + 1)].length = deckWidth;
            rows[size_t(p + 1)].changed = true;
            if (p + 2 >= n)
                continue;
            const float d = rows[size_t(p + 2)].length - (deckWidth + distUp);
            rows[size_t(p + 2)].length = distUp;
            rows[size_t(p + 2)].changed = true;
            rows[size_t(p)].length = d;
            rows[size_t(p)].changed = true;
        }
    }
    Statement write = db.prepare(QStringLiteral("UPDATE [water elevation] SET [length chnl]=? WHERE rowid=?"));
    for (const Row &r : rows)
        if (r.changed)
            write.bindAll({double(r.length), r.rowid}).run();
}

// ---- Stage 6: cumulative distance ---------------------------------------------------------------

void cumulativeDistance(Database &db)
{
    struct Row {
        qint64 rowid;
        QString river;
        float length;
    };
    std::vector<Row> rows;
    {
        // Faces of one station in the order of their tags (Dn before Up), as the Working table has them.
        Statement s = db.prepare(QStringLiteral(
            "SELECT rowid,[River],[length chnl] FROM [water elevation] ORDER BY [River],[Reach],[River station],[Structure]"));
        while (s.step())
            rows.push_back({s.value(0).toLongLong(), s.text(1), float(s.number(2))});
    }
    Statement write = db.prepare(QStringLiteral("UPDATE [water elevation] SET [cum dist]=? WHERE rowid=?"));
    float total = 0.0f;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A new river starts again at 0; a new reach of the same river runs on.
        if (i == 0 || rows[i].river.compare(rows[i - 1].river, Qt::CaseInsensitive) != 0)
            total = 0.0f;
        else
            total += rows[i].length;
        write.bindAll({double(total), rows[i].rowid}).run();
    }
}

} // namespace

// ---- Culvert hydraulics ------------------------------------------------------------------------

float pipeArchArea(float riseInches, const std::vector<PipeArchRow> &rows)
{
    float area = kAreaUnknown;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PipeArchRow &row = rows[i];
        if (i == 0) {
            if (row.rise > riseInches)
                area = row.area;
            continue;
        }
        const PipeArchRow &prev = rows[i - 1];
        if (riseInches == prev.rise)
            return prev.area;
        if (riseInches == row.rise)
            return row.area;
        if (prev.rise < riseInches && riseInches < row.rise)
            area = prev.area + (row.area - prev.area) / (row.rise - prev.rise) * (riseInches - prev.rise);
    }
    if (area == kAreaUnknown && !rows.empty())
        area = rows.back().area;
    return area;
}

std::optional<float> culvertFlowArea(const CulvertBarrel &b, int unitSystem, const std::vector<PipeArchRow> &pipeArch)
{
    if (b.depthBlocked != 0.0f)
        return kAreaUnknown;
    constexpr float pi = 3.1416f;
    const float n = float(b.barrels);
    const QString shape = b.shape.trimmed();
    auto is = [&](const char *name) { return shape.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    float area = kAreaUnknown;
    if (is("Pipe Arch")) {
        if (unitSystem == 1)
            return pipeArchArea(b.rise * 12.0f, pipeArch);
        if (unitSystem == 2)
            return pipeArchArea(b.rise / 0.0254f, pipeArch);
        return std::nullopt;
    }
    if (is("Circular"))
        area = pi * b.rise * b.rise * n / 4.0f;
    else if (is("Box"))
        area = (b.chart == 16 || b.chart == 17) ? kAreaUnknown : b.span * b.rise * n;
    else if (is("Ellipse"))
        area = pi * b.span * b.rise * n / 4.0f;
    else if (is("Semi Circle"))
        area = pi * b.rise * b.rise * n / 2.0f;
    if (area != kAreaUnknown && unitSystem == 2)
        area *= 10.76391042f;
    return area;
}

QString culvertFlowType(const CulvertFlowState &s)
{
    static const QString weir = QStringLiteral("Weir Flow");
    static const QString pressure = QStringLiteral("Pressure Flow");
    static const QString low = QStringLiteral("Low Flow");
    if (s.qWeir == 0.0f && s.culvQ == 0.0f)
        return QString();
    if (s.qWeir != 0.0f)
        return weir;
    if (s.wsIn >= s.crownUp && s.wsOut >= s.crownDn)
        return pressure;
    if (s.area == kAreaUnknown)
        return (s.egEl - s.blockedUp) / s.rise >= 1.2f ? pressure : low;
    return s.culvQ / (s.area * std::sqrt(s.rise)) > 4.0f ? pressure : low;
}

// ---- The procedure -------------------------------------------------------------------------------

QString postProcessError()
{
    return QStringLiteral("ERROR: Post process data...") + kCrLf +
           QStringLiteral("Your River/Reach Name may be too long(more than 14 chrs).");
}

void postDataProcess(db::Database &db, Extraction &extraction, Ui &ui)
{
    extraction.clearError();
    try {
        // One transaction for the whole run: what a failed stage wrote before it failed stays.
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS [water elevation node] ON [water elevation] ([river],[reach],[river station])"));
        if (extraction.reportStructureCount > 0)
            structureChords(db);
        if (extraction.reportCulvertCount > 0 || extraction.reportInlineCount > 0) {
            ui.setCaption(QStringLiteral("PostDataProcess 2"));
            reachLengthsAroundStructures(db);
        }
        if (extraction.reportInlineCount > 0)
            inlineWeirWaterSurfaces(db);
        if (extraction.reportCulvertCount != 0) {
            ui.setCaption(QStringLiteral("PostDataProcess 3"));
            if (!culvertFlowTypes(db, extraction.unitSystem, ui))
                return;
            ui.setCaption(QStringLiteral("PostDataProcess 3 Downstream"));
        }
        if (extraction.reportLidCount != 0)
            lids(db);
        multipleOpenings(db, extraction.multipleOpeningStations);
        cumulativeDistance(db);
        tx.commit();
        ui.setCaption(QStringLiteral("PostDataProcess - finished..."));
    } catch (const db::DbError &e) {
        extraction.fail(postProcessError(), e.text());
    }
}

} // namespace tambril
