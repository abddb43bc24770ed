/*
 * Flattens curves into point runs and answers box and segment questions for drawing geometry.
 * Circles, ellipses and bulge segments get their piece count from curveSegments and append their
 * points to the caller's vector, so a polyline can be built segment by segment. appendBulgeSegment
 * turns a bulge into an arc with bulgeArc, flattens it with appendArc and joins it to the run
 * already in the vector. sampleSpline evaluates B-splines with de Boor's algorithm. No function
 * keeps state between calls.
 */
#include "drawing/geometry.h"

namespace tambril::drawing {

Box Box::mapped(const QTransform &t) const
{
    // An empty box's infinite corners would map to non-finite values, so it stays empty.
    if (isEmpty())
        return {};
    // All four corners are mapped because a rotation or shear can move any corner to an extreme.
    Box b;
    b.add(t.map(QPointF(x0, y0)));
    b.add(t.map(QPointF(x1, y0)));
    b.add(t.map(QPointF(x0, y1)));
    b.add(t.map(QPointF(x1, y1)));
    return b;
}

int curveSegments(double radius, double sweep, double tolerance)
{
    sweep = std::abs(sweep);
    // The negated comparisons also catch NaN; an infinite radius gives a single piece.
    if (!(radius > 0) || !(sweep > 0) || !std::isfinite(radius))
        return 1;
    double n = 0;
    // A chord over angle phi strays r(1 - cos(phi/2)) from the arc, so phi = 2·acos(1 - tol/r).
    // With r = 10 and tol = 0.01, phi ≈ 0.0894 and a full circle needs 71 pieces. Other tolerances
    // fall back to 45° pieces, 8 per circle.
    if (tolerance <= 0 || tolerance >= radius)
        n = sweep / (M_PI / 4);
    else
        n = sweep / (2 * std::acos(1 - tolerance / radius));
    // An infinite sweep makes n non-finite, so it takes the cap.
    if (!std::isfinite(n) || n > 1024)
        return 1024;
    return std::clamp(int(std::ceil(n)), 1, 1024);
}

void appendArc(std::vector<QPointF> &out, QPointF centre, double radius, double a0, double a1, double tolerance)
{
    // Moves the end to at or after the start and caps the sweep at one turn. For example, a0 = 0
    // and a1 = -π/2 give a counter-clockwise sweep of 3π/2.
    while (a1 < a0)
        a1 += 2 * M_PI;
    if (a1 - a0 > 2 * M_PI + 1e-12)
        a1 = a0 + 2 * M_PI;
    const int n = curveSegments(radius, a1 - a0, tolerance);
    out.reserve(out.size() + size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        out.emplace_back(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
    }
}

void appendEllipse(std::vector<QPointF> &out, QPointF centre, QPointF major, double ratio, double t0, double t1,
                   double tolerance)
{
    while (t1 < t0)
        t1 += 2 * M_PI;
    if (t1 - t0 > 2 * M_PI + 1e-12)
        t1 = t0 + 2 * M_PI;
    // The minor axis is the major axis turned 90° counter-clockwise and scaled by ratio; the
    // tolerance is judged on the major radius.
    const QPointF minor(-major.y() * ratio, major.x() * ratio);
    const double radius = std::hypot(major.x(), major.y());
    const int n = std::max(curveSegments(radius, t1 - t0, tolerance), 4);
    out.reserve(out.size() + size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = t0 + (t1 - t0) * i / n;
        out.push_back(centre + major * std::cos(t) + minor * std::sin(t));
    }
}

bool bulgeArc(QPointF a, QPointF b, double bulge, BulgeArc &arc)
{
    if (bulge == 0 || !std::isfinite(bulge))
        return false;
    const double chord = distance(a, b);
    if (chord == 0)
        return false;
    // Bulge 0.5 over a chord of 2 gives theta ≈ 1.855 and sin(theta/2) = 0.8, so the radius is
    // 1.25. cos(theta/2) = 0.6 puts the centre 0.75 left of the chord's middle. Bulge 1 gives a
    // half circle centred on the middle.
    const double theta = 4 * std::atan(bulge); // included angle, signed
    const double radius = chord / (2 * std::sin(std::abs(theta) / 2));
    const QPointF mid = (a + b) / 2;
    // Distance from the chord's middle to the centre, toward the left of a->b for a positive bulge.
    const double sagittaToCentre = radius * std::cos(theta / 2) * (bulge > 0 ? 1 : -1);
    const QPointF dir = (b - a) / chord;
    const QPointF left(-dir.y(), dir.x());
    const QPointF centre = mid + left * sagittaToCentre;
    arc.centre = centre;
    arc.radius = std::abs(radius);
    const double sa = std::atan2(a.y() - centre.y(), a.x() - centre.x());
    const double ea = std::atan2(b.y() - centre.y(), b.x() - centre.x());
    // appendArc only sweeps counter-clockwise. A negative bulge turns clockwise from a, so its arc
    // runs from b to a and is reversed afterwards.
    if (bulge > 0) {
        arc.start = sa;
        arc.end = ea;
    } else {
        arc.start = ea;
        arc.end = sa;
    }
    return true;
}

void appendBulgeSegment(std::vector<QPointF> &out, QPointF a, QPointF b, double bulge, double tolerance)
{
    BulgeArc arc;
    if (!bulgeArc(a, b, bulge, arc)) {
        out.push_back(b);
        return;
    }
    std::vector<QPointF> pts;
    appendArc(pts, arc.centre, arc.radius, arc.start, arc.end, tolerance);
    if (bulge < 0)
        std::reverse(pts.begin(), pts.end());
    // The run goes from a to b; its first point is a.
    out.insert(out.end(), pts.begin() + 1, pts.end() - 1);
    out.push_back(b);
}

Box arcBox(QPointF centre, double radius, double a0, double a1)
{
    while (a1 < a0)
        a1 += 2 * M_PI;
    Box box;
    box.add(centre + QPointF(radius * std::cos(a0), radius * std::sin(a0)));
    box.add(centre + QPointF(radius * std::cos(a1), radius * std::sin(a1)));
    // Quadrant points crossed by the sweep.
    const double first = std::ceil(a0 / (M_PI / 2)) * (M_PI / 2);
    for (double q = first; q <= a1 && q < a0 + 2 * M_PI + 1e-9; q += M_PI / 2)
        box.add(centre + QPointF(radius * std::cos(q), radius * std::sin(q)));
    return box;
}

QPointF closestOnSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    if (len2 == 0)
        return a;
    // t is the projection of p onto the segment's direction, clamped to [0, 1] so the result stays
    // between a and b.
    const double t = std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0);
    return a + d * t;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    return distance(p, closestOnSegment(p, a, b));
}

