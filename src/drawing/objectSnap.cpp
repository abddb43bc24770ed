/*
 * Finds the snap point for a picked point near the cursor. Each figure found in a box around the
 * cursor offers its own ends, middles, centres and insertion points. For crossings, perpendicular
 * feet and nearest points, a FigureWalker feeds the figures' drawn pieces into a SegmentSink,
 * which keeps the straight segments that touch the box. Every candidate within the aperture goes
 * into one list. The closest candidate wins, with ties broken by priority, and nearest-point
 * candidates count only when they are the only candidates.
 */
#include "drawing/objectSnap.h"

#include "drawing/figure.h"
#include "drawing/figureWalker.h"

#include <algorithm>

namespace tambril::drawing {

namespace {

// The straight pieces of the figures near the cursor, as drawn (blocks walked into).
class SegmentSink : public PrimitiveSink {
public:
    SegmentSink(const Box &area, double unitsPerPixel)
        : area_(area), unitsPerPixel_(unitsPerPixel)
    {
    }
    // objectSnap passes aperture / 20 as the drawing size of a pixel.
    double unitsPerPixel() const override { return unitsPerPixel_; }
    Box interest() const override { return area_; }
    void polyline(const QPointF *pts, size_t n, bool closed, const Stroke &, const Origin &o) override
    {
        // Each consecutive pair of points is one segment, so n of 0 or 1 yields none.
        for (size_t i = 1; i < n; ++i)
            add(pts[i - 1], pts[i], o);
        // The closing piece needs at least three points, since with two it would repeat the only
        // segment.
        if (closed && n > 2)
            add(pts[n - 1], pts[0], o);
    }
    // Every loop of a filled area counts as a closed outline.
    void area(const std::vector<std::vector<QPointF>> &loops, const Stroke &s, const Origin &o) override
    {
        for (const auto &loop : loops)
            polyline(loop.data(), loop.size(), true, s, o);
    }
    // Texts and points give no segments to snap to.
    void text(const TextRun &, const QTransform &, const Stroke &, const Origin &) override {}
    void point(QPointF, const Stroke &, const Origin &) override {}

