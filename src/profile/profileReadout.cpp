/*
 * Computes the numbers the profile view shows beside its drawing: round grid steps, their values
 * and labels, the cursor read-out and its status-bar text, the structure under a point, and the
 * legend entries. gridStep drives both gridValues and, through the painter's axes, gridLabel.
 * probeAt reads the nearest row's place and the bottom and water surfaces at a distance by
 * straight-line interpolation, and probeText formats the result. structureAt tests bridges,
 * culverts, inline weirs and then opening groups, and returns the first match.
 */
#include "profile/profileReadout.h"

#include "base/numbers.h"
#include "profile/profilePainter.h"

#include <algorithm>
#include <cmath>

namespace tambril {

namespace {

// Counts the multiples of step within [low, high]. For example, low 3, high 27 and step 5 give
// floor(5.4) - ceil(0.6) + 1 = 5 - 1 + 1 = 5 lines: 5, 10, 15, 20 and 25.
long long linesAt(double low, double high, double step)
{
    return (long long)(std::floor(high / step) - std::ceil(low / step)) + 1;
}

} // namespace

double gridStep(double low, double high, int maxLines)
{
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) || maxLines < 1)
        return 0;
    const double raw = (high - low) / maxLines;
    // The search starts at the power of ten at or below the ideal step, then tries 1, 2 and 5
    // times each power. For example, 0 to 1000 in at most 10 lines gives a raw step of 100; a step
    // of 100 gives 11 lines, so 200 (6 lines) is returned. Counts fall as the step grows and
    // maxLines is at least 1, so the loop ends.
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (;;) {
        for (const double m : {1.0, 2.0, 5.0}) {
            const double step = m * magnitude;
            if (step > 0 && linesAt(low, high, step) <= maxLines)
                return step;
        }
        magnitude *= 10;
    }
}

std::vector<double> gridValues(double low, double high, int maxLines)
{
    const double step = gridStep(low, high, maxLines);
    std::vector<double> values;
    if (step <= 0)
        return values;
    // The first value is the lowest multiple at or above low, and later values are multiples up to
    // high.
    for (double k = std::ceil(low / step); k * step <= high; ++k)
        values.push_back(k * step == 0 ? 0.0 : k * step); // never "-0"
    return values;
}

QString gridLabel(double value, double step)
{
    // Exact powers of ten come out right because of the small epsilon: a step of 0.1 gives ceil(1
    // - 1e-9) = 1 decimal rather than 2. A step of 0.02 gives 2 decimals, and any step of 1 or
    // more gives 0. The result is clamped to 0..6.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    return QString::number(value, 'f', std::clamp(decimals, 0, 6));
}

ProfileProbe probeAt(const ProfileModel &m, int drawnProfiles, double distance)
{
    ProfileProbe p;
    // Only rows present both in nRows and in the sections container are read; with none, the probe
    // stays invalid.
    const int rows = std::min(m.nRows, m.sections.count());
    if (rows < 1)
        return p;
    p.valid = true;
    p.distance = distance;
    // The nearest row names the place.
    int nearest = 1;
    // The strict < means that of two rows equally near, the earlier one names the place.
    for (int n = 2; n <= rows; ++n)
        if (std::fabs(m.sections[n].x - distance) < std::fabs(m.sections[nearest].x - distance))
            nearest = n;
    const SectionPlace &place = m.sections[nearest].place;
    p.river = place.river;
    p.reach = place.reach;
    p.station = place.station;

    // A value on a polyline of points in distance order, read at the distance: interpolated
    // between the two points around it, the end point's outside them.
    const auto along = [&](int count, auto x, auto y, bool &between) {
        if (count < 1)
            return 0.0;
        if (distance <= x(1)) {
            between = false;
            return double(y(1));
        }
        for (int i = 2; i <= count; ++i)
            if (distance <= x(i)) {
                between = true;
                const double x0 = x(i - 1), x1 = x(i);
                // Between x 0 and x 100, with y values 10 and 20, a distance of 25 reads 12.5. Two
                // points at the same distance give the later point's value and avoid division by
                // zero.
                return x1 == x0 ? double(y(i)) : y(i - 1) + (y(i) - y(i - 1)) * (distance - x0) / (x1 - x0);
            }
        between = false;
        return double(y(count));
    };
    bool between = false;
    p.channelBottom = along(rows, [&](int i) { return m.sections[i].x; },
                            [&](int i) { return double(m.sections[i].channelBottom); }, between);
    p.interpolated = between;
    // The profile count is capped by the drawn count, by the model's profile count and by the
    // columns profileX holds, and each profile's points are capped by profileX's rows.
    const int profiles = std::min({drawnProfiles, m.nProf, m.profileX.profiles()});
    for (int k = 1; k <= profiles; ++k) {
        const int points = k <= m.profilePointCount.count() ? std::min(m.nPts, m.profilePointCount[k]) : m.nPts;
        bool unused = false;
        p.waterSurfaces.push_back(along(std::min(points, m.profileX.points()), [&](int i) { return m.profileX(i, k); },
                                        [&](int i) { return double(m.profileWs(i, k)); }, unused));
    }
    return p;
}