bool segmentIntersection(QPointF a, QPointF b, QPointF c, QPointF d, QPointF &at)
{
    const QPointF r = b - a, s = d - c;
    const double denom = r.x() * s.y() - r.y() * s.x();
    // Parallel or collinear segments give false, even when they overlap.
    if (denom == 0)
        return false;
    const QPointF ca = c - a;
    const double t = (ca.x() * s.y() - ca.y() * s.x()) / denom;
    const double u = (ca.x() * r.y() - ca.y() * r.x()) / denom;
    // The small margin lets crossings exactly at an end point count.
    const double eps = 1e-12;
    if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps)
        return false;
    at = a + r * t;
    return true;
}

bool insidePolygon(QPointF p, const std::vector<QPointF> &polygon)
{
    bool inside = false;
    const size_t n = polygon.size();
    // j trails i and starts at the last vertex, so the closing edge is tested. The division only
    // runs when the edge straddles p's y, so it never divides by zero.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const QPointF &a = polygon[i], &b = polygon[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) &&
            p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

bool clipSegment(QPointF &a, QPointF &b, const Box &box)
{
    // Entries are the left, right, bottom and top edges. Entering edges (p < 0) raise t0 and
    // leaving edges lower t1. For a = (-5, 0), b = (5, 0) and the box [0, 2] × [-1, 1], t0 = 0.5
    // and t1 = 0.7, giving (0, 0) to (2, 0).
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.x0, box.x1 - a.x(), a.y() - box.y0, box.y1 - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
    }
    // Both ends are worked out from the original a, so moving a cannot skew b.
    const QPointF start = a;
    if (t1 < 1)
        b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    if (t0 > 0)
        a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    return true;
}

