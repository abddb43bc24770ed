#include "dxf/gridClip.h"

#include <algorithm>

namespace tambril {

bool GridRect::holds(DxfPoint p, double tolerance) const
{
    return p.x >= x0 - tolerance && p.x <= x1 + tolerance && p.y >= y0 - tolerance && p.y <= y1 + tolerance;
}

namespace {

// A point within tolerance of an edge is put on it, so that cut points compare equal.
DxfPoint snapped(DxfPoint p, const GridRect &r, double tolerance)
{
    auto snap = [tolerance](double v, double lo, double hi) {
        if (v < lo && v >= lo - tolerance)
            return lo;
        if (v > hi && v <= hi + tolerance)
            return hi;
        return v;
    };
    return {snap(p.x, r.x0, r.x1), snap(p.y, r.y0, r.y1)};
}

} // namespace

// Liang and Barsky: the segment's parameter range inside each pair of edges. End points within
// tolerance of an edge are put on it first, and so are the cut points.
std::optional<std::pair<DxfPoint, DxfPoint>> clipSegment(DxfPoint a, DxfPoint b, const GridRect &r, double tolerance)
{
    a = snapped(a, r, tolerance);
    b = snapped(b, r, tolerance);
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    const DxfPoint from = t0 == 0 ? a : DxfPoint{a.x + t0 * dx, a.y + t0 * dy};
    const DxfPoint to = t1 == 1 ? b : DxfPoint{a.x + t1 * dx, a.y + t1 * dy};
    return std::make_pair(snapped(from, r, tolerance), snapped(to, r, tolerance));
}

std::vector<std::vector<DxfPoint>> clipPolyline(const std::vector<DxfPoint> &points, const GridRect &r,
                                                double tolerance)
{
    if (std::all_of(points.begin(), points.end(), [&](DxfPoint p) { return r.holds(p, tolerance); }))
        return points.empty() ? std::vector<std::vector<DxfPoint>>{} : std::vector<std::vector<DxfPoint>>{points};
    std::vector<std::vector<DxfPoint>> pieces;
    std::vector<DxfPoint> piece;
    auto close = [&] {
        if (piece.size() >= 2)
            pieces.push_back(std::move(piece));
        piece.clear();
    };
    for (size_t i = 1; i < points.size(); ++i) {
        // A segment with both ends on the grid is kept as it is (what clipping it gives).
        const DxfPoint a = points[i - 1], b = points[i];
        const auto part = r.holds(a, 0) && r.holds(b, 0) ? std::make_optional(std::make_pair(a, b))
                                                          : clipSegment(a, b, r, tolerance);
        if (!part) {
            close();
            continue;
        }
        if (piece.empty() || !(piece.back() == part->first)) {
            close();
            piece.push_back(part->first);
        }
        piece.push_back(part->second);
    }
    close();
    return pieces;
}

// Sutherland and Hodgman: the outline cut by each edge in turn.
std::vector<DxfPoint> clipOutline(const std::vector<DxfPoint> &corners, const GridRect &r, double tolerance)
{
    if (std::all_of(corners.begin(), corners.end(), [&](DxfPoint p) { return r.holds(p, tolerance); }))
        return corners;
    enum Edge { Left, Right, Bottom, Top };
    auto inside = [&](DxfPoint p, Edge e) {
        switch (e) {
        case Left:
            return p.x >= r.x0 - tolerance;
        case Right:
            return p.x <= r.x1 + tolerance;
        case Bottom:
            return p.y >= r.y0 - tolerance;
        case Top:
            return p.y <= r.y1 + tolerance;
        }
        return false;
    };
    auto crossing = [&](DxfPoint a, DxfPoint b, Edge e) {
        const bool vertical = e == Left || e == Right;
        const double edge = e == Left ? r.x0 : e == Right ? r.x1 : e == Bottom ? r.y0 : r.y1;
        const double t = vertical ? (edge - a.x) / (b.x - a.x) : (edge - a.y) / (b.y - a.y);
        return vertical ? DxfPoint{edge, a.y + t * (b.y - a.y)} : DxfPoint{a.x + t * (b.x - a.x), edge};
    };
    std::vector<DxfPoint> out = corners;
    for (Edge e : {Left, Right, Bottom, Top}) {
        const std::vector<DxfPoint> in = std::move(out);
        out.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            const DxfPoint cur = in[i], prev = in[(i + in.size() - 1) % in.size()];
            const bool curIn = inside(cur, e), prevIn = inside(prev, e);
            if (curIn) {
                if (!prevIn)
                    out.push_back(crossing(prev, cur, e));
                out.push_back(cur);
            } else if (prevIn) {
                out.push_back(crossing(prev, cur, e));
            }
        }
    }
    // Corners the cuts made twice are written once.
    std::vector<DxfPoint> kept;
    for (const DxfPoint &p : out) {
        const DxfPoint s = snapped(p, r, tolerance);
        if (kept.empty() || !(kept.back() == s))
            kept.push_back(s);
    }
    while (kept.size() > 1 && kept.front() == kept.back())
        kept.pop_back();
    // Start from the first of the outline's own corners that is left, as the outline itself starts.
    for (const DxfPoint &c : corners) {
        const auto at = std::find(kept.begin(), kept.end(), c);
        if (at != kept.end()) {
            std::rotate(kept.begin(), at, kept.end());
            break;
        }
    }
    return kept;
}

} // namespace tambril
