#include "profile/profileChecks.h"

#include "base/numbers.h"
#include "model/nodeKey.h"
#include "profile/workingTable.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <map>

namespace tambril {

namespace {

// Two decimals as the report prints them; half a hundredth is rounding, more is a fault.
constexpr double kRounding = 0.005;
// The cumulative distance may drift by this much per row of the stream.
constexpr double kDriftPerRow = 0.01;

// A stored number as the tables give it back: the single-precision value in its stored form;
// what the tables hold as null is 0 or nothing.
double stored(float v)
{
    return normalizeSingle(double(orZero(v)));
}
double stored(const Single &v)
{
    return normalizeSingle(double(orZero(v)));
}
std::optional<double> storedValue(const Single &v)
{
    return isGiven(v) ? std::optional<double>(normalizeSingle(double(*v))) : std::nullopt;
}

// A Working row as the checks read it.
struct Row {
    QString river, reach;
    double station = 0;
    QString structure;
    double lengthChnl = 0, cumDist = 0;
    std::optional<double> minChEl, lowChord, highChord;
    std::vector<Single> ws; // as they are; their stored form is worked out where it decides
};

// A structure tag at a node, compared without regard to case.
struct NodeTag {
    NodeKey node;
    QString tag; // trimmed, in capitals
    bool operator==(const NodeTag &o) const { return node == o.node && tag == o.tag; }
};

size_t qHash(const NodeTag &k, size_t seed = 0)
{
    return qHashMulti(seed, k.node, k.tag);
}

QString tagOf(const QString &structure)
{
    return structure.trimmed().toUpper();
}

enum class Kind { None, Bridge, Culvert, Inline };
enum class FaceSide { None, Up, Dn };

struct Face {
    Kind kind = Kind::None;
    FaceSide side = FaceSide::None;
};

// Only the tags the extraction gives a face: BRIDGE-Up, CULVERT-Dn, INLINE-Up ...
Face faceOf(const QString &structure)
{
    const QString s = structure.trimmed().toUpper();
    Face f;
    if (s.endsWith(QLatin1String("-UP")))
        f.side = FaceSide::Up;
    else if (s.endsWith(QLatin1String("-DN")))
        f.side = FaceSide::Dn;
    else
        return {};
    const QString kind = s.left(s.size() - 3);
    if (kind == QLatin1String("BRIDGE"))
        f.kind = Kind::Bridge;
    else if (kind == QLatin1String("CULVERT"))
        f.kind = Kind::Culvert;
    else if (kind == QLatin1String("INLINE"))
        f.kind = Kind::Inline;
    else
        return {};
    return f;
}

const char *kindWord(Kind k)
{
    switch (k) {
    case Kind::Bridge:
        return "bridge";
    case Kind::Culvert:
        return "culvert";
    case Kind::Inline:
        return "inline weir";
    case Kind::None:
        break;
    }
    return "structure";
}

bool missingOrZero(const std::optional<double> &v)
{
    return !v || *v == 0.0;
}

QString number(double v)
{
    return singleText(float(v));
}

QString place(const QString &river, const QString &reach, double station)
{
    return QStringLiteral("River %1, reach %2, station %3").arg(river, reach, number(station));
}

std::vector<Row> rowsOf(const std::vector<WorkingRecord> &working)
{
    std::vector<Row> rows(working.size());
    for (size_t i = 0; i < working.size(); ++i) {
        const WorkingRecord &w = working[i];
        Row &r = rows[i];
        r.river = w.river;
        r.reach = w.reach;
        r.station = stored(w.station);
        r.structure = w.structure;
        r.lengthChnl = stored(w.lengthChnl);
        r.cumDist = stored(w.cumDist);
        r.minChEl = storedValue(w.minChEl);
        r.lowChord = storedValue(w.lowChord);
        r.highChord = storedValue(w.highChord);
        r.ws = w.prof;
    }
    return rows;
}

class Checker {
public:
    Checker(const std::vector<WorkingRecord> &working, const ModelRows &model) : model_(model), rows_(rowsOf(working)) {}
    std::vector<ProfileFinding> run();

private:
    void add(ProfileFinding::Check check, const Row &r, const QString &what)
    {
        findings_.push_back({check, r.river, r.reach, r.station, place(r.river, r.reach, r.station) + QStringLiteral(": ") + what});
    }
    void faces();
    void chords();
    void belowBottom();
    void tooDeep();
    void cumulativeDistance();

    NodeKey nodeOf(const QString &river, const QString &reach, float station)
    {
        return keys_.key(river, reach, orZero(station));
    }

