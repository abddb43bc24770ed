#include "profile/profileChecks.h"

#include "profile/nodeKey.h"
#include "profile/workingTable.h"
#include "shell/numbers.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <map>

namespace tambril {

using db::Database;
using db::Statement;
using db::Value;

namespace {

// Two decimals as the report prints them; half a hundredth is rounding, more is a fault.
constexpr double kRounding = 0.005;
// The cumulative distance may drift by this much per row of the stream.
constexpr double kDriftPerRow = 0.01;

struct Row {
    QString river, reach;
    double station = 0;
    QString structure;
    double cumDist = 0;
    Value minChEl, lowChord, highChord;
    std::vector<Value> ws;
};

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

bool missingOrZero(const Value &v)
{
    return v.isNull() || v.toDouble() == 0.0;
}

QString number(double v)
{
    return singleText(float(v));
}

QString place(const QString &river, const QString &reach, double station)
{
    return QStringLiteral("River %1, reach %2, station %3").arg(river, reach, number(station));
}

// A structure tag compared without regard to case, per node.
using TagsByNode = QHash<NodeKey, QSet<QString>>;

TagsByNode tagsOf(Database &db, NodeKeys &keys, const QString &select)
{
    TagsByNode out;
    Statement s = db.prepare(select);
    while (s.step())
        out[keys.key(s.text(0), s.text(1), s.number(2))].insert(s.text(3).trimmed().toUpper());
    return out;
}

bool hasTag(const TagsByNode &tags, const NodeKey &node, const QString &structure)
{
    const auto it = tags.constFind(node);
    return it != tags.constEnd() && it->contains(structure.trimmed().toUpper());
}

std::vector<Row> readWorking(Database &db, QStringList &profiles)
{
    profiles.clear();
    for (const QString &f : db.fieldNames(QStringLiteral("Working")))
        if (f.startsWith(QLatin1String("Prof "), Qt::CaseInsensitive))
            profiles << f;
    QString select = QStringLiteral("SELECT [river],[reach],[river station],[structure],[cum dist],[min ch el],"
                                    "[low chord],[high chord]");
    for (const QString &p : profiles)
        select += QLatin1Char(',') + db::bracket(p);
    std::vector<Row> rows;
    Statement s = db.prepare(select + QStringLiteral(" FROM [Working] ORDER BY rowid"));
    while (s.step()) {
        Row r;
        r.river = s.text(0);
        r.reach = s.text(1);
        r.station = s.number(2);
        r.structure = s.text(3);
        r.cumDist = s.number(4);
        r.minChEl = s.value(5);
        r.lowChord = s.value(6);
        r.highChord = s.value(7);
        for (int k = 0; k < int(profiles.size()); ++k)
            r.ws.push_back(s.value(8 + k));
        rows.push_back(std::move(r));
    }
    return rows;
}

class Checker {
public:
    explicit Checker(Database &db) : db_(db) {}
    std::vector<ProfileFinding> run();

private:
    void add(ProfileFinding::Check check, const Row &r, const QString &what)
    {
        findings_.push_back({check, r.river, r.reach, r.station, place(r.river, r.reach, r.station) + QStringLiteral(": ") + what});
    }
    void faces();
    void chords();
    void belowBottom();
    void cumulativeDistance();

