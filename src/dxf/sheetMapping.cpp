/*
 * Builds a panel's sheet values from its Panel row, maps its station and elevation pairs to
 * drawing points, and outlines the cross-section mark.
 */
#include "dxf/sheetMapping.h"

#include <cmath>
#include <numbers>

namespace tambril {

SheetPanel sheetPanelFrom(const PanelRow &row, int k, double hScale, double gridWidth)
{
    SheetPanel p;
    p.k = k;
    p.x0 = row.orginX;
    p.x1 = p.x0 + gridWidth;
    p.y0 = row.orginY;
    p.start = p.x0 >= row.startingStation ? p.x0 : double(row.startingStation);
    p.end = p.x1 <= row.endingStation ? p.x1 : double(row.endingStation);
    p.startElev = row.startingElevation;
    p.panelH = row.hScale;
    p.panelV = row.vScale;
    // Example: k = 7 gives column 2 and row 1, an offset of (40 x hScale, 13 x hScale).
    p.offset = {(k % 5) * 20 * hScale, (k / 5) * 13 * hScale};
    return p;
}

DxfPoint sheetPoint(float hScale, int vScale, const SheetPanel &panel, double panelH, double panelV, double station,
                    double elevation)
{
    DxfPoint p;
    if (hScale != 0 && vScale != 0) {
        double rH = 1, rV = 1;
        if (panelH > 0 && panelV > 0) {
            rH = hScale / panelH;
            rV = vScale / panelV;
        }
        // Example: with hScale 500, vScale 10 and the panel's scales the same (factors 1), station
        // start + 1000 gives x = 1000, and elevation startElev + 5 gives y = 100 + 50 x 5 = 350,
        // before the offset is added.
        p.x = (station - panel.start) * rH;
        p.y = 100 + (double(hScale) / vScale) * (elevation - panel.startElev) * rV;
    }
    p.x += panel.offset.x;
    p.y += panel.offset.y;
    return p;
}

DxfPoint Sheet::point(double station, double elevation) const
{
    return sheetPoint(hScale, vScale, panel, panel.panelH, panel.panelV, station, elevation);
}

DxfPoint Sheet::pointUnscaled(double station, double elevation) const
{
    return sheetPoint(hScale, vScale, panel, 0, 0, station, elevation);
}

std::vector<DxfPoint> sectionMarkPoints(DxfPoint m, double leaderX, double hScale)
{
    const double d = 0.15 * hScale;
    // a and b are d cos 30° and d sin 30°, so the six corners lie on a circle of radius d with a
    // point at top and bottom; the seventh point closes the hexagon.
    const double a = d * std::cos(std::numbers::pi / 6);
    const double b = d * std::sin(std::numbers::pi / 6);
    return {
        {m.x, m.y + d},
        {m.x - a, m.y + b},
        {m.x - a, m.y - b},
        {m.x, m.y - d},
        {m.x + a, m.y - b},
        {m.x + a, m.y + b},
        {m.x, m.y + d},
        {m.x, m.y + d + 0.05 * hScale},
        {leaderX, m.y + d + 0.05 * hScale + b},
        {leaderX, m.y + d + 0.1 * hScale + b},
    };
}

} // namespace tambril