    struct Segment {
        QPointF a, b;
        // An index into doc.entities, not the figure's id; objectSnap turns it into an id through
        // idOf.
        qsizetype entity;
    };
    std::vector<Segment> segments;

private:
    void add(QPointF a, QPointF b, const Origin &o)
    {
        QPointF ca = a, cb = b;
        // Clipping works on copies and only tests whether the piece touches the box; the whole
        // piece is stored, so a crossing or foot found later lies on the true segment.
        if (clipSegment(ca, cb, area_))
            segments.push_back({a, b, o.entity});
    }
    Box area_;
    double unitsPerPixel_;
};

// Ranks modes for ties at equal distance; the lower number wins.
int priority(SnapMode m)
{
    switch (m) {
    case SnapEndpoint: return 0;
    case SnapIntersection: return 1;
    case SnapMidpoint: return 2;
    case SnapCentre: return 3;
    case SnapInsertion: return 4;
    case SnapPerpendicular: return 5;
    default: return 6;
    }
}

// The figure's own snap points in drawing coordinates.
void figurePoints(const Entity &e, int mask, std::vector<std::pair<QPointF, SnapMode>> &out)
{
    const QTransform o = ocsTransform(e.mirrored && e.type != EntityType::Ellipse);
    const auto add = [&](QPointF p, SnapMode m) {
        if (mask & m)
            out.emplace_back(o.map(p), m);
    };
    if (const auto *g = e.get<LineGeom>()) {
        add(g->a, SnapEndpoint);
        add(g->b, SnapEndpoint);
        add((g->a + g->b) / 2, SnapMidpoint);
    } else if (const auto *g = e.get<PointGeom>()) {
        add(g->p, SnapEndpoint);
    } else if (const auto *g = e.get<CircleGeom>()) {
        add(g->centre, SnapCentre);
    } else if (const auto *g = e.get<ArcGeom>()) {
        // Arc angles are in degrees, and end is raised past start so that an arc over 0° has its
        // middle on the arc: start 350 and end 10 give end 370 and a midpoint at 360.
        double end = g->end;
        while (end < g->start)
            end += 360;
        const auto at = [&](double deg) {
            return g->centre + QPointF(g->radius * std::cos(degToRad(deg)), g->radius * std::sin(degToRad(deg)));
        };
        add(at(g->start), SnapEndpoint);
        add(at(end), SnapEndpoint);
        add(at((g->start + end) / 2), SnapMidpoint);
        add(g->centre, SnapCentre);
    } else if (const auto *g = e.get<EllipseGeom>()) {
        add(g->centre, SnapCentre);
    } else if (e.get<TextGeom>() || e.get<MTextGeom>() || e.get<InsertGeom>()) {
        // Inserts are mapped through the OCS transform, MText points are taken as stored, and
        // texts use textInsertionPoint.
        if (mask & SnapInsertion)
            out.emplace_back(e.get<InsertGeom>()   ? o.map(e.get<InsertGeom>()->p)
                             : e.get<MTextGeom>() ? e.get<MTextGeom>()->p
                                                  : textInsertionPoint(e),
                             SnapInsertion);
    } else if (const auto *g = e.get<PolylineGeom>()) {
        const auto &v = g->vertices;
        const size_t n = v.size();
        for (size_t i = 0; i < n; ++i) {
            // Face vertices offer no points.
            if (v[i].isFace)
                continue;
            add(v[i].p, SnapEndpoint);
            // The last vertex has a following piece only on a closed polyline, and the modulo
            // wraps it to the first vertex.
            if (i + 1 < n || g->closed()) {
                const Vertex &w = v[(i + 1) % n];
                BulgeArc arc;
                // A bulged piece offers its arc's middle and centre, in radians here; a straight
                // piece, or a bulge bulgeArc rejects, offers the chord's midpoint.
                if (v[i].bulge != 0 && bulgeArc(v[i].p, w.p, v[i].bulge, arc)) {
                    double end = arc.end;
                    while (end < arc.start)
                        end += 2 * M_PI;
                    const double mid = (arc.start + end) / 2;
                    add(arc.centre + QPointF(arc.radius * std::cos(mid), arc.radius * std::sin(mid)), SnapMidpoint);
                    add(arc.centre, SnapCentre);
                } else {
                    add((v[i].p + w.p) / 2, SnapMidpoint);
                }
            }
        }
    } else if (const auto *g = e.get<SolidGeom>()) {
        for (const QPointF &p : g->p)
            add(p, SnapEndpoint);
    } else if (const auto *g = e.get<LeaderGeom>()) {
        for (const QPointF &p : g->vertices)
            add(p, SnapEndpoint);
    } else if (const auto *g = e.get<SplineGeom>(); g && !g->points.empty()) {
        add(g->points.front(), SnapEndpoint);
        add(g->points.back(), SnapEndpoint);
    }
}

} // namespace

std::optional<Snap> objectSnap(const Document &doc, QPointF cursor, double aperture, int mask, std::optional<QPointF> base)
{
    // The negated test also rejects an aperture that is NaN.
    if (mask == 0 || !(aperture > 0))
        return std::nullopt;
    // The box only preselects figures; consider keeps only points within the round aperture.
    const Box area = Box::around(cursor, aperture);
    const std::vector<qsizetype> near = doc.entitiesIn(area);
    std::vector<Snap> found;
    const auto consider = [&](QPointF p, SnapMode m, quint32 figure) {
        if (distance(p, cursor) <= aperture)
            found.push_back({p, m, figure});
    };

    std::vector<std::pair<QPointF, SnapMode>> points;
    for (const qsizetype i : near) {
        const Entity &e = doc.entities[size_t(i)];
        if (e.erased || e.invisible)
            continue;
        points.clear();
        figurePoints(e, mask, points);
        for (const auto &[p, m] : points)
            consider(p, m, e.id);
    }

    // Crossings, perpendicular feet and nearest points come from the pieces as drawn.
    if (mask & (SnapIntersection | SnapPerpendicular | SnapNearest)) {
        // The budget caps how much the walker may emit for the figures near the cursor.
        SegmentSink sink(area, aperture / 20);
        FigureWalker walker(doc, sink);
        walker.setBudget(500'000);
        for (const qsizetype i : near)
            walker.walk(i);
        const auto &s = sink.segments;
        const auto idOf = [&](qsizetype entity) { return doc.entities[size_t(entity)].id; };
        // Pairs are tested only among the first 2000 segments, which bounds this at about two
        // million tests.
        if (mask & SnapIntersection)
            for (size_t a = 0; a < s.size() && a < 2000; ++a)
                for (size_t b = a + 1; b < s.size() && b < 2000; ++b) {
                    QPointF at;
                    // Pieces that only meet end to end along one figure are not a crossing.
                    if (s[a].entity == s[b].entity && (s[a].b == s[b].a || s[a].a == s[b].b))
                        continue;
                    // A crossing is credited to the first piece's figure.
                    if (segmentIntersection(s[a].a, s[a].b, s[b].a, s[b].b, at))
                        consider(at, SnapIntersection, idOf(s[a].entity));
                }
        for (const auto &seg : s) {
            if ((mask & SnapPerpendicular) && base) {
                const QPointF d = seg.b - seg.a;
                const double len2 = QPointF::dotProduct(d, d);
                if (len2 > 0) {
                    // t is the base point's projection along the segment, and values from 0 to 1
                    // keep the foot on it: base (1,1) on segment (0,0)–(2,0) gives t 0.5 and foot
                    // (1,0). Zero-length segments are skipped before the division.
                    const double t = QPointF::dotProduct(*base - seg.a, d) / len2;
                    if (t >= 0 && t <= 1)
                        consider(seg.a + d * t, SnapPerpendicular, idOf(seg.entity));
                }
            }
            if (mask & SnapNearest)
                consider(closestOnSegment(cursor, seg.a, seg.b), SnapNearest, idOf(seg.entity));
        }
    }
    if (found.empty())
        return std::nullopt;
    // The nearest point wins; the nearest-point snap only where nothing else is near.
    const bool onlyNearest = std::all_of(found.begin(), found.end(), [](const Snap &f) { return f.mode == SnapNearest; });
    std::optional<Snap> best;
    for (const Snap &f : found) {
        if (!onlyNearest && f.mode == SnapNearest)
            continue;
        if (!best) {
            best = f;
            continue;
        }
        const double d = distance(f.point, cursor), bd = distance(best->point, cursor);
        // Distances within 1e-12 count as equal, and then the mode's priority decides.
        if (d < bd - 1e-12 || (std::abs(d - bd) <= 1e-12 && priority(f.mode) < priority(best->mode)))
            best = f;
    }
    return best;
}

} // namespace tambril::drawing
