// Keeping a sheet's content on its grid: lines and outlines cut at the edges of a rectangle in
// drawing coordinates, so that nothing a panel draws lands on the sheet above, below or beside it.
#pragma once

#include "dxf/dxfWriter.h"

#include <optional>
#include <vector>

namespace tambril {

struct GridRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // On the rectangle or its edges; points within tolerance of an edge count as on it.
    bool holds(DxfPoint p, double tolerance) const;
};

// The part of the segment a-b on the rectangle, or nothing.
std::optional<std::pair<DxfPoint, DxfPoint>> clipSegment(DxfPoint a, DxfPoint b, const GridRect &r, double tolerance);

// The pieces of an open polyline on the rectangle, each a polyline of its own: the polyline
// unchanged when every point is on the rectangle, no piece when none of it is.
std::vector<std::vector<DxfPoint>> clipPolyline(const std::vector<DxfPoint> &points, const GridRect &r,
                                                double tolerance);

// A closed outline cut to the rectangle: its corners unchanged when all are on it, else the
// corners of what lies on it (fewer than three when nothing does).
std::vector<DxfPoint> clipOutline(const std::vector<DxfPoint> &corners, const GridRect &r, double tolerance);

} // namespace tambril
