// Where a panel's sheet lies in the drawing and how a (station, elevation) pair of the panel becomes
// a drawing point. One sheet inch is hScale drawing units; sheets stand five to a row, 20 sheet
// inches apart across and 13 up, all shifted 100 drawing units up.
#pragma once

#include "drawing/dxfStream.h"
#include "dxf/dxfWriter.h"
#include "profile/panels.h"

namespace tambril {


// A panel's values as its sheet uses them.
struct SheetPanel {
    int k = 0;                // 0-based position among the Panel rows
    double x0 = 0, x1 = 0;    // grid edges: Orgin X and Orgin X + the grid width
    double y0 = 0;            // Orgin Y
    double start = 0, end = 0; // the station window, clipped to the grid
    double startElev = 0;
    double panelH = 0, panelV = 0;
    DxfPoint offset;          // the sheet's place among the sheets
};

// x1 = x0 + gridWidth; the offset steps by 20 x hScale across and 13 x hScale up, five to a row.
SheetPanel sheetPanelFrom(const PanelRow &row, int k, double hScale, double gridWidth);

// One sheet being written: the open file, the run's scales and the panel.
struct Sheet {
    DxfStream &out;
    float hScale; // the work header's scales
    int vScale;
    SheetPanel panel;

    // sheetPoint with the panel's own scales, and with factors 1 (as if the panel had none).
    DxfPoint point(double station, double elevation) const;
    DxfPoint pointUnscaled(double station, double elevation) const;
};

// The drawing point of a panel's (station, elevation). The factors hScale / panelH and
// vScale / panelV apply when both panel scales are above 0. A zero hScale or vScale maps nothing:
// the result is the sheet offset alone (the run refuses such scales before it draws).
DxfPoint sheetPoint(float hScale, int vScale, const SheetPanel &panel, double panelH, double panelV, double station,
                    double elevation);

// The hexagon of radius 0.15 inch around m with its stem, and the leader to x = leaderX: the ten
// points of the offset cross-section mark. The legend draws the first eight.
std::vector<DxfPoint> sectionMarkPoints(DxfPoint m, double leaderX, double hScale);

} // namespace tambril
