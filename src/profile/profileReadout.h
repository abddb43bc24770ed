// The numbers of the profile view that follow the window and the cursor: the axes' grid steps,
// the read-out under the cursor, the structure under it and the legend of the drawn profiles.
#pragma once

#include "profile/profileModel.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tambril {

// The step of an axis's grid over [low, high] for at most maxLines lines: the smallest round
// value 1, 2 or 5 times a power of ten that keeps the count within maxLines. 0 for an empty or
// non-finite range.
double gridStep(double low, double high, int maxLines);
// The grid values of [low, high] at that step: every multiple of the step within the range.
std::vector<double> gridValues(double low, double high, int maxLines);
// A grid value as the axis labels it: no more decimals than the step needs.
QString gridLabel(double value, double step);

// What the read-out says at a distance along the stream.
struct ProfileProbe {
    bool valid = false; // false: no rows drawn
    QString river, reach;
    float station = 0;    // the river station of the nearest row
    double distance = 0;  // the cursor's cumulative distance
    // Between two rows the water surfaces and the bottom are read on the straight lines the view
    // draws between them (interpolated); before the first row or past the last, those of the end
    // row (nearest).
    bool interpolated = false;
    std::vector<double> waterSurfaces; // one per drawn profile
    double channelBottom = 0;
};
ProfileProbe probeAt(const ProfileModel &m, int drawnProfiles, double distance);
// The read-out as one line of the status bar.
QString probeText(const ProfileProbe &probe, const QStringList &profileNames);

// The structure whose drawing is within tolerance (plot units of distance) of the point: its
// words ("Bridge MAIN ST at river R, reach 1, station 105"); nullopt for none.
std::optional<QString> structureAt(const ProfileModel &m, double distance, double elevation, double tolerance);

// One entry of the legend.
struct LegendEntry {
    QString name;
    QColor colour;
};
// The drawn profiles by name (the selection's names; "Profile k" where one is missing) in their
// colours, then the channel bottom.
std::vector<LegendEntry> profileLegend(const QStringList &profileNames, int drawnProfiles);

} // namespace tambril
