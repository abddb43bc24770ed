/*
 * Walks one model-space figure at a time down to primitives for a PrimitiveSink. walk picks the
 * figure and gives it a budget, figure resolves its layer, stroke and mirroring, and one shape
 * overload per geometry kind then either sends areas, text and points straight to the sink or
 * passes point runs to run. run cuts dashes through dashed or passes the run whole to output,
 * which maps figure coordinates into drawing coordinates with the context's transform. Inserts and
 * dimensions recurse through block with a child Context that carries the by-block colour, line
 * type, weight and layer and a greater depth. Every primitive draws on budget_: a run costs its
 * point count, each area, text or dot costs one, and walking stops at zero.
 */
#include "drawing/figureWalker.h"

#include <algorithm>
#include <cmath>

namespace tambril::drawing {

namespace {

// A grid insert with more copies than this (rows times columns) is not drawn at all; 400 by 300 =
// 120,000 copies, for example, is skipped.
constexpr long long kMaxArrayCopies = 100000;

} // namespace

double transformScale(const QTransform &t)
{
    // The lengths of the images of the x and y unit vectors, averaged. A uniform scale by 2 gives
    // 2, a scale of 2 along x and 4 along y gives 3, and a rotation leaves the result unchanged.
    const double sx = std::hypot(t.m11(), t.m12());
    const double sy = std::hypot(t.m21(), t.m22());
    return (sx + sy) / 2;
}

FigureWalker::FigureWalker(const Document &doc, PrimitiveSink &sink)
    : doc_(doc), sink_(sink)
{
    // The header's line-type scale, replaced by 1 when it is zero, negative, NaN or not usable, so
    // that dash lengths stay finite and positive.
    ltscale_ = doc.lineTypeScale();
    if (!(ltscale_ > 0) || !usable(ltscale_))
        ltscale_ = 1;
    // Read once here, so a change in the sink's view afterwards is not seen by this walker.
    interest_ = sink.interest();
    unitsPerPixel_ = sink.unitsPerPixel();
}

void FigureWalker::walk(qsizetype index)
{
    // An out-of-range index, an erased figure or a paper-space figure gives nothing.
    if (index < 0 || size_t(index) >= doc_.entities.size())
        return;
    const Entity &e = doc_.entities[size_t(index)];
    if (e.erased || e.paperSpace)
        return;
    // Primitives are tagged with this figure's index at depth 0; block raises the depth while it
    // walks and restores it afterwards.
    origin_ = {index, 0};
    Context c;
    c.highlighted = doc_.selection.highlighted(e.id);
    // The figure draws from a budget of its own; what it leaves goes back to the whole.
    const long long whole = budget_;
    // The share is a fifth of what is left, but at least 100,000 points, or the whole when less
    // than that remains: with 20,000,000 left a figure may use 4,000,000, and with 50,000 left it
    // may use all 50,000.
    const long long share = std::max<long long>(whole / 5, std::min<long long>(whole, 100'000));
    budget_ = share;
    figure(e, c);
    // Only what the figure used comes off the whole, and a share overspent below zero counts as
    // fully spent. Whole 20,000,000, share 4,000,000 and 3,999,000 left after the figure means
    // 1,000 were used, so 19,999,000 remain.
    budget_ = whole - (share - std::max<long long>(budget_, 0));
}

bool FigureWalker::layerShown(int layer) const
{
    // A layer index outside the table counts as shown, so a figure without a valid layer still
    // draws.
    if (layer < 0 || size_t(layer) >= doc_.layers.size())
        return true;
    const Layer &l = doc_.layers[size_t(layer)];
    return !l.off && !l.frozen;
}

Stroke FigureWalker::strokeOf(const Entity &e, const Context &c, int layer) const
{
    Stroke s;
    const Layer *l = layer >= 0 && size_t(layer) < doc_.layers.size() ? &doc_.layers[size_t(layer)] : nullptr;
    // By layer takes the layer's colour (7 without a valid layer), by block takes the enclosing
    // insert's colour from the context, and anything else is the figure's own index.
    if (e.colour == kByLayer) {
        s.colour = l ? l->colour : 7;
        s.trueColour = l ? l->trueColour : 0;
    } else if (e.colour == kByBlock) {
        s.colour = c.blockColour;
        s.trueColour = c.blockTrueColour;
    } else {
        s.colour = e.colour;
    }
    // The figure's own true colour wins over any resolved index colour, including one that came
    // from its layer or block.
    if (e.trueColour)
        s.trueColour = e.trueColour;
    // Weight follows the same by-layer and by-block rule, with -3 when there is no valid layer.
    if (e.lineWeight == kWeightByLayer)
        s.lineWeight = l ? l->lineWeight : -3;
    else if (e.lineWeight == kWeightByBlock)
        s.lineWeight = c.blockWeight;
    else
        s.lineWeight = e.lineWeight;
    s.highlighted = c.highlighted;
    return s;
}

int FigureWalker::lineTypeOf(const Entity &e, const Context &c, int layer) const
{
    if (e.lineType == kLineTypeByLayer) {
        if (layer >= 0 && size_t(layer) < doc_.layers.size())
            return doc_.layers[size_t(layer)].lineType;
        // -1 is continuous, so a by-layer line type with no valid layer is drawn solid.
        return -1;
    }
    if (e.lineType == kLineTypeByBlock)
        return c.blockLineType;
    return e.lineType;
}

double FigureWalker::tolerance(const Context &c) const
{
    // 0 asks for full detail; shapes then take a tolerance from their own size, such as radius /
    // 1000.
    if (unitsPerPixel_ <= 0)
        return 0;
    // The largest allowed deviation of a cut curve: 0.4 device pixel, brought back to figure units
    // through the context's scale. At 0.01 units per pixel and scale 2 this gives 0.002. The
    // 1e-300 floor keeps a zero scale from dividing by zero.
    return unitsPerPixel_ * 0.4 / std::max(c.scale, 1e-300);
}

void FigureWalker::output(const QPointF *pts, size_t n, bool closed, const Context &c, const Stroke &s)
{
    // Each run costs its point count. Once the budget is at or below zero nothing more goes out,
    // though the last run sent may have pushed it negative.
    if (n == 0 || budget_ <= 0)
        return;
    budget_ -= static_cast<long long>(n);
    // With an identity transform the points go to the sink as given, without a copy.
    if (c.t.isIdentity()) {
        sink_.polyline(pts, n, closed, s, origin_);
        return;
    }
    // One buffer per thread, reused so that mapping does not allocate for every run; the next
    // mapped run on the same thread overwrites what the sink was given.
    thread_local std::vector<QPointF> mapped;
    mapped.resize(n);
    for (size_t i = 0; i < n; ++i)
        mapped[i] = c.t.map(pts[i]);
    sink_.polyline(mapped.data(), n, closed, s, origin_);
}

void FigureWalker::run(const std::vector<QPointF> &pts, bool closed, const Entity &e, const Context &c,
                       const Stroke &s, int layer)
{
    if (pts.empty())
        return;
    const int lt = lineTypeOf(e, c, layer);
    // Dashing needs a line type index inside the table and a pixel size; otherwise the run goes
    // out whole.
    if (lt >= 0 && size_t(lt) < doc_.lineTypes.size() && unitsPerPixel_ > 0) {
        const LineType &type = doc_.lineTypes[size_t(lt)];
        const double scale = ltscale_ * (e.lineTypeScale > 0 ? e.lineTypeScale : 1);
        // The pattern's length on screen in pixels. A pattern 10 units long, with every scale at 1
        // and 5 units per pixel, is 2 pixels and so is drawn continuous.
        const double patternPixels = type.length() * scale * c.scale / unitsPerPixel_;
        // A pattern finer than a few pixels is drawn as a continuous line, as CAD programs do.
        if (type.pattern.size() >= 2 && patternPixels >= 4 && std::isfinite(patternPixels)) {
            dashed(pts, type, scale, c, s);
            // dashed only emits open pieces, so a closed run has its closing edge dashed as a
            // second run, where the pattern starts over.
            if (closed && pts.size() > 2) {
                const std::vector<QPointF> back{pts.back(), pts.front()};
                dashed(back, type, scale, c, s);
            }
            return;
        }
    }
    output(pts.data(), pts.size(), closed, c, s);
}

void FigureWalker::dashed(const std::vector<QPointF> &pts, const LineType &lt, double patternScale, const Context &c,
                          const Stroke &s)
{
    double total = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        total += distance(pts[i - 1], pts[i]);
    const double period = lt.length() * patternScale;
    // A period that is not positive, or more than 200,000 repeats along the run, sends the run out
    // undashed and open rather than cutting it into that many pieces.
    if (!(period > 0) || total / period > 200000) {
        output(pts.data(), pts.size(), false, c, s);
        return;
    }
    // The length a zero element (a dot) is drawn at: half a pixel in figure units, or a hundredth
    // of the period when the sink gives no pixel size.
    const double dot = unitsPerPixel_ > 0 ? unitsPerPixel_ / std::max(c.scale, 1e-300) * 0.5 : period / 100;
    std::vector<QPointF> piece;
    size_t k = 0;              // pattern element
    double left = std::abs(lt.pattern[0]) * patternScale; // what is left of it
    // A positive element is a dash that is drawn, a negative one is a gap, and a zero one is a dot
    // drawn at the dot length.
    bool draw = lt.pattern[0] >= 0;
    if (lt.pattern[0] == 0)
        left = dot;
    for (size_t i = 1; i < pts.size(); ++i) {
        QPointF a = pts[i - 1];
        const QPointF b = pts[i];
        double seg = distance(a, b);
        if (draw && piece.empty())
            piece.push_back(a);
        // Closes the current element wherever it ends inside this segment. Pattern {5, -3} at
        // scale 1 over one segment of 12: the dash ends at 5 and is output, the gap runs to 8, and
        // a new dash opens at 8; 4 is left of the segment, so left becomes 1 and the dash runs on
        // to the end.
        while (seg > left) {
            const QPointF at = a + (b - a) * (left / seg);
            if (draw) {
                piece.push_back(at);
                output(piece.data(), piece.size(), false, c, s);
                piece.clear();
            }
            seg -= left;
            a = at;
            // The pattern wraps to its first element after its last.
            k = (k + 1) % lt.pattern.size();
            const double len = lt.pattern[k] * patternScale;
            draw = len >= 0;
            left = len == 0 ? dot : std::abs(len);
            if (draw)
                piece.push_back(a);
        }
        // Whatever part of the element this segment did not use carries into the next segment, so
        // dashes bend round vertices instead of restarting at them.
        left -= seg;
        if (draw)
            piece.push_back(b);
    }
    // Sends the dash still open at the end of the run; a piece of a single point is dropped.
    if (draw && piece.size() >= 2)
        output(piece.data(), piece.size(), false, c, s);
}

void FigureWalker::figure(const Entity &e, const Context &c)
{
    // The budget check here also stops the figures of a block once the budget runs out part way
    // through an insert.
    if (!e.drawable || e.invisible || e.erased || budget_ <= 0)
        return;
    int layer = e.layer;
    // A figure on layer "0" inside a block takes the layer of the insert it is drawn through. In
    // model space insertLayer is -1, so the figure keeps its own layer.
    if (c.insertLayer >= 0 && layer >= 0 && size_t(layer) < doc_.layers.size() &&
        doc_.layers[size_t(layer)].name == QLatin1String("0"))
        layer = c.insertLayer;
    // Visibility is checked on the resolved layer, so a layer-0 block figure is hidden together
    // with its insert's layer.
    if (!layerShown(layer))
        return;
    const Stroke s = strokeOf(e, c, layer);
    Context fc = c;
    // A mirrored figure has ocsTransform(true) put before the context's transform in fc. Ellipses
    // are left out here because their shape negates the axis ratio instead. Each shape chooses c
    // or fc, and lines, ellipses, multiline text, leaders and splines use c.
    if (e.mirrored && e.type != EntityType::Ellipse)
        fc.t = ocsTransform(true) * c.t;
    const Drawn d{e, c, fc, s, layer, tolerance(c)};
    std::visit([&](const auto &g) { shape(g, d); }, e.geometry);
}

// ---- the shapes of each kind

void FigureWalker::shape(const LineGeom &g, const Drawn &d)
{
    run({g.a, g.b}, false, d.e, d.c, d.s, d.layer);
}

void FigureWalker::shape(const PointGeom &g, const Drawn &d)
{
    --budget_;
    sink_.point(d.c.t.map(g.p), d.s, origin_);
}

void FigureWalker::shape(const CircleGeom &g, const Drawn &d)
{
    std::vector<QPointF> pts;
    appendArc(pts, g.centre, g.radius, 0, 2 * M_PI, d.tol > 0 ? d.tol : g.radius / 1000);
    // The closing point that appendArc adds at 2π repeats the start, so it is dropped and the run
    // drawn closed instead.
    pts.pop_back();
    run(pts, true, d.e, d.fc, d.s, d.layer);
}

void FigureWalker::shape(const ArcGeom &g, const Drawn &d)
{
    std::vector<QPointF> pts;
    // Arc angles are kept in degrees and converted here.
    appendArc(pts, g.centre, g.radius, degToRad(g.start), degToRad(g.end), d.tol > 0 ? d.tol : g.radius / 1000);
    run(pts, false, d.e, d.fc, d.s, d.layer);
}

void FigureWalker::shape(const EllipseGeom &g, const Drawn &d)
{
    std::vector<QPointF> pts;
    const double r = std::hypot(g.major.x(), g.major.y());
    // A mirrored ellipse passes a negated ratio to appendEllipse in place of the mirror transform
    // in fc.
    appendEllipse(pts, g.centre, g.major, d.e.mirrored ? -g.ratio : g.ratio, g.start, g.end, d.tol > 0 ? d.tol : r / 1000);
    run(pts, false, d.e, d.c, d.s, d.layer);
}

void FigureWalker::shape(const TextGeom &g, const Drawn &d)
{
    const EntityType type = d.e.type;
    // Bit 1 of the attribute flags hides attributes and attribute definitions; plain text ignores
    // it.
    if (type != EntityType::Text && (g.attributeFlags & 1))
        return;
    // A definition shows in model space; inside a block only a constant one does.
    const bool definition = type == EntityType::AttributeDefinition;
    if (definition && d.c.depth > 0 && !(g.attributeFlags & 2))
        return;
    TextGeom shown = g;
    // A non-constant definition in model space with no default text shows its tag, so that it is
    // not drawn as nothing.
    if (definition && !(g.attributeFlags & 2) && d.c.depth == 0 && shown.text.isEmpty())
        shown.text = g.tag;
    const TextRun r = layoutText(doc_, shown, false);
    // An empty layout costs nothing.
    if (r.text.isEmpty())
        return;
    --budget_;
    // Font units go to figure coordinates through toDrawing, then to drawing coordinates through
    // fc.t.
    sink_.text(r, r.toDrawing * d.fc.t, d.s, origin_);
}

void FigureWalker::shape(const MTextGeom &g, const Drawn &d)
{
    // Each run of the layout costs one, and empty runs are skipped.
    for (const TextRun &r : layoutMText(doc_, g, false)) {
        if (r.text.isEmpty())
            continue;
        --budget_;
        sink_.text(r, r.toDrawing * d.c.t, d.s, origin_);
    }
}

void FigureWalker::shape(const PolylineGeom &g, const Drawn &d)
{
    polylineFigure(d.e, g, d.fc, d.s, d.layer);
}

void FigureWalker::shape(const SolidGeom &g, const Drawn &d)
{
    const QTransform &t = d.fc.t;
    if (d.e.type != EntityType::Face3d) {
        // SOLID and TRACE: a filled quadrilateral, its corners in the order 1, 2, 4, 3.
        std::vector<std::vector<QPointF>> loops{{t.map(g.p[0]), t.map(g.p[1]), t.map(g.p[3]), t.map(g.p[2])}};
        // An area costs one unit of budget however many corners it has.
        --budget_;
        sink_.area(loops, d.s, origin_);
        return;
    }
    // A 3D face draws its four edges p[k] to p[k+1], and edge k is hidden when bit k of
    // invisibleEdges is set: 0b0100, for example, hides p[2] to p[3]. Zero-length edges, as when a
    // triangle repeats a corner, are skipped.
    for (int k = 0; k < 4; ++k) {
        if (g.invisibleEdges & (1 << k))
            continue;
        const std::vector<QPointF> edge{g.p[k], g.p[(k + 1) % 4]};
        if (edge[0] != edge[1])
            run(edge, false, d.e, d.fc, d.s, d.layer);
    }
}

void FigureWalker::shape(const InsertGeom &g, const Drawn &d)
{
    insertFigure(d.e, g, d.fc, d.s, d.layer);
    // Attributes are drawn with the insert's own context rather than inside the block, so an array
    // insert shows them once and not once per copy.
    for (const Entity &a : g.attributes)
        figure(a, d.c);
}

void FigureWalker::shape(const HatchGeom &g, const Drawn &d)
{
    if (!g.solid) {
        // A pattern fill is drawn as its boundary; the pattern stays with the figure.
        for (const auto &loop : g.loops)
            run(loop, true, d.e, d.fc, d.s, d.layer);
        return;
    }
    // Every loop is mapped into drawing coordinates and all of them go out as a single even-odd
    // area, so inner loops cut holes.
    std::vector<std::vector<QPointF>> loops;
    for (const auto &loop : g.loops) {
        loops.emplace_back();
        for (const QPointF &p : loop)
            loops.back().push_back(d.fc.t.map(p));
    }
    --budget_;
    sink_.area(loops, d.s, origin_);
}

void FigureWalker::shape(const DimensionGeom &g, const Drawn &d)
{
    const Context &c = d.c;
    // A dimension's block draws only when it has one, is not cyclic and the depth limit allows. It
    // is placed by translation alone.
    if (g.block < 0 || doc_.blocks[size_t(g.block)].cyclic || c.depth >= kMaxBlockDepth)
        return;
    QTransform t;
    t.translate(g.insert.x(), g.insert.y());
    Context inner = c;
    inner.t = t * c.t;
    // As with an insert, the dimension's own stroke becomes the by-block values for the figures of
    // its block.
    inner.blockColour = d.s.colour;
    inner.blockTrueColour = d.s.trueColour;
    inner.blockLineType = lineTypeOf(d.e, c, d.layer);
    inner.blockWeight = d.s.lineWeight;
    inner.insertLayer = d.layer;
    inner.depth = c.depth + 1;
    inner.highlighted = d.s.highlighted;
    block(g.block, inner.t, inner);
}

void FigureWalker::shape(const LeaderGeom &g, const Drawn &d)
{
    run(g.vertices, false, d.e, d.c, d.s, d.layer);
    if (!g.arrowhead || g.vertices.size() < 2 || g.vertices[0] == g.vertices[1])
        return;
    // The arrowhead length is $DIMASZ (0.18 when unset) times $DIMSCALE, and the scale is floored
    // at 1e-9 so the length stays positive. At 0.18 and scale 1 the head is 0.18 long and 0.06
    // wide at its base.
    const double size = doc_.headerNumber("$DIMASZ", 0.18) * std::max(doc_.headerNumber("$DIMSCALE", 1), 1e-9);
    const QPointF tip = g.vertices[0];
    // A unit direction from the tip toward the second vertex; coincident first vertices returned
    // above, so there is no division by zero.
    const QPointF dir = (g.vertices[1] - tip) / distance(g.vertices[1], tip);
    const QPointF side(-dir.y(), dir.x());
    const QPointF base = tip + dir * size;
    const QTransform &t = d.c.t;
    std::vector<std::vector<QPointF>> loops{{t.map(tip), t.map(base + side * size / 6), t.map(base - side * size / 6)}};
    --budget_;
    sink_.area(loops, d.s, origin_);
}

void FigureWalker::shape(const SplineGeom &g, const Drawn &d)
{
    // The spline's stored points are drawn as a plain run.
    run(g.points, false, d.e, d.c, d.s, d.layer);
}

// Kept figures draw nothing.
void FigureWalker::shape(const KeptGeom &, const Drawn &)
{
}

void FigureWalker::polylineFigure(const Entity &e, const PolylineGeom &g, const Context &c, const Stroke &s, int layer)
{
    const auto &v = g.vertices;
    if (g.flags & 16) {
        // A polygon mesh: m rows of n vertices, drawn as its grid lines.
        const int m = g.meshM, n = g.meshN;
        // A mesh that claims more vertices than it has is skipped. With m = 2 and n = 3 the rows
        // are v0-v2 and v3-v5 and the columns v0-v3, v1-v4 and v2-v5; rows close when flag 32 is
        // set and columns when flag 1 is.
        if (m <= 0 || n <= 0 || size_t(m) * size_t(n) > v.size())
            return;
        for (int i = 0; i < m; ++i) {
            std::vector<QPointF> row;
            for (int j = 0; j < n; ++j)
                row.push_back(v[size_t(i * n + j)].p);
            run(row, g.flags & 32, e, c, s, layer);
        }
        for (int j = 0; j < n; ++j) {
            std::vector<QPointF> col;
            for (int i = 0; i < m; ++i)
                col.push_back(v[size_t(i * n + j)].p);
            run(col, g.flags & 1, e, c, s, layer);
        }
        return;
    }
    if (g.flags & 64) {
        // A polyface mesh: the face records name their corners (1-based; negative: edge hidden).
        std::vector<QPointF> corners;
        // Non-face vertices are the corners, numbered from 1 in their order.
        for (const Vertex &x : v)
            if (!x.isFace)
                corners.push_back(x.p);
        for (const Vertex &f : v) {
            if (!f.isFace)
                continue;
            int count = 0;
            // A face record lists up to four corners and ends at its first 0.
            while (count < 4 && f.face[count] != 0)
                ++count;
            for (int k = 0; k < count; ++k) {
                // A negative start hides that edge, while the end takes its absolute value. Face
                // {1, -2, 3, 0} has count 3: edges 1→2 and 3→1 are drawn and the edge starting at
                // -2 is skipped. Indices out of range are skipped too.
                const long long a = f.face[k], b = std::llabs(f.face[(k + 1) % count]);
                const long long n = (long long)corners.size();
                if (a <= 0 || a > n || b == 0 || b > n)
                    continue;
                run({corners[size_t(a - 1)], corners[size_t(b - 1)]}, false, e, c, s, layer);
            }
        }
        return;
    }
    const size_t n = v.size();
    if (n == 0)
        return;
    // A closed polyline of two or fewer vertices is drawn open.
    const bool closed = g.closed() && n > 2;
    // A tolerance of 0 makes each bulged segment use a hundredth of its chord instead.
    const double tol = tolerance(c) > 0 ? tolerance(c) : 0;
    bool wide = false;
    for (const Vertex &x : v)
        wide = wide || x.startWidth > 0 || x.endWidth > 0;
    // Any non-zero start or end width, or a constant width, makes the polyline wide.
    wide = wide || g.constantWidth > 0;
    // One pixel in figure units. It is 0 without a pixel size, so every positive width is then
    // drawn as a band.
    const double pixel = unitsPerPixel_ > 0 ? unitsPerPixel_ / std::max(c.scale, 1e-300) : 0;
    if (wide) {
        // Each segment as a filled band from its start width to its end width.
        bool drawnAsBands = false;
        const size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const Vertex &a = v[i];
            const Vertex &b = v[(i + 1) % n];
            double sw = a.startWidth, ew = a.endWidth;
            // The constant width applies only to a segment that has no width of its own.
            if (g.constantWidth > 0 && sw == 0 && ew == 0)
                sw = ew = g.constantWidth;
            // A segment no wider than a pixel is left out of the bands.
            if (std::max(sw, ew) <= pixel)
                continue;
            std::vector<QPointF> centre{a.p};
            // The segment's centre line, starting at a.p and cut along its bulge.
            appendBulgeSegment(centre, a.p, b.p, a.bulge, tol > 0 ? tol : distance(a.p, b.p) / 100);
            const size_t m = centre.size();
            if (m < 2)
                continue;
            double length = 0;
            std::vector<double> at(m, 0);
            for (size_t k = 1; k < m; ++k)
                at[k] = length += distance(centre[k - 1], centre[k]);
            std::vector<QPointF> left, right;
            for (size_t k = 0; k < m; ++k) {
                const QPointF d = k + 1 < m ? centre[k + 1] - centre[k] : centre[k] - centre[k - 1];
                const double dl = std::hypot(d.x(), d.y());
                // A repeated point has no direction and gets no edge points.
                if (dl == 0)
                    continue;
                const QPointF normal(-d.y() / dl, d.x() / dl);
                const double w = (length > 0 ? sw + (ew - sw) * at[k] / length : sw) / 2;
                left.push_back(c.t.map(centre[k] + normal * w));
                right.push_back(c.t.map(centre[k] - normal * w));
            }
            // The left side forward, then the right side backward, give one outline around the
            // band.
            std::reverse(right.begin(), right.end());
            left.insert(left.end(), right.begin(), right.end());
            --budget_;
            sink_.area({left}, s, origin_);
            drawnAsBands = true;
        }
        // Only when no segment was drawn as a band is the polyline drawn below as a centre line.
        if (drawnAsBands)
            return;
    }
    std::vector<QPointF> pts{v[0].p};
    for (size_t i = 0; i + 1 < n; ++i)
        appendBulgeSegment(pts, v[i].p, v[i + 1].p, v[i].bulge, tol > 0 ? tol : distance(v[i].p, v[i + 1].p) / 100);
    // When the last vertex has a bulge, the closing arc is appended and the run sent open, because
    // its points already return to the start; a straight close uses the closed flag instead.
    if (closed && v[n - 1].bulge != 0) {
        appendBulgeSegment(pts, v[n - 1].p, v[0].p, v[n - 1].bulge, tol > 0 ? tol : distance(v[n - 1].p, v[0].p) / 100);
        run(pts, false, e, c, s, layer);
        return;
    }
    run(pts, closed, e, c, s, layer);
}

void FigureWalker::insertFigure(const Entity &e, const InsertGeom &g, const Context &c, const Stroke &s, int layer)
{
    if (g.block < 0 || size_t(g.block) >= doc_.blocks.size() || doc_.blocks[size_t(g.block)].cyclic ||
        c.depth >= kMaxBlockDepth)
        return;
    const Block &b = doc_.blocks[size_t(g.block)];
    const Box inner = doc_.blockBox(g.block);
    // A block with an empty box has nothing to draw and gives no box to cull copies against.
    if (inner.isEmpty())
        return;
    const int rows = std::max(g.rows, 1), columns = std::max(g.columns, 1);
    if ((long long)rows * columns > kMaxArrayCopies)
        return;
    Context ic = c;
    ic.blockColour = s.colour;
    ic.blockTrueColour = s.trueColour;
    ic.blockLineType = lineTypeOf(e, c, layer);
    ic.blockWeight = s.lineWeight;
    ic.insertLayer = layer;
    ic.depth = c.depth + 1;
    ic.highlighted = s.highlighted;
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col) {
            const QTransform t = insertTransform(g, b.base, r, col) * c.t;
            const Box shown = inner.mapped(t);
            // Copies outside the sink's box of interest are skipped, unless that box is empty, in
            // which case every copy is wanted.
            if (!shown.intersects(interest_) && !interest_.isEmpty())
                continue;
            // A copy smaller than a pixel is a dot.
            if (unitsPerPixel_ > 0 && std::max(shown.width(), shown.height()) < unitsPerPixel_ * 0.75) {
                --budget_;
                sink_.point(shown.centre(), s, origin_);
                continue;
            }
            // The transform and scale change for each copy; the by-block values set above stay the
            // same for all copies.
            ic.t = t;
            ic.scale = transformScale(t);
            block(g.block, t, ic);
            // Stops the rest of the array once the budget is spent.
            if (budget_ <= 0)
                return;
        }
}

void FigureWalker::block(int blockIndex, const QTransform &t, const Context &inner)
{
    // The origin is restored afterwards, so primitives drawn after the block return to the
    // caller's depth.
    const Origin saved = origin_;
    origin_.depth = inner.depth;
    Context ic = inner;
    ic.t = t;
    ic.scale = transformScale(t);
    for (const Entity &be : doc_.blocks[size_t(blockIndex)].entities) {
        if (budget_ <= 0)
            break;
        // figure recurses again for any nested inserts, so the budget check before each figure
        // bounds the whole tree.
        figure(be, ic);
    }
    origin_ = saved;
}

} // namespace tambril::drawing