    Database &db_;
    NodeKeys keys_;
    std::vector<Row> rows_;
    QStringList profiles_;
    std::vector<ProfileFinding> findings_;
};

// Both faces of every structure: in the profile table, and read from the report's geometry (its
// bank stations, and for a culvert its barrel).
void Checker::faces()
{
    const TagsByNode banks = tagsOf(db_, keys_, QStringLiteral(
        "SELECT [river],[reach],[river station],[structure] FROM [Bank] WHERE [structure]<>' '"));
    const TagsByNode culverts = tagsOf(db_, keys_, QStringLiteral(
        "SELECT [river],[reach],[river station],[structure] FROM [Culvert] WHERE [RISE] IS NOT NULL"));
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
        if (!hasTag(banks, node, r.structure) || (f.kind == Kind::Culvert && !hasTag(culverts, node, r.structure)))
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
}

// Chords where the report gives a deck (and for a culvert its barrel); culvert inverts where the
// report gives them, with the barrel's top above its invert.
void Checker::chords()
{
    struct Deck {
        bool high = false, low = false;
    };
    QHash<NodeKey, QHash<QString, Deck>> decks;
    {
        Statement s = db_.prepare(QStringLiteral("SELECT [river],[reach],[river station],[structure],[Hi],[Lo] FROM [Road]"));
        while (s.step()) {
            Deck &d = decks[keys_.key(s.text(0), s.text(1), s.number(2))][s.text(3).trimmed().toUpper()];
            d.high = d.high || s.number(4) != 0.0;
            d.low = d.low || s.number(5) != 0.0;
        }
    }
    QSet<NodeKey> barrels; // nodes whose culvert has a rise
    {
        Statement s = db_.prepare(QStringLiteral(
            "SELECT [river],[reach],[river station] FROM [Culvert] WHERE [RISE] IS NOT NULL AND [RISE]<>0"));
        while (s.step())
            barrels.insert(keys_.key(s.text(0), s.text(1), s.number(2)));
    }
    // The inverts the report's table gives each culvert face.
    QHash<NodeKey, std::pair<double, double>> inverts;
    {
        Statement s = db_.prepare(QStringLiteral(
            "SELECT [river],[reach],[river station],[culv inv el up],[culv inv el dn] FROM [water elevation] "
            "WHERE [structure] LIKE 'CULVERT*'"));
        while (s.step()) {
            auto &inv = inverts[keys_.key(s.text(0), s.text(1), s.number(2))];
            inv.first = inv.first != 0 ? inv.first : s.number(3);
            inv.second = inv.second != 0 ? inv.second : s.number(4);
        }
    }
    for (const Row &r : rows_) {
        const Face f = faceOf(r.structure);
        if (f.kind == Kind::None)
            continue;
        const NodeKey node = keys_.key(r.river, r.reach, r.station);
        const Deck deck = decks.value(node).value(r.structure.trimmed().toUpper());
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
        else if (!missingOrZero(r.lowChord) && !r.minChEl.isNull() && r.lowChord.toDouble() <= r.minChEl.toDouble())
            add(ProfileFinding::Chords, r,
                QStringLiteral("%1: the top of the barrel (%2) is not above its invert (%3).")
                    .arg(tag, number(r.lowChord.toDouble()), number(r.minChEl.toDouble())));
    }
}

void Checker::belowBottom()
{
    for (const Row &r : rows_) {
        if (r.minChEl.isNull())
            continue;
        const double bottom = r.minChEl.toDouble();
        QStringList below;
        for (int k = 0; k < int(r.ws.size()); ++k)
            if (!r.ws[size_t(k)].isNull() && r.ws[size_t(k)].toDouble() < bottom - kRounding)
                below << QStringLiteral("%1 (%2)").arg(profiles_[k], number(r.ws[size_t(k)].toDouble()));
        if (!below.isEmpty())
            add(ProfileFinding::BelowBottom, r,
                QStringLiteral("%1the water surface of %2 lies below the channel bottom %3.")
                    .arg(isCrossSectionRow(r.structure) ? QString() : r.structure.trimmed() + QStringLiteral(": "),
                         below.join(QStringLiteral(", ")), number(bottom)));
    }
}

// The distance of a single-precision value to the next one: what storing it may change.
double ulp(double v)
{
    const float f = float(std::fabs(v));
    return double(std::nextafter(f, INFINITY) - f);
}

// The report's Length Chnl of every row of the profile table, added up in the order of the
// stream as the cumulative distance adds up its own (the first row's own length counts from the
// second row on). HEC-RAS gives the distance between two cross sections around a structure in one
// of two ways: the upstream section holds only its distance to the structure ("Distance from
// Upstream XS") and the faces the rest, as around a bridge; or the upstream section holds the whole
// distance, as around a culvert, and lengths given to the faces lie within it. Structure faces
// stand where the culvert and weir lengths put them, so the sums are compared at the cross
// sections: between two of them the difference may change by at most 0.01 ft per row, and by what
// single precision cannot hold.
void Checker::cumulativeDistance()
{
    QHash<NodeKey, QHash<QString, double>> reported; // Length Chnl by node and structure
    {
        Statement s = db_.prepare(QStringLiteral(
            "SELECT [river],[reach],[river station],[structure],[length chnl] FROM [master] WHERE [profno]=1"));
        while (s.step())
            reported[keys_.key(s.text(0), s.text(1), s.number(2))].insert(s.text(3).trimmed().toUpper(), s.number(4));
    }
    QHash<NodeKey, double> distanceUp; // from the upstream section to the structure
    {
        Statement s = db_.prepare(QStringLiteral(
            "SELECT [river],[reach],[river station],[dist up] FROM [culvert] WHERE [dist up] IS NOT NULL"));
        while (s.step())
            distanceUp.insert(keys_.key(s.text(0), s.text(1), s.number(2)), s.number(3));
    }
    double expected = 0;
    double faceLengths = 0;            // the report's lengths of the faces since the last section
    double faceDistUp = std::nan(""); // the distance up of their structure
    bool haveLast = false;
    double lastError = 0, lastCum = 0, lastExpected = 0;
    int rowsSince = 0;
    const Row *previous = nullptr;
    for (size_t k = 0; k < rows_.size(); ++k) {
        const Row &r = rows_[k];
        // A row repeated for a lateral structure's label stands where its original stands.
        const bool repeated = previous && previous->station == r.station &&
                              previous->river.compare(r.river, Qt::CaseInsensitive) == 0 &&
                              previous->reach.compare(r.reach, Qt::CaseInsensitive) == 0 &&
                              previous->structure == r.structure;
        previous = &r;
        const bool section = isCrossSectionRow(r.structure);
        if (!repeated) {
            const NodeKey key = keys_.key(r.river, r.reach, r.station);
            const auto node = reported.constFind(key);
            double length = 0;
            if (node != reported.constEnd()) {
                const QString tag = r.structure.trimmed().toUpper();
                length = node->contains(tag) ? node->value(tag) : section ? node->value(QString()) : 0.0;
            }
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
        const double sum = k == 0 ? 0.0 : expected;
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
    rows_ = readWorking(db_, profiles_);
    faces();
    chords();
    belowBottom();
    cumulativeDistance();
    return std::move(findings_);
}

} // namespace

std::vector<ProfileFinding> checkProfileTable(db::Database &db)
{
    return Checker(db).run();
}

int warnAboutProfileTable(db::Database &db, Ui &ui)
{
    const std::vector<ProfileFinding> findings = checkProfileTable(db);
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

} // namespace tambril
