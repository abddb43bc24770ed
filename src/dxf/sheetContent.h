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

// The profiles (last to first), the channel bottom and its stream-bed symbols. A failed direction
// of a symbol leaves its text in pendingError.
DxfResult drawProfiles(const Sheet &sheet, const ProfileModel &model, const QStringList &profileNames,
                       QString *pendingError = nullptr);
// The channel-bottom points of the panel, mapped, with repeated stations dropped.
std::vector<DxfPoint> channelBottomPoints(const Sheet &sheet, const ProfileModel &model);
// Where the ROCK symbols go on the channel-bottom points (indexes into the list).
std::vector<int> streamBedSymbolPlaces(const std::vector<DxfPoint> &points, double hScale);

DxfResult drawSectionLetters(const Sheet &sheet, const ProfileModel &model);
DxfResult drawStructures(const Sheet &sheet, const ProfileModel &model);
DxfResult drawLabelsAndLandmarks(const Sheet &sheet, const ProfileModel &model);

} // namespace tambril
