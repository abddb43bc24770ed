#include "profile/postProcess.h"

#include "base/numbers.h"
#include "base/text.h"
#include "model/modelRows.h"
#include "model/nodeKey.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace tambril {

namespace {

// ---- Values as the tables keep and compare them ---------------------------------------------------


// A text column in ORDER BY: nulls first.
int compareText(const QString &a, const QString &b)
{
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (a.constData() == b.constData() && a.size() == b.size()) // one text shared by many rows
        return 0;
    return compareNoCase(a, b);
}

// A number column in ORDER BY: nulls first.
int compareNumber(float a, float b)
{
    if (!isGiven(a) || !isGiven(b))
        return int(isGiven(a)) - int(isGiven(b));
    return a < b ? -1 : (b < a ? 1 : 0);
}

// [Structure] <> ' ': a structure face (a null is neither).
bool isStructureRow(const QString &structure)
{
    return !structure.isNull() && (structure.size() != 1 || structure.front() != QLatin1Char(' '));
}

// [Structure] = 'Lid'.
bool isLid(const QString &structure)
{
    return !structure.isNull() && compareNoCase(structure, u"Lid") == 0;
}

// [Structure] LIKE 'CULVERT*': ASCII letters without regard to case.
bool isCulvertRow(const QString &structure)
{
    return !structure.isNull() && namesCulvertFace(structure);
}

// ---- Where each row stands on the stream ------------------------------------------------------

// The node of every row of Bank, Culvert and Water Elevation, worked out once for all stages
// (a null river station counts as 0, as the tables' numbers do).
struct Nodes {
    NodeKeys keys;
    std::vector<NodeKey> banks, culverts, waterElevation;
    QHash<NodeKey, std::vector<int>> culvertsAt;       // Culvert rows of each node, in table order
    QHash<NodeKey, std::vector<int>> waterElevationAt; // Water Elevation rows of each node, in table order