    const ModelRows &model_;
    NodeKeys keys_;
    std::vector<Row> rows_;
    std::vector<ProfileFinding> findings_;
};

// Both faces of every structure: in the profile table, and read from the report's geometry (its
// bank stations, and for a culvert its barrel).
void Checker::faces()
{
    QSet<NodeTag> banks, culverts;
    for (const BankRecord &b : model_.banks)
        if (b.structure != QLatin1String(" "))
            banks.insert({nodeOf(b.river, b.reach, b.station), tagOf(b.structure)});
    for (const CulvertRecord &c : model_.culverts)
        if (isGiven(c.rise))
            culverts.insert({nodeOf(c.river, c.reach, c.station), tagOf(c.structure)});
    struct Seen {
        const Row *first = nullptr;
        Kind kind = Kind::None;
        bool up = false, dn = false;
    };
    std::map<std::pair<int, float>, Seen> structures; // in the order of the stream
    std::vector<std::pair<int, float>> order;
    for (const Row &r : rows_) {
        const Face f = faceOf(r.structure);
        if (f.kind == Kind::None)
            continue;
        const NodeKey node = keys_.key(r.river, r.reach, r.station);
        const auto id = std::make_pair(node.reach, node.station);
        Seen &s = structures[id];
        if (!s.first) {
            s.first = &r;
            s.kind = f.kind;
            order.push_back(id);
        }
        (f.side == FaceSide::Up ? s.up : s.dn) = true;
        const QString side = f.side == FaceSide::Up ? QStringLiteral("upstream") : QStringLiteral("downstream");
        const NodeTag tag{node, tagOf(r.structure)};
        if (!banks.contains(tag) || (f.kind == Kind::Culvert && !culverts.contains(tag)))
            add(ProfileFinding::Faces, r,
                QStringLiteral("the %1 face of the %2 (%3) was not read from the report's geometry.")
                    .arg(side, QLatin1String(kindWord(f.kind)), r.structure.trimmed()));
    }
    for (const auto &id : order) {
        const Seen &s = structures[id];
        if (!s.up || !s.dn)
            add(ProfileFinding::Faces, *s.first,
                QStringLiteral("the %1 has no %2 face in the profile table.")
                    .arg(QLatin1String(kindWord(s.kind)), s.up ? QStringLiteral("downstream") : QStringLiteral("upstream")));
    }
    // A structure of the report's geometry on the stream drawn of which the profile table has no
    // face at all: the report's table named it otherwise (its row stands as a cross section, or is
    // not there).
    QSet<int> reaches;
    for (const Row &r : rows_)
        reaches.insert(keys_.reachId(r.river, r.reach));
    QSet<std::pair<int, float>> said;
    for (const BankRecord &b : model_.banks) {
        const Face f = faceOf(b.structure);
        if (f.kind == Kind::None)
            continue;
        const NodeKey node = nodeOf(b.river, b.reach, b.station);
        const auto id = std::make_pair(node.reach, node.station);
        if (!reaches.contains(node.reach) || structures.count(id) || said.contains(id))
            continue;
        said.insert(id);
        const double station = stored(b.station);
        findings_.push_back({ProfileFinding::Faces, b.river, b.reach, station,
                             place(b.river, b.reach, station) +
                                 QStringLiteral(": the report's geometry has a %1 here, but the profile table has no "
                                                "face of it; its row of the report's table was read otherwise.")
                                     .arg(QLatin1String(kindWord(f.kind)))});
    }
}

// Chords where the report gives a deck (and for a culvert its barrel); culvert inverts where the
// report gives them, with the barrel's top above its invert.
void Checker::chords()
{
    struct Deck {
        bool high = false, low = false;
    };
    QHash<NodeTag, Deck> decks;
    for (const RoadRecord &road : model_.roads) {
        Deck &d = decks[{nodeOf(road.river, road.reach, road.station), tagOf(road.structure)}];
        d.high = d.high || stored(road.hi) != 0.0;
        d.low = d.low || stored(road.lo) != 0.0;
    }
    QSet<NodeKey> barrels; // nodes whose culvert has a rise
    for (const CulvertRecord &c : model_.culverts)
        if (isGiven(c.rise) && *c.rise != 0)
            barrels.insert(nodeOf(c.river, c.reach, c.station));
    // The inverts the report's table gives each culvert face.
    QHash<NodeKey, std::pair<double, double>> inverts;
    for (const WaterElevationRecord &w : model_.waterElevation)
        if (namesCulvertFace(w.structure)) {
            auto &inv = inverts[nodeOf(w.river, w.reach, w.station)];
            inv.first = inv.first != 0 ? inv.first : stored(w.culvInvElUp);
            inv.second = inv.second != 0 ? inv.second : stored(w.culvInvElDn);
        }
    for (const Row &r : rows_) {
        const Face f = faceOf(r.structure);
        if (f.kind == Kind::None)
            continue;
        const NodeKey node = keys_.key(r.river, r.reach, r.station);
        const Deck deck = decks.value({node, tagOf(r.structure)});
        const QString tag = r.structure.trimmed();
        if (deck.high && missingOrZero(r.highChord))
            add(ProfileFinding::Chords, r,
                QStringLiteral("%1 has no high chord although the report gives its deck.").arg(tag));
        const bool lowGiven = f.kind == Kind::Bridge ? deck.low : f.kind == Kind::Culvert && barrels.contains(node);
        if (lowGiven && missingOrZero(r.lowChord))
            add(ProfileFinding::Chords, r,
                QStringLiteral("%1 has no low chord although the report gives its %2.")
                    .arg(tag, f.kind == Kind::Bridge ? QStringLiteral("deck") : QStringLiteral("culvert")));
        if (f.kind != Kind::Culvert)
            continue;
        const auto inv = inverts.value(node);
        const double given = f.side == FaceSide::Up ? inv.first : inv.second;
        if (given != 0 && missingOrZero(r.minChEl))
            add(ProfileFinding::Chords, r,
                QStringLiteral("%1 has no invert although the report gives %2.").arg(tag, number(given)));
        else if (!missingOrZero(r.lowChord) && r.minChEl && *r.lowChord <= *r.minChEl)
            add(ProfileFinding::Chords, r,
                QStringLiteral("%1: the top of the barrel (%2) is not above its invert (%3).")
                    .arg(tag, number(*r.lowChord), number(*r.minChEl)));
    }
}

// The distance of a single-precision value to the next one: what storing it may change.
double ulp(double v)
{
    const float f = float(std::fabs(v));
    return double(std::nextafter(f, INFINITY) - f);
}

void Checker::belowBottom()
{
    for (const Row &r : rows_) {
        if (!r.minChEl)
            continue;
        const double bottom = *r.minChEl;
        const double lowest = bottom - kRounding;
        QStringList below;
        for (size_t k = 0; k < r.ws.size(); ++k) {
            if (!isGiven(r.ws[k]))
                continue;
            // The stored form lies within half a single-precision step of the value: it is worked
            // out only where that could decide.
            const double ws = double(*r.ws[k]);
            const bool lower = std::fabs(ws - lowest) > ulp(ws) ? ws < lowest : normalizeSingle(ws) < lowest;
            if (lower)
                below << QStringLiteral("Prof %1 (%2)").arg(k + 1).arg(number(ws));
        }
        if (!below.isEmpty())
            add(ProfileFinding::BelowBottom, r,
                QStringLiteral("%1the water surface of %2 lies below the channel bottom %3.")
                    .arg(isCrossSectionRow(r.structure) ? QString() : r.structure.trimmed() + QStringLiteral(": "),
                         below.join(QStringLiteral(", ")), number(bottom)));
    }
}

// A water surface far above its channel bottom is a value no model computes (99999, 1E+38): said
// with the depth, and drawn as the report gives it.
void Checker::tooDeep()
{
    for (const Row &r : rows_) {
        if (!r.minChEl)
            continue;
        const double bottom = *r.minChEl;
        QStringList deep;
        for (size_t k = 0; k < r.ws.size(); ++k)
            if (isGiven(r.ws[k]) && double(*r.ws[k]) - bottom > kMostDepth)
                deep << QStringLiteral("Prof %1 (%2)").arg(k + 1).arg(number(double(*r.ws[k])));
        if (!deep.isEmpty())
            add(ProfileFinding::TooDeep, r,
                QStringLiteral("%1the water surface of %2 lies more than %3 above the channel bottom %4, deeper than "
                               "any stream runs.")
                    .arg(isCrossSectionRow(r.structure) ? QString() : r.structure.trimmed() + QStringLiteral(": "),
                         deep.join(QStringLiteral(", ")), number(kMostDepth), number(bottom)));
    }
}

// The report's Length Chnl of every row of the profile table, added up in the order of the
// stream as the cumulative distance adds up its own: every row stands its own length above the row
// before it, and the first row's own length, which reaches below the stream drawn, is not counted.
// Across a junction, where the report gives the first section of a reach no length, the profile
// table's own length for the crossing (the junction's) is taken. A lateral structure's row is no
// row of the report: it marks a place and is left out. HEC-RAS gives the distance between two cross
// sections around a structure in one of two ways: the upstream section holds only its distance to
// the structure ("Distance from Upstream XS") and the faces the rest, as around a bridge; or the
// upstream section holds the whole distance, as around a culvert, and lengths given to the faces lie
// within it. Structure faces stand where the culvert and weir lengths put them, so the sums are
// compared at the cross sections: between two of them the difference may change by at most 0.01 ft
// per row, and by what single precision cannot hold.
void Checker::cumulativeDistance()
{
    QHash<NodeTag, double> reported; // Length Chnl by node and structure
    QSet<NodeKey> reportedNodes;
    for (const MasterRecord &m : model_.master)
        if (m.profno == 1) {
            const NodeKey node = nodeOf(m.river, m.reach, m.station);
            reported.insert({node, tagOf(m.structure)}, stored(m.values[LengthChnl]));
            reportedNodes.insert(node);
        }
    QHash<NodeKey, double> distanceUp; // from the upstream section to the structure
    for (const CulvertRecord &c : model_.culverts)
        if (isGiven(c.distUp))
            distanceUp.insert(nodeOf(c.river, c.reach, c.station), stored(c.distUp));
    double expected = 0;
    double faceLengths = 0;            // the report's lengths of the faces since the last section
    double faceDistUp = std::nan(""); // the distance up of their structure
    bool haveLast = false;
    double lastError = 0, lastCum = 0, lastExpected = 0;
    int rowsSince = 0;
    const Row *previous = nullptr;
    for (size_t k = 0; k < rows_.size(); ++k) {
        const Row &r = rows_[k];
        if (isLateralStructureRow(r.structure))
            continue;
        const bool crossing = previous && (previous->river.compare(r.river, Qt::CaseInsensitive) != 0 ||
                                           previous->reach.compare(r.reach, Qt::CaseInsensitive) != 0);
        // A row repeating the one before it (the same node and structure) stands where that one stands.
        const bool repeated = previous && !crossing && previous->station == r.station && previous->structure == r.structure;
        const bool first = !previous;
        previous = &r;
        const bool section = isCrossSectionRow(r.structure);
        if (!repeated) {
            const NodeKey key = keys_.key(r.river, r.reach, r.station);
            double length = 0;
            if (reportedNodes.contains(key)) {
                const auto own = reported.constFind({key, tagOf(r.structure)});
                length = own != reported.constEnd() ? *own : section ? reported.value({key, QString()}) : 0.0;
            }
            if (crossing && length == 0)
                length = r.lengthChnl;
            if (first)
                length = 0;
            if (section && faceLengths != 0 && !std::isnan(faceDistUp) && std::fabs(length - faceDistUp) > 2 * kRounding)
                expected -= faceLengths; // the section's own length spans the structure
            if (section) {
                faceLengths = 0;
                faceDistUp = std::nan("");
            } else {
                faceLengths += length;
                if (distanceUp.contains(key))
                    faceDistUp = distanceUp.value(key);
            }
            expected += length;
        }
        ++rowsSince;
        if (!section)
            continue;
        const double sum = expected;
        const double error = r.cumDist - sum;
        if (haveLast) {
            const double allowed = kDriftPerRow * rowsSince + ulp(r.cumDist) + ulp(lastCum) + ulp(sum) + ulp(lastExpected);
            if (std::fabs(error - lastError) > allowed)
                add(ProfileFinding::CumulativeDistance, r,
                    QStringLiteral("the cumulative distance is %1 ft, but the report's reach lengths (Length Chnl) "
                                   "add up to %2 ft; %3 ft of the difference arise since the cross section before, "
                                   "%4 ft downstream.")
                        .arg(number(r.cumDist), number(sum), number(error - lastError), number(r.cumDist - lastCum)));
        }
        haveLast = true;
        lastError = error;
        lastCum = r.cumDist;
        lastExpected = sum;
        rowsSince = 0;
    }
}

std::vector<ProfileFinding> Checker::run()
{
    faces();
    chords();
    belowBottom();
    tooDeep();
    cumulativeDistance();
    return std::move(findings_);
}

} // namespace

std::vector<ProfileFinding> checkProfileTable(const std::vector<WorkingRecord> &working, const ModelRows &rows)
{
    return Checker(working, rows).run();
}

std::vector<ProfileFinding> checkProfileTable(db::Database &db)
{
    ModelRows rows;
    readModelRows(db, rows,
                  {ModelTable::Master, ModelTable::Bank, ModelTable::Road, ModelTable::Culvert, ModelTable::WaterElevation});
    return checkProfileTable(readWorkingRows(db), rows);
}

int warnAboutProfileTable(const std::vector<ProfileFinding> &findings, Ui &ui)
{
    std::map<ProfileFinding::Check, int> shown;
    for (const ProfileFinding &f : findings)
        if (++shown[f.check] <= kFindingsShownPerCheck)
            ui.message(f.text, Icon::Warning);
    for (const auto &[check, count] : shown)
        if (count > kFindingsShownPerCheck)
            ui.message(QStringLiteral("%1 more places like the last ones.").arg(count - kFindingsShownPerCheck),
                       Icon::Warning);
    return int(findings.size());
}

int warnAboutProfileTable(db::Database &db, Ui &ui)
{
    return warnAboutProfileTable(checkProfileTable(db), ui);
}

} // namespace tambril