std::vector<QPointF> sampleSpline(int degree, std::vector<double> knots, const std::vector<QPointF> &control,
                                  const std::vector<double> &weights, int samplesPerSpan)
{
    std::vector<QPointF> out;
    const int n = int(control.size());
    if (n == 0)
        return out;
    if (n == 1 || degree < 1) {
        out = control;
        return out;
    }
    // A curve of n points can have at most degree n - 1.
    degree = std::min(degree, n - 1);
    const int order = degree + 1;
    bool knotsOk = int(knots.size()) == n + order;
    for (size_t i = 1; knotsOk && i < knots.size(); ++i)
        knotsOk = std::isfinite(knots[i]) && knots[i] >= knots[i - 1];
    // The knots also need a non-empty parameter range.
    if (knotsOk)
        knotsOk = knots[size_t(n)] > knots[size_t(degree)];
    if (!knotsOk) {
        // Clamped uniform knots. For n = 4 and degree 2 they are 0, 0, 0, 1, 2, 2, 2.
        knots.assign(size_t(n + order), 0);
        for (int i = 0; i < n + order; ++i)
            knots[size_t(i)] = std::clamp(i - degree, 0, n - degree);
    }
    // Weights apply only when there is exactly one per control point.
    const bool rational = int(weights.size()) == n;
    const double tStart = knots[size_t(degree)], tEnd = knots[size_t(n)];
    const int spans = std::max(1, n - degree);
    const int samples = std::min(spans * std::max(samplesPerSpan, 1), 4096);
    std::vector<double> wx(static_cast<size_t>(order)), wy(static_cast<size_t>(order)), ww(static_cast<size_t>(order));
    out.reserve(size_t(samples) + 1);
    for (int s = 0; s <= samples; ++s) {
        // The last sample is set exactly to tEnd so rounding cannot pass it.
        const double t = s == samples ? tEnd : tStart + (tEnd - tStart) * s / samples;
        // Knot span k with knots[k] <= t < knots[k+1], k in [degree, n-1].
        int k = degree;
        // Stopping at n - 1 makes t = tEnd use the last non-empty span.
        while (k < n - 1 && t >= knots[size_t(k + 1)])
            ++k;
        // Points are multiplied by their weights so that rational curves blend in homogeneous
        // coordinates; the weights are divided out after the blending.
        for (int j = 0; j <= degree; ++j) {
            const int idx = k - degree + j;
            const double w = rational ? weights[size_t(idx)] : 1.0;
            wx[size_t(j)] = control[size_t(idx)].x() * w;
            wy[size_t(j)] = control[size_t(idx)].y() * w;
            ww[size_t(j)] = w;
        }
        // de Boor.
        for (int r = 1; r <= degree; ++r) {
            for (int j = degree; j >= r; --j) {
                const int i = k - degree + j;
                const double den = knots[size_t(i + degree - r + 1)] - knots[size_t(i)];
                // Repeated knots make den zero, and alpha 0 then keeps the lower point.
                const double alpha = den == 0 ? 0 : (t - knots[size_t(i)]) / den;
                wx[size_t(j)] = (1 - alpha) * wx[size_t(j - 1)] + alpha * wx[size_t(j)];
                wy[size_t(j)] = (1 - alpha) * wy[size_t(j - 1)] + alpha * wy[size_t(j)];
                ww[size_t(j)] = (1 - alpha) * ww[size_t(j - 1)] + alpha * ww[size_t(j)];
            }
        }
        // A zero blended weight is taken as 1, so the division stays finite.
        const double w = ww[size_t(degree)] == 0 ? 1 : ww[size_t(degree)];
        out.emplace_back(wx[size_t(degree)] / w, wy[size_t(degree)] / w);
    }
    return out;
}

} // namespace tambril::drawing