    explicit Nodes(const ModelRows &rows)
    {
        banks.reserve(rows.banks.size());
        for (const BankRecord &b : rows.banks)
            banks.push_back(keys.key(b.river, b.reach, orZero(b.station)));
        culverts.reserve(rows.culverts.size());
        for (const CulvertRecord &c : rows.culverts) {
            culverts.push_back(keys.key(c.river, c.reach, orZero(c.station)));
            culvertsAt[culverts.back()].push_back(int(culverts.size()) - 1);
        }
        waterElevation.reserve(rows.waterElevation.size());
        for (const WaterElevationRecord &w : rows.waterElevation) {
            waterElevation.push_back(keys.key(w.river, w.reach, orZero(w.station)));
            waterElevationAt[waterElevation.back()].push_back(int(waterElevation.size()) - 1);
        }
    }
};

// The node's culvert row of the given face (structure compared without regard to case).
const CulvertRecord *culvertOfFace(const ModelRows &rows, const Nodes &nodes, const NodeKey &node, const QString &structure)
{
    const auto it = nodes.culvertsAt.constFind(node);
    if (it == nodes.culvertsAt.constEnd())
        return nullptr;
    for (int i : *it)
        if (rows.culverts[size_t(i)].structure.compare(structure, Qt::CaseInsensitive) == 0)
            return &rows.culverts[size_t(i)];
    return nullptr;
}

// Water Elevation's rows in the order of [SEQ], then [Structure] from Z to A (the Up face of a
// node before its Dn face); rows alike stay in table order.
std::vector<int> sequenceOrder(const std::vector<WaterElevationRecord> &rows)
{
    return tableOrder<int>(rows.size(), [&](int a, int b) {
        const WaterElevationRecord &x = rows[size_t(a)], &y = rows[size_t(b)];
        if (x.seq != y.seq)
            return !x.seq || (y.seq && *x.seq < *y.seq);
        return compareText(x.structure, y.structure) > 0;
    });
}

// Water Elevation's rows in the order of river, reach, river station and structure (the faces of
// a station Dn before Up, as the Working table has them); rows alike stay in table order.
std::vector<int> streamOrder(const std::vector<WaterElevationRecord> &rows)
{
    return tableOrder<int>(rows.size(), [&](int a, int b) {
        const WaterElevationRecord &x = rows[size_t(a)], &y = rows[size_t(b)];
        if (const int c = compareText(x.river, y.river))
            return c < 0;
        if (const int c = compareText(x.reach, y.reach))
            return c < 0;
        if (const int c = compareNumber(x.station, y.station))
            return c < 0;
        return compareText(x.structure, y.structure) < 0;
    });
}

// ---- Points of every face of a structure -------------------------------------------------------

struct GroundPoint {
    float station = 0, elevation = 0;
};

struct DeckPoint {
    float station = 0, hi = 0, lo = 0;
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
FacesByNode<GroundPoint> structureGround(const std::vector<GroundRecord> &ground, NodeKeys &keys)
{
    FacesByNode<GroundPoint> out;
    for (const GroundRecord &g : ground)
        if (isStructureRow(g.structure))
            pointsFor(out, keys.key(g.river, g.reach, orZero(g.station)), g.structure)
                .push_back({orZero(g.pointStation), orZero(g.elevation)});
    for (auto &faces : out)
        for (Face<GroundPoint> &f : faces)
            std::stable_sort(f.points.begin(), f.points.end(),
                             [](const GroundPoint &a, const GroundPoint &b) { return a.station < b.station; });
    return out;
}

// Deck, roadway and weir points of every face, in table order.
FacesByNode<DeckPoint> decks(const std::vector<RoadRecord> &roads, NodeKeys &keys)
{
    FacesByNode<DeckPoint> out;
    for (const RoadRecord &r : roads)
        pointsFor(out, keys.key(r.river, r.reach, orZero(r.station)), r.structure)
            .push_back({orZero(r.pointStation), orZero(r.hi), orZero(r.lo)});
    return out;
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

void structureChords(ModelRows &rows, Nodes &nodes)
{
    const auto ground = structureGround(rows.ground, nodes.keys);
    const auto deckPoints = decks(rows.roads, nodes.keys);

    // 1a: the station across each structure section at which its chords are measured.
    for (size_t i = 0; i < rows.banks.size(); ++i) {
        BankRecord &b = rows.banks[i];
        if (!isStructureRow(b.structure) || isLid(b.structure))
            continue;
        const NodeKey node = nodes.banks[i];
        enum { Bridge, Culvert, Inline, Other } kind = Other;
        if (b.structure.startsWith(QLatin1Char('B')))
            kind = Bridge;
        else if (b.structure.startsWith(QLatin1Char('C')))
            kind = Culvert;
        else if (b.structure.trimmed().startsWith(QLatin1String("INLI")))
            kind = Inline;
        if (kind == Other)
            continue;

        // A section whose centre cannot be found (no ground between the banks, no culvert row)
        // takes nothing rather than borrowing another structure's centre.
        std::optional<ChannelCentre> centre;
        if (kind == Bridge || kind == Inline) {
            const QString face = kind == Bridge ? b.structure : QStringLiteral("INLINE");
            if (const auto *g = pointsOf(ground, node, face))
                centre = channelCentreOfGround(*g, orZero(b.left), orZero(b.right));
        } else if (const CulvertRecord *c = culvertOfFace(rows, nodes, node, b.structure)) {
            centre = ChannelCentre{orZero(c->centreLine), 999999.0f};
        }
        if (!centre)
            continue;

        const auto *deck = pointsOf(deckPoints, node, b.structure);
        if (!deck)
            continue;
        const float wanted = kind == Culvert ? orZero(b.centre) : centre->station;
        float prevSta = -9999.0f, prevHi = 0.0f, prevLo = -9999.0f, lastLo = 0.0f;
        int at = 0;
        for (const DeckPoint &p : *deck) {
            ++at;
            const float sta = p.station, hi = p.hi;
            float lo = prevLo;
            if (kind != Inline) {
                lo = p.lo;
                if (lo != 0.0f)
                    lastLo = lo;
            }
            if (at > 1 && prevSta <= wanted && wanted <= sta) {
                b.newCentreLine = given(centre->station);
                b.highChord = given(lineInterpolate(prevSta, sta, prevHi, hi, wanted));
                if (kind == Bridge) {
                    float low;
                    if (lo >= centre->lowestGround)
                        low = lineInterpolate(prevSta, sta, prevLo, lo, wanted);
                    else
                        low = prevLo != 0.0f ? prevLo : lastLo;
                    b.lowChord = given(low);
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
    QHash<NodeKey, std::vector<int>> structureBanks; // structure rows of each node, in table order
    for (size_t i = 0; i < rows.banks.size(); ++i) {
        BankRecord &b = rows.banks[i];
        if (!isStructureRow(b.structure))
            continue;
        structureBanks[nodes.banks[i]].push_back(int(i));
        const CulvertRecord *c = culvertOfFace(rows, nodes, nodes.banks[i], b.structure);
        if (c && isGiven(c->rise) && isGiven(c->streamElevation))
            b.lowChord = given(*c->streamElevation + *c->rise);
    }

    // 1c: chords and culvert data onto the structure faces of Water Elevation (only structure
    // rows of Bank can share a face's tag).
    for (size_t i = 0; i < rows.waterElevation.size(); ++i) {
        WaterElevationRecord &f = rows.waterElevation[i];
        if (!isStructureRow(f.structure))
            continue;
        const NodeKey node = nodes.waterElevation[i];
        const auto bank = structureBanks.constFind(node);
        if (bank != structureBanks.constEnd())
            for (int at : *bank) {
                const BankRecord &b = rows.banks[size_t(at)];
                if (b.structure.compare(f.structure, Qt::CaseInsensitive) == 0) {
                    f.lowChord = b.lowChord;
                    f.highChord = b.highChord;
                    break;
                }
            }
        const CulvertRecord *c = culvertOfFace(rows, nodes, node, f.structure);
        if (!c)
            continue;
        f.distUp = c->distUp;
        f.deckWidth = c->deckWidth;
        f.culvUpDist = c->culvUpDist;
        f.rise = c->rise;
        f.span = c->span;
        f.culvLength = c->culvUpLength;
        // The invert is the stream bed raised by what blocks the barrel.
        Single invert;
        if (isGiven(c->streamElevation))
            invert = !isGiven(c->depthBlock) ? c->streamElevation : given(*c->streamElevation + *c->depthBlock);
        if (f.structure.endsWith(QLatin1String("Up")))
            f.culvInvElUp = invert;
        else if (f.structure.endsWith(QLatin1String("Dn")))
            f.culvInvElDn = invert;
    }
}

// ---- Stage 2: reach lengths around culverts and inline structures --------------------------------

// Walks the rows in [SEQ] order (`order`), where a structure's faces follow the section upstream
// of them.
void reachLengthsAroundStructures(std::vector<WaterElevationRecord> &we, const std::vector<int> &order)
{
    const int n = int(order.size());
    const auto row = [&](int i) -> WaterElevationRecord & { return we[size_t(order[size_t(i)])]; };
    float plainLen = 0.0f;
    for (int i = 0; i < n; ++i) {
        const WaterElevationRecord &r = row(i);
        const QString kind = r.structure.left(4).toUpper();
        if (kind == QLatin1String("CULV")) {
            // The upstream section now reaches only to the culvert; the culvert's length goes to
            // its upstream face and the rest of the old reach to its downstream face.
            if (i > 0)
                row(i - 1).lengthChnl = orZero(r.culvUpDist);
            for (int at = i; at <= i + 1 && at < n; ++at) {
                WaterElevationRecord &face = row(at);
                if (face.structure.contains(QLatin1String("Up"))) {
                    face.lengthChnl = face.culvLength;
                    face.minChEl = face.culvInvElUp;
                } else if (face.structure.contains(QLatin1String("Dn"))) {
                    face.lengthChnl = given(plainLen - (orZero(face.culvUpDist) + orZero(face.culvLength)));
                    face.minChEl = face.culvInvElDn;
                }
            }
            i = std::min(i + 1, n - 1);
        } else if (kind == QLatin1String("INLI")) {
            Single b0;
            if (i > 0) {
                row(i - 1).lengthChnl = r.distUp;
                b0 = row(i - 1).minChEl;
            }
            if (r.structure.trimmed().endsWith(QLatin1String("UP"), Qt::CaseInsensitive)) {
                row(i).lengthChnl = r.deckWidth;
                row(i).minChEl = b0;
            }
            if (i + 1 < n) {
                WaterElevationRecord &r1 = row(i + 1);
                r1.lengthChnl = given(plainLen - (orZero(r1.deckWidth) + orZero(r1.distUp)));
                if (i + 2 < n)
                    r1.minChEl = row(i + 2).minChEl;
                ++i;
            }
        } else if (r.structure.trimmed().isEmpty()) {
            plainLen = orZero(r.lengthChnl);
        }
    }
}

// ---- Inline weir faces: their water surfaces -----------------------------------------------------

// The report's table prints "Inline Weir" where an inline structure's water surface would be, so
// its faces arrive with 0 in every profile, and the profiles would drop to elevation 0 at every
// weir. A face without a water surface takes that of the cross section on its side of the weir:
// the upstream face the section before it, the downstream face the section after it (in [SEQ]
// order, `order`).
void inlineWeirWaterSurfaces(std::vector<WaterElevationRecord> &we, const std::vector<int> &order)
{
    const int n = int(order.size());
    std::vector<QString> structure(order.size()); // trimmed
    for (int i = 0; i < n; ++i)
        structure[size_t(i)] = we[size_t(order[size_t(i)])].structure.trimmed();
    const auto section = [&](int from, int step) -> const WaterElevationRecord * {
        for (int i = from; i >= 0 && i < n; i += step)
            if (structure[size_t(i)].isEmpty())
                return &we[size_t(order[size_t(i)])];
        return nullptr;
    };
    for (int i = 0; i < n; ++i) {
        if (!structure[size_t(i)].startsWith(QLatin1String("INLI"), Qt::CaseInsensitive))
            continue;
        WaterElevationRecord &face = we[size_t(order[size_t(i)])];
        const bool upstream = structure[size_t(i)].endsWith(QLatin1String("UP"), Qt::CaseInsensitive);
        const WaterElevationRecord *from = upstream ? section(i - 1, -1) : section(i + 1, +1);
        if (!from)
            continue;
        for (size_t k = 0; k < face.prof.size() && k < from->prof.size(); ++k)
            if (!isGiven(face.prof[k]) || *face.prof[k] == 0.0f)
                face.prof[k] = from->prof[k];
    }
}

// ---- Stage 3: culvert crowns and flow type ------------------------------------------------------

// False when a pipe arch was met in a project of unknown units.
bool culvertFlowTypes(ModelRows &rows, Nodes &nodes, const std::vector<PipeArchRow> &pipeArch, int unitSystem, Ui &ui)
{
    for (MasterRecord &m : rows.master) {
        if (!isCulvertRow(m.structure))
            continue;
        // The node's culvert whose face tag begins with this row's structure.
        const CulvertRecord *c = nullptr;
        const auto node = nodes.culvertsAt.constFind(nodes.keys.key(m.river, m.reach, orZero(m.station)));
        if (node != nodes.culvertsAt.constEnd())
            for (int at : *node)
                if (rows.culverts[size_t(at)].structure.startsWith(m.structure, Qt::CaseInsensitive)) {
                    c = &rows.culverts[size_t(at)];
                    break;
                }
        if (!c)
            continue;
        CulvertBarrel barrel;
        barrel.shape = c->shape.value_or(QString());
        barrel.rise = orZero(c->rise);
        barrel.span = orZero(c->span);
        barrel.barrels = m.barrels;
        barrel.chart = m.culvertChart;
        barrel.depthBlocked = orZero(m.depthBlock);

        const auto value = [&](MasterValue v) { return orZero(m.values[size_t(v)]); };
        const float invUp = value(CulvInvElUp), invDn = value(CulvInvElDn), block = barrel.depthBlocked;
        CulvertFlowState st;
        st.qWeir = value(QWeir);
        st.culvQ = value(CulvQ);
        st.egEl = value(EgEl);
        st.wsIn = value(CulvWsIn);
        st.wsOut = value(CulvWsOut);
        st.crownUp = invUp + block + barrel.rise;
        st.crownDn = invDn + block + barrel.rise;
        st.blockedUp = invUp + block;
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
        m.values[CulvInvElUp] = st.crownUp;
        m.values[CulvInvElDn] = st.crownDn;
        m.culvertFlowType = culvertFlowType(st);
    }
    return true;
}

// ---- Stage 4: lids ------------------------------------------------------------------------------

// A lid's chords go to the first row of its section (by river, reach and river station as the
// tables compare them), which becomes the lid's row.
void lids(ModelRows &rows, const Nodes &nodes)
{
    for (size_t i = 0; i < rows.banks.size(); ++i) {
        const BankRecord &b = rows.banks[i];
        if (!isLid(b.structure))
            continue;
        const auto at = nodes.waterElevationAt.constFind(nodes.banks[i]);
        if (at == nodes.waterElevationAt.constEnd())
            continue;
        const float station = orZero(b.station);
        for (int w : *at) {
            WaterElevationRecord &r = rows.waterElevation[size_t(w)];
            if (r.river.isNull() || r.reach.isNull() || !isGiven(r.station) || r.station != station || compareNoCase(r.river, b.river) != 0 ||
                compareNoCase(r.reach, b.reach) != 0)
                continue;
            r.structure = QStringLiteral("Lid");
            r.highChord = b.highChord;
            r.lowChord = b.lowChord;
            break;
        }
    }
}

// ---- Stage 5: multiple openings -----------------------------------------------------------------

// Walks the rows in stream order (`order`): a multiple opening's bridge faces, Dn then Up, then
// the next section upstream.
void multipleOpenings(ModelRows &rows, Nodes &nodes, const std::vector<int> &order, const QStringList &stations)
{
    if (stations.isEmpty())
        return;
    std::vector<WaterElevationRecord> &we = rows.waterElevation;
    const int n = int(order.size());
    std::vector<int> positionOf(we.size());
    for (int p = 0; p < n; ++p)
        positionOf[size_t(order[size_t(p)])] = p;
    const auto length = [&](int p) -> Single & { return we[size_t(order[size_t(p)])].lengthChnl; };
    for (const QString &entry : stations) {
        const QStringList parts = entry.split(QLatin1Char('|'));
        if (parts.size() < 3)
            continue;
        const NodeKey node = nodes.keys.key(parts[0], parts[1], normalizeSingle(parseLenient(parts[2])));
        const auto at = nodes.waterElevationAt.constFind(node);
        const auto culvert = nodes.culvertsAt.constFind(node);
        if (at == nodes.waterElevationAt.constEnd() || culvert == nodes.culvertsAt.constEnd() || culvert->empty())
            continue;
        const CulvertRecord &c = rows.culverts[size_t(culvert->front())];
        const float deckWidth = orZero(c.deckWidth);
        const float distUp = orZero(c.distUp);
        std::vector<int> positions;
        for (int w : *at)
            positions.push_back(positionOf[size_t(w)]);
        std::sort(positions.begin(), positions.end());
        for (int p : positions) {
            const QString &s = we[size_t(order[size_t(p)])].structure;
            if (!s.contains(QLatin1Char('B')) || !s.toUpper().contains(QLatin1String("DN")))
                continue;
            // The Dn face, the Up face above it, then the next section upstream.
            if (p + 1 >= n)
                continue;
            length(p + 1) = deckWidth;
            if (p + 2 >= n)
                continue;
            const float d = orZero(length(p + 2)) - (deckWidth + distUp);
            length(p + 2) = distUp;
            length(p) = given(d);
        }
    }
}

// ---- Stage 6: cumulative distance ---------------------------------------------------------------

// In stream order (`order`): a new river starts again at 0; a new reach of the same river runs on.
void cumulativeDistance(std::vector<WaterElevationRecord> &we, const std::vector<int> &order)
{
    float total = 0.0f;
    for (size_t p = 0; p < order.size(); ++p) {
        WaterElevationRecord &r = we[size_t(order[p])];
        if (p == 0 || r.river.compare(we[size_t(order[p - 1])].river, Qt::CaseInsensitive) != 0)
            total = 0.0f;
        else
            total += orZero(r.lengthChnl);
        r.cumDist = given(total);
    }
}

} // namespace

std::vector<PipeArchRow> readPipeArch(db::Database &db)
{
    std::vector<PipeArchRow> rows;
    db::Statement s = db.prepare(QStringLiteral("SELECT [rise],[area] FROM [pipearch] ORDER BY rowid"));
    while (s.step())
        rows.push_back({float(s.number(0)), float(s.number(1))});
    return rows;
}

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

void postProcess(ModelRows &rows, const std::vector<PipeArchRow> &pipeArch, Extraction &extraction, Ui &ui)
{
    Nodes nodes(rows);
    if (extraction.reportStructureCount > 0)
        structureChords(rows, nodes);
    const bool reachLengths = extraction.reportCulvertCount > 0 || extraction.reportInlineCount > 0;
    if (reachLengths || extraction.reportInlineCount > 0) {
        // Neither stage moves a row in this order.
        const std::vector<int> order = sequenceOrder(rows.waterElevation);
        if (reachLengths) {
            ui.setCaption(QStringLiteral("PostDataProcess 2"));
            reachLengthsAroundStructures(rows.waterElevation, order);
        }
        if (extraction.reportInlineCount > 0)
            inlineWeirWaterSurfaces(rows.waterElevation, order);
    }
    if (extraction.reportCulvertCount != 0) {
        ui.setCaption(QStringLiteral("PostDataProcess 3"));
        if (!culvertFlowTypes(rows, nodes, pipeArch, extraction.unitSystem, ui))
            return;
        ui.setCaption(QStringLiteral("PostDataProcess 3 Downstream"));
    }
    if (extraction.reportLidCount != 0)
        lids(rows, nodes);
    // After the lids, which rename the rows they take; neither stage moves a row in this order.
    const std::vector<int> order = streamOrder(rows.waterElevation);
    multipleOpenings(rows, nodes, order, extraction.multipleOpeningStations);
    cumulativeDistance(rows.waterElevation, order);
    ui.setCaption(QStringLiteral("PostDataProcess - finished..."));
}

QString postProcessError()
{
    return QStringLiteral("ERROR: Post process data...") + kCrLf +
           QStringLiteral("Your River/Reach Name may be too long(more than 14 chrs).");
}

void postDataProcess(db::Database &db, Extraction &extraction, Ui &ui)
{
    extraction.clearError();
    try {
        // One transaction for the whole run: what the stages did before a stop is written.
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        // Only the rows the stages that run look at: of Ground and Bank the structure sections'
        // (a lid's among them), of Master the culvert rows.
        const bool structures = extraction.reportStructureCount > 0;
        const bool culverts = extraction.reportCulvertCount != 0;
        const QString structureRows = QStringLiteral("[structure] <> ' '");
        ModelRows rows;
        readModelRows(db, rows, {ModelTable::WaterElevation});
        if (structures || extraction.reportLidCount != 0)
            readModelRowsWhere(db, rows, ModelTable::Bank, structureRows);
        if (structures) {
            readModelRowsWhere(db, rows, ModelTable::Ground, structureRows);
            readModelRows(db, rows, {ModelTable::Road});
        }
        if (structures || culverts || !extraction.multipleOpeningStations.isEmpty())
            readModelRows(db, rows, {ModelTable::Culvert});
        if (culverts)
            readModelRowsWhere(db, rows, ModelTable::Master, QStringLiteral("[structure] LIKE 'CULVERT*'"));
        const std::vector<PipeArchRow> pipeArch = culverts ? readPipeArch(db) : std::vector<PipeArchRow>();
        postProcess(rows, pipeArch, extraction, ui);
        // The rows go back by rowid; the index on their nodes, for the stages after this one, is
        // made after them rather than kept up as each row is written.
        updateModelRows(db, rows, {ModelTable::Bank, ModelTable::Master, ModelTable::WaterElevation});
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS [water elevation node] ON [water elevation] ([river],[reach],[river station])"));
        tx.commit();
    } catch (const db::DbError &e) {
        extraction.fail(postProcessError(), e.text());
    }
}

} // namespace tambril