QString probeText(const ProfileProbe &p, const QStringList &profileNames)
{
    if (!p.valid)
        return QString();
    QStringList parts;
    parts << QStringLiteral("River %1, reach %2, station %3").arg(p.river.trimmed(), p.reach.trimmed(), singleText(p.station))
          << QStringLiteral("distance %1").arg(QString::number(p.distance, 'f', 0));
    for (size_t k = 0; k < p.waterSurfaces.size(); ++k) {
        const QString name = profileNames.value(qsizetype(k)).trimmed();
        // Surfaces are stored 0-based, so surface k is labelled "Profile k + 1" when its name is
        // missing or blank.
        parts << QStringLiteral("%1 %2").arg(name.isEmpty() ? QStringLiteral("Profile %1").arg(k + 1) : name,
                                             QString::number(p.waterSurfaces[k], 'f', 2));
    }
    parts << QStringLiteral("bottom %1").arg(QString::number(p.channelBottom, 'f', 2));
    // This flag comes only from the channel bottom's reading along the rows; the water surfaces'
    // own between flags are discarded.
    parts << (p.interpolated ? QStringLiteral("(between cross sections)")
                             : QStringLiteral("(nearest cross section: the cursor is beyond the stream's end)"));
    return parts.join(QStringLiteral(", "));
}

namespace {

QString placeWords(const char *kind, const SectionPlace &p)
{
    QString text = QLatin1String(kind);
    if (!p.name.isEmpty())
        text += QLatin1Char(' ') + p.name;
    return text + QStringLiteral(" at river %1, reach %2, station %3").arg(p.river.trimmed(), p.reach.trimmed(), singleText(p.station));
}

bool within(double x, double low, double high, double tolerance)
{
    // The bounds may be given in either order, and tolerance widens both ends. structureAt passes
    // tolerance only for x, so y must fall strictly inside the structure.
    return std::min(low, high) - tolerance <= x && x <= std::max(low, high) + tolerance;
}

} // namespace

// Bridges, culverts, inline weirs and then opening groups are tested, and the first hit wins, so a
// point that hits both a bridge and a culvert reports the bridge.
std::optional<QString> structureAt(const ProfileModel &m, double x, double y, double tolerance)
{
    for (const Bridge &b : m.bridges)
        if (within(x, b.x, b.x, tolerance) && within(y, b.lowChord, b.highChord, 0))
            return placeWords("Bridge", b.place);
    const auto faced = [&](const FacedStructure &s) {
        // A faced structure's box runs from the nearer end of its downstream face to the farther
        // end of its upstream face, and from its lowest low to its highest high of the two faces.
        const double low = std::min({s.dn.low, s.up.low}), high = std::max({s.dn.high, s.up.high});
        return within(x, std::min(s.dn.x, s.dn.x2), std::max(s.up.x, s.up.x2), tolerance) && within(y, low, high, 0);
    };
    for (const FacedStructure &c : m.culverts)
        if (faced(c))
            return placeWords("Culvert", c.place);
    for (const FacedStructure &w : m.weirs)
        if (faced(w))
            return placeWords("Inline weir", w.place);
    for (const OpeningGroup &g : m.openingGroups) {
        if (g.points.isEmpty())
            continue;
        // The elevation range is taken over every point of the group, and the distance range runs
        // from the first point to the last.
        double low = g.points[1].lowChord, high = g.points[1].highChord;
        for (const OpeningPoint &p : g.points) {
            low = std::min<double>(low, p.lowChord);
            high = std::max<double>(high, p.highChord);
        }
        if (within(x, g.points[1].x, g.points[g.points.count()].x, tolerance) && within(y, low, high, 0))
            return placeWords(g.lid ? "Lid" : "Multiple opening", g.place);
    }
    return std::nullopt;
}

std::vector<LegendEntry> profileLegend(const QStringList &profileNames, int drawnProfiles)
{
    std::vector<LegendEntry> entries;
    for (int k = 1; k <= drawnProfiles; ++k) {
        // Names are read 0-based for the 1-based profile k, and a missing or blank name falls back
        // to "Profile k". The channel bottom always closes the list, so even zero drawn profiles
        // give one entry.
        const QString name = profileNames.value(k - 1).trimmed();
        entries.push_back({name.isEmpty() ? QStringLiteral("Profile %1").arg(k) : name, profileColour(k)});
    }
    entries.push_back({QStringLiteral("Channel bottom"), profileColours::channelBottom});
    return entries;
}

} // namespace tambril
