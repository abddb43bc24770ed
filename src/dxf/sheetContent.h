// The hydraulic content of one sheet, drawn between its frame and its legend: water-surface
// profiles, channel bottom and stream-bed symbols, cross-section letters, structures, station and
// structure labels, landmarks. An item is on a panel when start <= its station <= end.
#pragma once

#include "dxf/gridClip.h"
#include "dxf/sheetMapping.h"
#include "profile/panels.h"
#include "profile/profileModel.h"

#include <QStringList>

namespace tambril {

// Layer and colour of a profile by its exact name: WS10/"10 Year Flood" 6, WS50 5, WS100 1,
// WS500 3, anything else WSother 4.
struct ProfileLayer {
    const char *layer;
    int colour;
};
ProfileLayer profileLayer(const QString &name);

// The panel's grid in drawing coordinates, narrowed to its station window: profiles, the channel
// bottom and structures are cut at its edges.
GridRect panelGrid(const Sheet &sheet);
// Whether the elevations drawn on the panel (drawnElevations of its station window) lie within
// its grid's height.
bool panelHolds(const Sheet &sheet, const ElevationSpan &drawn);

// How far each station list of a model runs in station order from its first row: the length of
// its nondecreasing start (a NaN ends it). Within that run a panel finds its first row by binary
// search and stops past its end; rows after the run are looked at one by one. Measured once per
// model, used by every panel; without it each panel looks at every row. The result is the same.
struct StationOrder {
    std::vector<int> profiles; // points of profileX, per profile
    int sections = 0;          // the rows drawn
    int letters = 0, bridges = 0, labels = 0, structLabels = 0, landmarks = 0;
};
StationOrder stationOrderOf(const ProfileModel &model);

// The profiles (last to first), the channel bottom and its stream-bed symbols. A failed direction
// of a symbol leaves its text in pendingError.
DxfResult drawProfiles(const Sheet &sheet, const ProfileModel &model, const QStringList &profileNames,
                       QString *pendingError = nullptr, const StationOrder *order = nullptr);
// The channel-bottom points of the panel, mapped, with repeated stations dropped.
std::vector<DxfPoint> channelBottomPoints(const Sheet &sheet, const ProfileModel &model,
                                          const StationOrder *order = nullptr);
// Where the ROCK symbols go on the channel-bottom points (indexes into the list).
std::vector<int> streamBedSymbolPlaces(const std::vector<DxfPoint> &points, double hScale);

// The structures that reach into the panel but leave its grid, above or below, each said as "the
// bridge at river R, reach Q, station S (NAME)", with ", wholly off the grid" when nothing of it is
// on the grid. drawStructures cuts them at the grid's edges.
QStringList structuresLeavingGrid(const Sheet &sheet, const ProfileModel &model);

DxfResult drawSectionLetters(const Sheet &sheet, const ProfileModel &model, const StationOrder *order = nullptr);
DxfResult drawStructures(const Sheet &sheet, const ProfileModel &model, const StationOrder *order = nullptr);
DxfResult drawLabelsAndLandmarks(const Sheet &sheet, const ProfileModel &model, const StationOrder *order = nullptr);

} // namespace tambril
