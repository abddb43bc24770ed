// Plane geometry of drawings: boxes, bulge arcs, curves as point runs. Drawing coordinates are
// doubles in drawing units, y up.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tambril::drawing {

// Coordinates beyond this size are not drawn: no drawing of this system comes near it, and beyond
// it doubles lose the precision that painting and picking need.
inline constexpr double kCoordinateLimit = 1e15;

inline bool usable(double v)
{
    return std::isfinite(v) && std::abs(v) <= kCoordinateLimit;
}
inline bool usable(QPointF p)
{
    return usable(p.x()) && usable(p.y());
}

// An axis-aligned box; empty until a point is added. A single point gives a box of size zero,
// which is not empty (QRectF would call it null and drop it from unions).
struct Box {
    double x0 = std::numeric_limits<double>::infinity();
    double y0 = std::numeric_limits<double>::infinity();
    double x1 = -std::numeric_limits<double>::infinity();
    double y1 = -std::numeric_limits<double>::infinity();

    Box() = default;
    Box(double ax0, double ay0, double ax1, double ay1)
        : x0(std::min(ax0, ax1)), y0(std::min(ay0, ay1)), x1(std::max(ax0, ax1)), y1(std::max(ay0, ay1))
    {
    }
    static Box around(QPointF p, double r) { return Box(p.x() - r, p.y() - r, p.x() + r, p.y() + r); }
    static Box of(const QRectF &r) { return Box(r.left(), r.top(), r.right(), r.bottom()); }

    bool isEmpty() const { return !(x0 <= x1 && y0 <= y1); }
    double width() const { return isEmpty() ? 0 : x1 - x0; }
    double height() const { return isEmpty() ? 0 : y1 - y0; }
    QPointF centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
    QRectF rect() const { return isEmpty() ? QRectF() : QRectF(x0, y0, x1 - x0, y1 - y0); }

    void add(double x, double y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    void add(QPointF p) { add(p.x(), p.y()); }
    void add(const Box &b)
    {
        if (b.isEmpty())
            return;
        add(b.x0, b.y0);
        add(b.x1, b.y1);
    }
    Box expanded(double d) const { return isEmpty() ? *this : Box(x0 - d, y0 - d, x1 + d, y1 + d); }
    bool intersects(const Box &b) const { return !(b.x0 > x1 || b.x1 < x0 || b.y0 > y1 || b.y1 < y0); }
    bool contains(QPointF p) const { return p.x() >= x0 && p.x() <= x1 && p.y() >= y0 && p.y() <= y1; }
    bool contains(const Box &b) const { return !b.isEmpty() && b.x0 >= x0 && b.x1 <= x1 && b.y0 >= y0 && b.y1 <= y1; }
    bool isUsable() const { return !isEmpty() && usable(x0) && usable(y0) && usable(x1) && usable(y1); }
    // The box of this box's corners mapped by t.
    Box mapped(const QTransform &t) const;
    bool operator==(const Box &) const = default;
};

inline double degToRad(double d)
{
    return d * (M_PI / 180.0);
}
inline double radToDeg(double r)
{
    return r * (180.0 / M_PI);
}
inline double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// From a figure's own coordinates to drawing coordinates for a figure whose extrusion is
// (0, 0, -1): seen from below, its x runs the other way.
inline QTransform ocsTransform(bool mirrored)
{
    return mirrored ? QTransform::fromScale(-1, 1) : QTransform();
}

// Number of straight pieces that keep a curve of the given radius within tolerance of its chord,
// for an arc of the given sweep (radians); at least 1, at most 1024.
int curveSegments(double radius, double sweep, double tolerance);

// Points of a circular arc from angle a0 to a1 (radians, counter-clockwise), both ends included.
void appendArc(std::vector<QPointF> &out, QPointF centre, double radius, double a0, double a1, double tolerance);
// Points of an elliptical arc: centre, major axis end point relative to the centre, minor/major
// ratio, parameters t0 to t1 (radians, counter-clockwise).
void appendEllipse(std::vector<QPointF> &out, QPointF centre, QPointF major, double ratio, double t0, double t1,
                   double tolerance);

// The arc of a polyline segment from a to b with bulge (tan of a quarter of the included angle):
// centre, radius and start/end angles, counter-clockwise; false for a straight segment.
struct BulgeArc {
    QPointF centre;
    double radius = 0, start = 0, end = 0;
};
bool bulgeArc(QPointF a, QPointF b, double bulge, BulgeArc &arc);
// Points of the segment a to b, its end point included, its start point not.
void appendBulgeSegment(std::vector<QPointF> &out, QPointF a, QPointF b, double bulge, double tolerance);

// The box of an arc (radians, counter-clockwise from a0 to a1).
Box arcBox(QPointF centre, double radius, double a0, double a1);

// Closest point to p on the segment a-b.
QPointF closestOnSegment(QPointF p, QPointF a, QPointF b);
double distanceToSegment(QPointF p, QPointF a, QPointF b);
// Intersection of segments a-b and c-d; false when they do not cross.
bool segmentIntersection(QPointF a, QPointF b, QPointF c, QPointF d, QPointF &at);
// Point in polygon (even-odd).
bool insidePolygon(QPointF p, const std::vector<QPointF> &polygon);

// Clips the segment a-b to the box (Liang-Barsky); false when nothing of it is inside.
bool clipSegment(QPointF &a, QPointF &b, const Box &box);

// A B-spline curve sampled as points: degree, knots, control points and weights (empty for a
// non-rational curve). Knots that do not fit the control points give a uniform clamped vector.
std::vector<QPointF> sampleSpline(int degree, std::vector<double> knots, const std::vector<QPointF> &control,
                                  const std::vector<double> &weights, int samplesPerSpan = 8);

} // namespace tambril::drawing
