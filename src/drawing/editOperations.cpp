/*
 * Builds affine maps for move, rotate, scale and mirror, and applies them to drawing figures in
 * place. It also explodes polylines, inserts and dimensions into plain figures, and trims, extends
 * and breaks curves. transformEntity hands each geometry kind to GeometryMapper. Under a map that
 * is not a similarity, circles and arcs become ellipses, and a dimension becomes an insert of a
 * new anonymous block added to the document. Trim, extend and break first turn a line, arc, circle
 * or 2D polyline into a Path of Pieces, whose parameter's integer part picks a piece. They then
 * find crossings with edge figures as path parameters and return new figures in a CutResult,
 * leaving the target itself untouched.
 */
#include "drawing/editOperations.h"

#include "drawing/textLayout.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tambril::drawing {

namespace {

constexpr double kTwoPi = 2 * M_PI;
// Slack with which a crossing parameter still counts as lying on its piece (see onPiece).
constexpr double kEps = 1e-9;

// Mapping the origin too and subtracting drops t's translation, so only the linear part acts on
// the direction v.
QPointF vectorOf(const QTransform &t, QPointF v)
{
    return t.map(v) - t.map(QPointF(0, 0));
}

double lengthOf(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

double angleOf(QPointF v)
{
    return std::atan2(v.y(), v.x());
}

double normalised(double a) // into [0, 2 pi)
{
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// A negative determinant means the map turns the sense of rotation round, as a mirror does; the
// arc, ellipse, polyline and text code reverses directions on it.
bool reflects(const QTransform &t)
{
    return t.determinant() < 0;
}

// Whether t keeps shapes (a uniform scale, a turn, a move, maybe one reflection).
bool similar(const QTransform &t)
{
    // Compares the images of the two unit axes: equal lengths and a zero dot product, each within
    // 1e-9 relative to the lengths. Example: a scale of 2 by 1 maps them to (2,0) and (0,1), whose
    // lengths differ, so the result is false.
    const QPointF ux = vectorOf(t, {1, 0}), uy = vectorOf(t, {0, 1});
    const double lx = lengthOf(ux), ly = lengthOf(uy);
    return std::abs(lx - ly) <= 1e-9 * std::max(lx, ly) && std::abs(QPointF::dotProduct(ux, uy)) <= 1e-9 * lx * ly;
}

// The square root of |det| is exactly the uniform factor of a similarity; for any other map it is
// the factor that keeps areas, about 1.414 for a scale of 2 by 1.
double scaleOf(const QTransform &t)
{
    return std::sqrt(std::abs(t.determinant()));
}

// Where a text's characters stand: the middle of its box.
QPointF textCentre(const Document &doc, const Entity &e)
{
    // A plain text averages the four corners of its laid-out quad. A multiline text takes the
    // centre of the union of its runs' boxes, or its insertion point when that union is empty. Any
    // other kind gives the origin.
    if (const auto *t = e.get<TextGeom>()) {
        const auto q = layoutText(doc, *t, e.mirrored).quad();
        return (q[0] + q[1] + q[2] + q[3]) / 4;
    }
    if (const auto *m = e.get<MTextGeom>()) {
        Box b;
        for (const TextRun &r : layoutMText(doc, *m, e.mirrored))
            b.add(r.box());
        return b.isEmpty() ? m->p : b.centre();
    }
    return {};
}

// The rotation (degrees) a readable text takes under t: its direction mapped, turned round when it
// would read right to left after a reflection.
double readableRotation(double degrees, const QTransform &t)
{
    // Only the direction is mapped. Example: under x -> -x a rotation of 0 maps to 180 degrees;
    // because the map reflects and the cosine is negative, half a turn is added, giving 360, which
    // reads left to right again.
    const QPointF d = vectorOf(t, {std::cos(degToRad(degrees)), std::sin(degToRad(degrees))});
    double a = angleOf(d);
    if (reflects(t)) {
        const double c = std::cos(a), s = std::sin(a);
        if (c < -1e-9 || (std::abs(c) <= 1e-9 && s < 0))
            a += M_PI;
    }
    return radToDeg(a);
}

void transformText(const Document &doc, Entity &e, const QTransform &t)
{
    // Taken from the text as it still is. The shift below compares it with a fresh layout of the
    // changed text, so this line must come before the fields are changed.
    const QPointF centre = t.map(textCentre(doc, e));
    // Height (and multiline width) scale uniformly by k; for a non-similar map the TextGeom case
    // of GeometryMapper corrects the height and width factor afterwards.
    const double k = scaleOf(t);
    if (auto *g = e.get<TextGeom>()) {
        g->first = t.map(g->first);
        g->second = t.map(g->second);
        g->height *= k;
        g->rotation = readableRotation(g->rotation, t);
    } else if (auto *m = e.get<MTextGeom>()) {
        m->p = t.map(m->p);
        m->height *= k;
        m->width *= k;
        m->rotation = readableRotation(m->rotation, t);
    }
    // The characters go where the mirrored box went.
    const QPointF shift = centre - textCentre(doc, e);
    if (auto *g = e.get<TextGeom>()) {
        g->first += shift;
        g->second += shift;
    } else if (auto *m = e.get<MTextGeom>()) {
        m->p += shift;
    }
}

// A circle or arc under an affine map that is not a similarity: an ellipse.
void circleToEllipse(Entity &e, QPointF centre, double radius, double startDeg, double endDeg, const QTransform &t)
{
    EllipseGeom g;
    g.centre = t.map(centre);
    const QPointF u = vectorOf(t, {radius, 0}), v = vectorOf(t, {0, radius});
    // The image's axes: the point of the image circle farthest from its centre.
    const double a = 0.5 * std::atan2(2 * QPointF::dotProduct(u, v), QPointF::dotProduct(u, u) - QPointF::dotProduct(v, v));
    const QPointF major = u * std::cos(a) + v * std::sin(a);
    const QPointF minor = u * std::cos(a + M_PI / 2) + v * std::sin(a + M_PI / 2);
    // Example: a scale of 1 by 2 and radius 1 give u = (1,0) and v = (0,2), so a = pi/2, major
    // (0,2) and minor (-1,0). There is no swap, the ratio is 0.5 and the offset pi/2, so an arc
    // starting at 90 degrees starts at ellipse parameter 0.
    const bool swap = lengthOf(minor) > lengthOf(major);
    const QPointF M = swap ? minor : major, m = swap ? major : minor;
    // The circle angle that lands on the chosen major axis; subtracting it turns circle angles
    // into ellipse parameters.
    const double offset = swap ? a + M_PI / 2 : a;
    g.major = M;
    g.ratio = lengthOf(M) > 0 ? lengthOf(m) / lengthOf(M) : 1;
    // Parameters run counter-clockwise from the major axis; a reflection turns the sense round.
    const double sense = reflects(t) ? -1 : 1;
    const double s = degToRad(startDeg) - offset, f = degToRad(endDeg) - offset;
    // A span of 360 degrees or more, as a circle passes, becomes the whole ellipse regardless of
    // the reflection.
    const bool full = std::abs(endDeg - startDeg) >= 360 - 1e-9;
    if (full) {
        g.start = 0;
        g.end = kTwoPi;
    } else if (sense > 0) {
        g.start = normalised(s);
        g.end = normalised(f);
    } else {
        // Under a reflection the arc runs the other way, so the negated end becomes the start and
        // the negated start the end.
        g.start = normalised(-f);
        g.end = normalised(-s);
    }
    e.type = EntityType::Ellipse;
    e.dxfName = "ELLIPSE";
    // Assigning the variant destroys the old geometry, which is why the callers pass copied values
    // rather than references into it.
    e.geometry = g;
}

// A dimension under t: an insert of a copy of its block drawn the new way. The writer writes a
// dimension only as it was read; the insert of a block of its own keeps it whole in every release.
void dimensionAsInsert(Document &doc, Entity &e, const QTransform &t)
{
    const auto g = e.as<DimensionGeom>();
    Block copy;
    // A dimension with no block gives an insert of an empty block.
    if (g.block >= 0)
        copy = doc.blocks[size_t(g.block)];
    // A QTransform product applies its left factor first: block coordinates are moved to the
    // dimension's insert point, then mapped by t.
    const QTransform inner = QTransform::fromTranslate(g.insert.x(), g.insert.y()) * t;
    for (Entity &b : copy.entities) {
        // Each copy is made a new figure: no source range, no handle, and its geometry is marked
        // changed.
        b.rawBegin = b.rawEnd = -1;
        b.handle = 0;
        b.geometryChanged = true;
        // A dimension nested in the block comes back here and adds its own block before this one
        // is added.
        transformEntity(doc, b, inner);
    }
    // After this call the new block is the last in doc.blocks, which the next two lines rely on.
    addAnonymousBlock(doc, std::move(copy));
    InsertGeom insert;
    insert.blockName = doc.blocks.back().name;
    insert.block = int(doc.blocks.size()) - 1;
    e.type = EntityType::Insert;
    e.dxfName = "INSERT";
    // The dimension's extras are dropped along with its type.
    e.extras.clear();
    e.geometry = std::move(insert);
}

} // namespace

QTransform moveTransform(QPointF offset)
{
    return QTransform::fromTranslate(offset.x(), offset.y());
}

QTransform rotateTransform(QPointF base, double radians)
{
    // Qt applies the last added step to a point first: the base is moved to the origin, turned,
    // then moved back, so the base stays fixed.
    QTransform t;
    t.translate(base.x(), base.y());
    t.rotateRadians(radians);
    t.translate(-base.x(), -base.y());
    return t;
}

QTransform scaleTransform(QPointF base, double factor)
{
    // As in rotateTransform, the steps scale about base, which stays fixed.
    QTransform t;
    t.translate(base.x(), base.y());
    t.scale(factor, factor);
    t.translate(-base.x(), -base.y());
    return t;
}

QTransform mirrorTransform(QPointF a, QPointF b)
{
    const double len = distance(a, b);
    // Two equal points give no line, and the identity map is returned.
    if (len == 0)
        return {};
    const double c = (b.x() - a.x()) / len, s = (b.y() - a.y()) / len;
    // Reflection in a line through the origin at angle q: [[cos 2q, sin 2q], [sin 2q, -cos 2q]].
    const double c2 = c * c - s * s, s2 = 2 * s * c;
    const QTransform r(c2, s2, s2, -c2, 0, 0);
    // Applied left to right: a is moved to the origin, reflected, then moved back. Example: a =
    // (0,0) and b = (1,1) give c2 = 0 and s2 = 1, so (x, y) becomes (y, x).
    return QTransform::fromTranslate(-a.x(), -a.y()) * r * QTransform::fromTranslate(a.x(), a.y());
}

bool dimensionNeedsBlock(const Entity &e)
{
    return e.type == EntityType::Dimension;
}

void addAnonymousBlock(Document &doc, Block block)
{
    // Numbering starts above the block count and climbs until blockIndex finds no block of that
    // name. With 5 blocks, *U6 is tried first, then *U7 if *U6 is taken.
    int n = int(doc.blocks.size());
    QString name;
    do
        name = QStringLiteral("*U%1").arg(++n);
    while (doc.blockIndex(name) >= 0);
    block.name = name;
    block.key = name.toUpper();
    block.flags = 1;
    // Minus one in each source position: the block has no source text of its own.
    block.headBegin = block.headEnd = block.tailBegin = block.tailEnd = -1;
    block.handle = 0;
    block.base = {};
    block.changed = true;
    block.cyclic = false;
    // Called before the vector grows, while the blocks are still as they were.
    doc.blocksChanging();
    doc.blocks.push_back(std::move(block));
    doc.tablesRestored(false);
}

namespace {

// One figure's geometry under a map, kind by kind; false when the kind cannot be moved. A kind
// whose shape the map does not keep may become another (a circle an ellipse): those take a copy
// of their geometry first.
struct GeometryMapper {
    Document &doc;
    Entity &e;
    const QTransform &world; // the map as given
    const QTransform &t;     // as it applies to the figure's own coordinates
    // scaleOf(t): the uniform factor for widths, radii and spacings.
    double k;                // its scale
    // similar(t); when false, circles and arcs turn into ellipses and plain texts are stretched.
    bool keepsShape;

    bool operator()(LineGeom &g) const
    {
        g.a = t.map(g.a);
        g.b = t.map(g.b);
        return true;
    }
    bool operator()(PointGeom &g) const
    {
        g.p = t.map(g.p);
        return true;
    }
    bool operator()(CircleGeom &circle) const
    {
        // A copy, because circleToEllipse reassigns e.geometry, which destroys the CircleGeom that
        // circle refers to.
        const CircleGeom g = circle;
        if (!keepsShape)
            circleToEllipse(e, g.centre, g.radius, 0, 360, t);
        else
            e.as<CircleGeom>() = CircleGeom{t.map(g.centre), g.radius * k};
        return true;
    }
    bool operator()(ArcGeom &arc) const
    {
        const ArcGeom g = arc;
        if (!keepsShape) {
            circleToEllipse(e, g.centre, g.radius, g.start, g.end, t);
            return true;
        }
        const QPointF c = t.map(g.centre);
        // The arc's end points are mapped rather than its angles, so any turn or reflection comes
        // out of the map itself.
        const QPointF ps = t.map(g.centre + g.radius * QPointF(std::cos(degToRad(g.start)), std::sin(degToRad(g.start))));
        const QPointF pe = t.map(g.centre + g.radius * QPointF(std::cos(degToRad(g.end)), std::sin(degToRad(g.end))));
        double a0 = radToDeg(angleOf(ps - c)), a1 = radToDeg(angleOf(pe - c));
        // Arcs run counter-clockwise from start to end, and a reflection makes the mapped ones run
        // clockwise. Example: a 0 to 90 degree arc under x -> -x gives 180 and 90, which after the
        // swap is the arc from 90 to 180.
        if (reflects(t))
            std::swap(a0, a1);
        e.as<ArcGeom>() = ArcGeom{c, g.radius * k, a0, a1};
        return true;
    }
    bool operator()(EllipseGeom &g) const
    {
        g.centre = t.map(g.centre);
        if (!keepsShape) {
            // An ellipse under a general affine map stays an ellipse; sample its axes.
            const QPointF minor = QPointF(-g.major.y(), g.major.x()) * g.ratio;
            const QPointF u = vectorOf(t, g.major), v = vectorOf(t, minor);
            // The longer image becomes the major and the shorter one fixes the new ratio; equal
            // lengths keep u.
            g.major = lengthOf(u) >= lengthOf(v) ? u : v;
            g.ratio = lengthOf(g.major) > 0 ? std::min(lengthOf(u), lengthOf(v)) / lengthOf(g.major) : 1;
        } else {
            g.major = vectorOf(t, g.major);
        }
        // A whole ellipse is left as it is. A partial one is flipped: start 0 and end pi/2 become
        // start 3pi/2 and end 0.
        if (reflects(t) && !(g.end - g.start >= kTwoPi - 1e-12)) {
            const double s = g.start;
            g.start = normalised(-g.end);
            g.end = normalised(-s);
        }
        return true;
    }
    bool operator()(TextGeom &) const
    {
        // transformText scales the height by k. For a non-similar map the height is then set to
        // the y axis stretch, and the width factor takes the x to y ratio. Example: a scale of 2
        // by 1 gives k of about 1.414; the height ends at 1 times the old one and the width factor
        // doubles.
        transformText(doc, e, t);
        auto *g = e.get<TextGeom>();
        if (!keepsShape && g) {
            const double lx = lengthOf(vectorOf(t, {1, 0})), ly = lengthOf(vectorOf(t, {0, 1}));
            if (ly > 0) {
                g->height *= ly / k;
                g->widthFactor *= lx / ly;
            }
        }
        return true;
    }
    bool operator()(MTextGeom &) const
    {
        // A multiline text is scaled only by the uniform k, even under a stretch.
        transformText(doc, e, t);
        return true;
    }
    bool operator()(PolylineGeom &g) const
    {
        for (Vertex &v : g.vertices) {
            v.p = t.map(v.p);
            v.startWidth *= k;
            v.endWidth *= k;
            // The bulge's sign gives the turn's direction, which a reflection reverses.
            if (reflects(t))
                v.bulge = -v.bulge;
        }
        g.constantWidth *= k;
        return true;
    }
    bool operator()(SolidGeom &g) const
    {
        for (QPointF &p : g.p)
            p = t.map(p);
        return true;
    }
    bool operator()(InsertGeom &g) const
    {
        const QPointF base = g.block >= 0 ? doc.blocks[size_t(g.block)].base : QPointF();
        // whole maps the block's own coordinates through the insert's placement and then through
        // t. Rotation and scales are read off the images of the block's unit axes.
        const QTransform whole = insertTransform(g, base, 0, 0) * t;
        const QPointF ux = vectorOf(whole, {1, 0}), uy = vectorOf(whole, {0, 1});
        g.p = t.map(g.p);
        g.rotation = radToDeg(angleOf(ux));
        g.sx = lengthOf(ux);
        // The signed area over sx makes a reflection show as a negative y scale. Example: a plain
        // insert under x -> -x gives ux = (-1,0) and uy = (0,1), so the rotation is 180, sx is 1
        // and sy is -1. A zero sx keeps the old sy.
        g.sy = g.sx > 0 ? (ux.x() * uy.y() - ux.y() * uy.x()) / g.sx : g.sy;
        g.columnSpacing *= k;
        g.rowSpacing *= k;
        for (Entity &a : g.attributes)
            transformEntity(doc, a, world);
        return true;
    }
    bool operator()(HatchGeom &g) const
    {
        for (auto &loop : g.loops)
            for (QPointF &p : loop)
                p = t.map(p);
        for (HatchPatternLine &l : g.patternLines) {
            // The pattern direction is mapped as a vector, so its angle follows turns and
            // reflections.
            const QPointF d = vectorOf(t, {std::cos(degToRad(l.angle)), std::sin(degToRad(l.angle))});
            l.angle = radToDeg(angleOf(d));
            l.base = t.map(l.base);
            l.offset = vectorOf(t, l.offset);
            for (double &dash : l.dashes)
                dash *= k;
        }
        g.scale *= k;
        return true;
    }
    bool operator()(DimensionGeom &) const
    {
        // Given world for the same reason as attributes: the block's figures each go through
        // transformEntity with their own flags.
        dimensionAsInsert(doc, e, world);
        return true;
    }
    bool operator()(LeaderGeom &g) const
    {
        for (QPointF &p : g.vertices)
            p = t.map(p);
        return true;
    }
    bool operator()(SplineGeom &g) const
    {
        for (auto *run : {&g.control, &g.fit, &g.points})
            for (QPointF &p : *run)
                p = t.map(p);
        return true;
    }
    // Kept figures cannot be moved, so transformEntity reports false.
    bool operator()(KeptGeom &) const { return false; }
};

} // namespace

bool transformEntity(Document &doc, Entity &e, const QTransform &world)
{
    // On false nothing in the figure changes.
    if (e.type == EntityType::Kept || !e.drawable)
        return false;
    // A figure seen from below keeps its coordinates with x the other way round.
    QTransform t = world;
    if (e.mirrored)
        t = QTransform::fromScale(-1, 1) * world * QTransform::fromScale(-1, 1);
    // visit gives false only for KeptGeom, and geometryChanged is set only when the map took
    // effect.
    if (!std::visit(GeometryMapper{doc, e, world, t, scaleOf(t), similar(t)}, e.geometry))
        return false;
    e.geometryChanged = true;
    return true;
}

// ---- explode

std::vector<Entity> explodeEntity(const Document &doc, const Entity &e)
{
    std::vector<Entity> out;
    // Clears each part's identity so it becomes a new figure; paperSpace follows the exploded
    // figure, not the block's.
    const auto fresh = [&e](Entity part) {
        part.id = 0;
        part.rawBegin = part.rawEnd = -1;
        part.handle = 0;
        part.owner = 0;
        part.paperSpace = e.paperSpace;
        part.geometryChanged = true;
        return part;
    };
    if (const auto *g = e.get<PolylineGeom>()) {
        // Polylines with flag bits 16 or 64, or with fewer than two vertices, give no parts.
        if (g->flags & (16 | 64) || g->vertices.size() < 2)
            return out;
        const size_t n = g->vertices.size();
        // A closed polyline has one more segment, from its last vertex back to its first.
        const size_t segments = g->closed() ? n : n - 1;
        // Straight parts are mapped into drawing coordinates and lose the mirrored flag; arcs keep
        // the polyline's own coordinates and its mirrored flag.
        const QTransform ocs = ocsTransform(e.mirrored);
        for (size_t i = 0; i < segments; ++i) {
            const Vertex &v = g->vertices[i];
            const QPointF a = ocs.map(v.p), b = ocs.map(g->vertices[(i + 1) % n].p);
            Entity part = fresh(e);
            part.mirrored = false;
            part.extras.clear();
            BulgeArc arc;
            if (bulgeArc(v.p, g->vertices[(i + 1) % n].p, v.bulge, arc)) {
                part.type = EntityType::Arc;
                part.dxfName = "ARC";
                part.geometry = ArcGeom{arc.centre, arc.radius, radToDeg(arc.start), radToDeg(arc.end)};
                part.mirrored = e.mirrored;
            } else {
                // Straight segments of zero length are dropped.
                if (distance(a, b) == 0)
                    continue;
                part.type = EntityType::Line;
                part.dxfName = "LINE";
                part.geometry = LineGeom{a, b};
            }
            out.push_back(std::move(part));
        }
        return out;
    }
    int block = -1;
    std::vector<QTransform> placements;
    if (const auto *g = e.get<InsertGeom>()) {
        block = g->block;
        // Rows and columns count as at least one each, and every cell of the grid gets its own
        // placement of the block's figures.
        if (block >= 0)
            for (int r = 0; r < std::max(1, g->rows); ++r)
                for (int c = 0; c < std::max(1, g->columns); ++c)
                    placements.push_back(insertTransform(*g, doc.blocks[size_t(block)].base, r, c) * ocsTransform(e.mirrored));
    } else if (const auto *g = e.get<DimensionGeom>()) {
        block = g->block;
        placements.push_back(QTransform::fromTranslate(g->insert.x(), g->insert.y()));
    }
    // An insert or dimension without a block, or with a cyclic block, gives no parts, its
    // attributes included.
    if (block < 0 || doc.blocks[size_t(block)].cyclic)
        return out;
    // transformEntity changes the document only for a dimension, and those are left out below,
    // so the document stays as it is.
    Document &scratch = const_cast<Document &>(doc);
    const int layerZero = doc.layerIndex(QStringLiteral("0"));
    for (const QTransform &place : placements) {
        for (const Entity &inner : doc.blocks[size_t(block)].entities) {
            if (inner.type == EntityType::AttributeDefinition || inner.erased)
                continue;
            Entity part = fresh(inner);
            // Figures on layer 0, and ByBlock colours and line types, take the exploded figure's
            // values.
            if (part.layer == layerZero)
                part.layer = e.layer;
            if (part.colour == kByBlock)
                part.colour = e.colour;
            if (part.lineType == kLineTypeByBlock)
                part.lineType = e.lineType;
            if (part.type == EntityType::Dimension)
                continue; // drawn by a block of its own, which stays with the insert's block
            // Kept or undrawable figures are left out.
            if (!transformEntity(scratch, part, place))
                continue;
            out.push_back(std::move(part));
        }
    }
    if (const auto *g = e.get<InsertGeom>()) {
        // Attributes are already placed in drawing coordinates, since the insert's own map moves
        // them, so they become texts without a transform. Non-text attributes, erased ones and
        // those with flag bit 1 are skipped.
        for (const Entity &a : g->attributes) {
            const auto *t = a.get<TextGeom>();
            if (!t || (t->attributeFlags & 1) || a.erased)
                continue;
            Entity text = fresh(a);
            text.type = EntityType::Text;
            text.dxfName = "TEXT";
            text.extras.clear();
            auto &tg = text.as<TextGeom>();
            tg.tag.clear();
            tg.prompt.clear();
            tg.attributeFlags = 0;
            tg.fieldLength = 0;
            out.push_back(std::move(text));
        }
    }
    return out;
}

// ---- curves: lines, arcs, circles and 2D polylines as runs of straight and circular pieces

namespace {

// A straight piece runs from a to b as t goes from 0 to 1. A circular piece runs from angle a0
// through a0 + sweep, turning clockwise when sweep is negative.
struct Piece {
    bool arc = false;
    QPointF a, b;     // straight
    QPointF c;        // circular: centre, radius, start angle, signed sweep (radians)
    double r = 0, a0 = 0, sweep = 0;

    QPointF at(double t) const
    {
        if (!arc)
            return a + (b - a) * t;
        const double q = a0 + sweep * t;
        return c + r * QPointF(std::cos(q), std::sin(q));
    }
    // The parameter of a point of the carrier (the infinite line or the whole circle): for a
    // circle from 0 on along the sweep's sense, below 2 pi / |sweep|.
    double param(QPointF p) const
    {
        // The projection onto the infinite line, unclamped. Example: a = (0,0), b = (2,0) and p =
        // (3,1) give 1.5. A zero-length piece gives 0.
        if (!arc) {
            const QPointF d = b - a;
            const double l2 = QPointF::dotProduct(d, d);
            return l2 > 0 ? QPointF::dotProduct(p - a, d) / l2 : 0;
        }
        const double q = angleOf(p - c);
        // Example: a0 = 0 and sweep = pi/2 put a point at angle pi at 2, past the end; a point a
        // hair below angle 0 would give almost 4 and is taken as 0 instead.
        const double d = sweep >= 0 ? normalised(q - a0) : normalised(a0 - q);
        double t = d / std::abs(sweep);
        // A point at the very end of the piece is its end, not a turn short of its start.
        if (t * std::abs(sweep) > kTwoPi - 1e-9)
            t = 0;
        return t;
    }
    // Clamped to the piece. A point past an arc's end goes to the nearer end point, not to the
    // wrap-around parameter.
    double closest(QPointF p) const
    {
        if (!arc)
            return std::clamp(param(p), 0.0, 1.0);
        const double t = param(p);
        if (t <= 1)
            return t;
        // Beyond the end: whichever end is nearer.
        return distance(p, at(0)) < distance(p, at(1)) ? 0.0 : 1.0;
    }
};

// Parameter s runs from 0 to the piece count: its integer part picks a piece and its fraction is
// that piece's t.
struct Path {
    std::vector<Piece> pieces;
    bool closed = false;
    double length() const { return double(pieces.size()); }
    QPointF at(double s) const
    {
        const double n = length();
        // A closed path wraps s into [0, n), negative s included.
        if (closed)
            s = std::fmod(std::fmod(s, n) + n, n);
        // The index is clamped, so s = n lands on the end of the last piece: with 3 pieces, s = 3
        // gives piece 2 at t = 1. pieces must not be empty.
        const size_t k = std::min(size_t(std::max(0.0, std::floor(s))), pieces.size() - 1);
        return pieces[k].at(s - double(k));
    }
};

std::optional<Path> pathOf(const Entity &e)
{
    // Mirrored and erased figures are not curves here.
    if (e.mirrored || e.erased)
        return std::nullopt;
    Path path;
    if (const auto *g = e.get<LineGeom>()) {
        if (distance(g->a, g->b) == 0)
            return std::nullopt;
        Piece p;
        p.a = g->a;
        p.b = g->b;
        path.pieces.push_back(p);
    } else if (const auto *g = e.get<ArcGeom>()) {
        // The sweep is counter-clockwise from start to end, put into [0, 2 pi), with equal angles
        // taken as a full turn. Example: 350 to 10 degrees sweeps 20 degrees. Even a full arc
        // stays an open path.
        double sweep = degToRad(g->end - g->start);
        sweep = normalised(sweep);
        if (sweep <= 0)
            sweep = kTwoPi;
        Piece p;
        p.arc = true;
        p.c = g->centre;
        p.r = g->radius;
        p.a0 = degToRad(g->start);
        p.sweep = sweep;
        path.pieces.push_back(p);
    } else if (const auto *g = e.get<CircleGeom>()) {
        Piece p;
        p.arc = true;
        p.c = g->centre;
        p.r = g->radius;
        p.a0 = 0;
        p.sweep = kTwoPi;
        path.pieces.push_back(p);
        path.closed = true;
    } else if (const auto *g = e.get<PolylineGeom>()) {
        if (g->flags & (16 | 64) || g->vertices.size() < 2)
            return std::nullopt;
        const size_t n = g->vertices.size();
        const size_t segments = g->closed() ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const Vertex &v = g->vertices[i];
            const QPointF b = g->vertices[(i + 1) % n].p;
            BulgeArc arc;
            Piece p;
            if (bulgeArc(v.p, b, v.bulge, arc)) {
                p.arc = true;
                p.c = arc.centre;
                p.r = arc.radius;
                p.a0 = angleOf(v.p - arc.centre);
                // Four times the arctangent of the bulge, whose sign gives the direction. Example:
                // bulge 1 is a half turn counter-clockwise.
                p.sweep = 4 * std::atan(v.bulge);
            } else {
                p.a = v.p;
                p.b = b;
            }
            path.pieces.push_back(p);
        }
        // Only circles and closed polylines make closed paths.
        path.closed = g->closed();
    } else {
        return std::nullopt;
    }
    if (path.pieces.empty())
        return std::nullopt;
    return path;
}

// Crossings of the carriers of two pieces: (parameter on a's carrier, parameter on b's carrier).
std::vector<std::pair<double, double>> crossings(const Piece &a, const Piece &b)
{
    std::vector<QPointF> points;
    if (!a.arc && !b.arc) {
        const QPointF d1 = a.b - a.a, d2 = b.b - b.a;
        const double den = d1.x() * d2.y() - d1.y() * d2.x();
        // Parallel lines, with a cross product tiny relative to their lengths, do not cross.
        if (std::abs(den) <= 1e-12 * lengthOf(d1) * lengthOf(d2))
            return {};
        const QPointF w = b.a - a.a;
        const double t = (w.x() * d2.y() - w.y() * d2.x()) / den;
        points.push_back(a.a + d1 * t);
    } else if (a.arc != b.arc) {
        const Piece &line = a.arc ? b : a, &circle = a.arc ? a : b;
        // The points line.a + d t at distance r from the centre solve A t squared + B t + C = 0.
        const QPointF d = line.b - line.a, f = line.a - circle.c;
        const double A = QPointF::dotProduct(d, d), B = 2 * QPointF::dotProduct(f, d),
                     C = QPointF::dotProduct(f, f) - circle.r * circle.r;
        const double disc = B * B - 4 * A * C;
        // A slightly negative discriminant within the tolerance counts as a touch, giving a single
        // point.
        if (A == 0 || disc < -1e-12 * B * B)
            return {};
        const double root = std::sqrt(std::max(0.0, disc));
        points.push_back(line.a + d * ((-B - root) / (2 * A)));
        if (root > 0)
            points.push_back(line.a + d * ((-B + root) / (2 * A)));
    } else {
        const double dd = distance(a.c, b.c);
        // Concentric circles, circles too far apart and circles one inside the other give nothing.
        if (dd == 0 || dd > a.r + b.r + 1e-12 || dd < std::abs(a.r - b.r) - 1e-12)
            return {};
        // x is the distance from a's centre along the line of centres to the common chord; h is
        // half that chord.
        const double x = (dd * dd + a.r * a.r - b.r * b.r) / (2 * dd);
        const double h = std::sqrt(std::max(0.0, a.r * a.r - x * x));
        const QPointF u = (b.c - a.c) / dd, m = a.c + u * x, n(-u.y(), u.x());
        points.push_back(m + n * h);
        if (h > 0)
            points.push_back(m - n * h);
    }
    std::vector<std::pair<double, double>> out;
    for (const QPointF &p : points)
        out.emplace_back(a.param(p), b.param(p));
    return out;
}

bool onPiece(double t)
{
    return t >= -kEps && t <= 1 + kEps;
}

// The pieces of every edge figure that is a curve, skipping the target's own id and ids with no
// figure.
std::vector<Piece> edgePieces(const Document &doc, const std::vector<quint32> &edges, quint32 except)
{
    std::vector<Piece> out;
    for (quint32 id : edges) {
        if (id == except)
            continue;
        const Entity *e = doc.entity(id);
        if (!e)
            continue;
        if (const std::optional<Path> p = pathOf(*e))
            out.insert(out.end(), p->pieces.begin(), p->pieces.end());
    }
    return out;
}

// Where the target's path meets the edges, as path parameters, sorted.
std::vector<double> pathCrossings(const Path &path, const std::vector<Piece> &edges)
{
    std::vector<double> out;
    for (size_t k = 0; k < path.pieces.size(); ++k)
        for (const Piece &edge : edges)
            for (const auto &[ta, tb] : crossings(path.pieces[k], edge))
                if (onPiece(ta) && onPiece(tb))
                    out.push_back(double(k) + std::clamp(ta, 0.0, 1.0));
    std::sort(out.begin(), out.end());
    // Crossings closer than 1e-9 merge. Example: an edge through a polyline's vertex is found at
    // the end of piece 0 and the start of piece 1, both 1.0, and counts once.
    out.erase(std::unique(out.begin(), out.end(), [](double x, double y) { return std::abs(x - y) < 1e-9; }), out.end());
    return out;
}

double closestParam(const Path &path, QPointF p)
{
    // The nearest piece wins; on a tie the strict comparison keeps the earlier piece.
    double best = 0, bestDistance = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < path.pieces.size(); ++k) {
        const double t = path.pieces[k].closest(p);
        const double d = distance(path.pieces[k].at(t), p);
        if (d < bestDistance) {
            bestDistance = d;
            best = double(k) + t;
        }
    }
    return best;
}

// The figure along the path from s0 to s1 (s1 > s0; beyond the length it wraps round a closed
// path), with the target's properties.
Entity partOf(const Entity &target, const Path &path, double s0, double s1)
{
    // A copy of the target, so layer, colour and the other properties carry over.
    Entity e = target;
    e.geometryChanged = true;
    if (target.type == EntityType::Line) {
        e.geometry = LineGeom{path.at(s0), path.at(s1)};
        return e;
    }
    if (target.type == EntityType::Arc || target.type == EntityType::Circle) {
        const Piece &p = path.pieces.front();
        e.type = EntityType::Arc;
        e.dxfName = "ARC";
        if (target.type == EntityType::Circle)
            e.extras.clear();
        // Only the first piece is used, and for a circle s1 may pass 1. Example: s0 = 0.75 and s1
        // = 1.25 on a circle give an arc from 270 to 90 degrees, counter-clockwise through 0.
        e.geometry = ArcGeom{p.c, p.r, radToDeg(normalised(p.a0 + p.sweep * s0)), radToDeg(normalised(p.a0 + p.sweep * s1))};
        return e;
    }
    const auto &old = target.as<PolylineGeom>();
    PolylineGeom g;
    // The piece is never closed.
    g.flags = old.flags & ~1;
    g.constantWidth = old.constantWidth;
    g.elevation = old.elevation;
    const size_t n = path.pieces.size();
    double s = s0;
    // Walks from s0 to s1 one piece boundary at a time. Example: s0 = 0.5 and s1 = 2 give vertices
    // at 0.5 and 1, then the last one at 2.
    while (s < s1 - 1e-12) {
        // The slack lets an s that lands just below a whole number through rounding count as that
        // whole number.
        const double k = std::floor(s + 1e-12);
        const double next = std::min(k + 1, s1);
        const Piece &p = path.pieces[size_t(k) % n];
        Vertex v;
        v.p = path.at(s);
        if (p.arc)
            v.bulge = std::tan(p.sweep * (next - s) / 4);
        // Widths come from the source vertex of that piece; the modulo covers a stretch that wraps
        // round a closed polyline.
        const Vertex &src = old.vertices[size_t(k) % old.vertices.size()];
        v.startWidth = src.startWidth;
        v.endWidth = src.endWidth;
        g.vertices.push_back(v);
        s = next;
    }
    Vertex last;
    last.p = path.at(s1);
    g.vertices.push_back(last);
    e.geometry = std::move(g);
    return e;
}

CutResult failed(const QString &why)
{
    CutResult r;
    r.why = why;
    return r;
}

// What is left of the target when the stretch (from, to) of its path goes.
CutResult without(const Entity &target, const Path &path, double from, double to)
{
    // done is set even when nothing is left, so a removal of the whole stretch gives done with no
    // pieces.
    CutResult r;
    r.done = true;
    const double n = path.length();
    if (path.closed) {
        // Keep from `to` round to `from`.
        double end = from;
        // Example: on a closed path of 4 pieces, from = 1 and to = 2 push end to 5, so 2 to 5 is
        // kept, wrapping round past 4 to 1.
        while (end <= to + 1e-12)
            end += n;
        // When from and to are the same place, the kept stretch is the whole loop: a circle still
        // becomes an arc, while any other closed figure leaves no piece.
        if (target.type == EntityType::Circle || end - to < n - 1e-12)
            r.pieces.push_back(partOf(target, path, to, end));
        return r;
    }
    // An open path keeps whatever lies before from and after to: two pieces for a cut in the
    // middle, one or none at the ends.
    if (from > 1e-9)
        r.pieces.push_back(partOf(target, path, 0, from));
    if (to < n - 1e-9)
        r.pieces.push_back(partOf(target, path, to, n));
    return r;
}

} // namespace

bool isCurve(const Entity &e)
{
    return pathOf(e).has_value();
}

std::vector<quint32> edgesNear(const Document &doc, const Box &box, quint32 except)
{
    std::vector<quint32> out;
    // Only visible, unerased model-space figures that form paths can be cutting edges.
    for (qsizetype i : doc.entitiesIn(box)) {
        const Entity &e = doc.entities[size_t(i)];
        if (e.id != except && !e.erased && !e.invisible && !e.paperSpace && isCurve(e))
            out.push_back(e.id);
    }
    return out;
}

CutResult trimEntity(const Document &doc, const Entity &target, QPointF pick, const std::vector<quint32> &edges)
{
    const std::optional<Path> path = pathOf(target);
    if (!path)
        return failed(QStringLiteral("Only lines, arcs, circles and polylines can be trimmed."));
    const std::vector<double> cuts = pathCrossings(*path, edgePieces(doc, edges, target.id));
    // sp is the path parameter nearest the pick, which decides which stretch goes.
    const double sp = closestParam(*path, pick);
    const double n = path->length();
    if (path->closed) {
        if (cuts.size() < 2)
            return failed(QStringLiteral("A closed figure needs two crossings with the cutting edges to be trimmed."));
        // The crossings on either side of the pick, round the loop.
        auto above = std::upper_bound(cuts.begin(), cuts.end(), sp);
        const double b = above == cuts.end() ? cuts.front() + n : *above;
        const double a = above == cuts.begin() ? cuts.back() - n : *(above - 1);
        // Both bounds are brought back into [0, n) for without.
        return without(target, *path, a < 0 ? a + n : a, b >= n ? b - n : b);
    }
    std::optional<double> a, b;
    // a is the last crossing before the pick and b the first after it.
    for (double c : cuts) {
        if (c < sp - 1e-12)
            a = c;
        else if (c > sp + 1e-12 && !b)
            b = c;
    }
    if (!a && !b)
        return failed(QStringLiteral("The figure does not cross a cutting edge."));
    // A missing side trims to that end. Example: cuts {0.3, 0.7} on a line picked at 0.9 give
    // without(0.7, 1), which keeps 0 to 0.7.
    return without(target, *path, a.value_or(0), b.value_or(n));
}

CutResult extendEntity(const Document &doc, const Entity &target, QPointF pick, const std::vector<quint32> &edges)
{
    const std::optional<Path> path = pathOf(target);
    if (!path)
        return failed(QStringLiteral("Only lines, arcs and open polylines can be extended."));
    if (path->closed)
        return failed(QStringLiteral("A closed figure has no end to extend."));
    const std::vector<Piece> boundary = edgePieces(doc, edges, target.id);
    const double n = path->length();
    // The end nearer the pick is extended, with the far end winning a tie.
    const bool atEnd = distance(pick, path->at(n)) <= distance(pick, path->at(0));
    const Piece &end = atEnd ? path->pieces.back() : path->pieces.front();
    // How far past the end along the carrier, in the piece's parameter.
    std::optional<double> best;
    for (const Piece &edge : boundary) {
        // The crossing must lie on the edge itself; on the end piece it may lie anywhere on the
        // carrier.
        for (auto [ta, tb] : crossings(end, edge)) {
            if (!onPiece(tb))
                continue;
            double beyond;
            if (!end.arc) {
                // Measured in the piece's own parameter: past 1 at the end, below 0 at the start.
                beyond = atEnd ? ta - 1 : -ta;
            } else {
                const double turn = kTwoPi / std::abs(end.sweep);
                if (atEnd) {
                    beyond = ta - 1;
                } else {
                    // Going back from the start: a crossing at ta lies turn - ta behind it.
                    // Example: sweep pi/2 gives turn 4, and ta = 3 lies one piece length back.
                    beyond = ta > 0 ? turn - ta : 0;
                }
                // No further than round to the other end of the arc.
                if (beyond >= turn - 1 - 1e-9)
                    continue;
            }
            // The nearest crossing past the end wins; crossings on or inside the figure are
            // ignored.
            if (beyond > 1e-9 && (!best || beyond < *best))
                best = beyond;
        }
    }
    if (!best)
        return failed(QStringLiteral("The figure does not meet a boundary edge when extended."));
    Entity e = target;
    e.geometryChanged = true;
    if (auto *g = e.get<LineGeom>()) {
        if (atEnd)
            g->b = end.at(1 + *best);
        else
            g->a = end.at(-*best);
    } else if (auto *g = e.get<ArcGeom>()) {
        // best is in piece lengths, so the sweep times best gives the added angle in radians.
        const double q = end.sweep * *best;
        if (atEnd)
            g->end = radToDeg(normalised(degToRad(g->end) + q));
        else
            g->start = radToDeg(normalised(degToRad(g->start) - q));
    } else if (auto *g = e.get<PolylineGeom>()) {
        if (atEnd) {
            // The vertex before the last holds the bulge of the last segment, which now spans 1 +
            // best of the piece.
            Vertex &before = g->vertices[g->vertices.size() - 2];
            g->vertices.back().p = end.at(1 + *best);
            if (end.arc)
                before.bulge = std::tan(end.sweep * (1 + *best) / 4);
        } else {
            Vertex &first = g->vertices.front();
            first.p = end.at(-*best);
            if (end.arc)
                first.bulge = std::tan(end.sweep * (1 + *best) / 4);
        }
        // Per-vertex extras are cleared, since the vertices have changed.
        g->vertexExtras.reset();
    }
    CutResult r;
    r.done = true;
    r.pieces.push_back(std::move(e));
    return r;
}

CutResult breakEntity(const Entity &target, QPointF first, QPointF second)
{
    const std::optional<Path> path = pathOf(target);
    if (!path)
        return failed(QStringLiteral("Only lines, arcs, circles and polylines can be broken."));
    const double s1 = closestParam(*path, first), s2 = closestParam(*path, second);
    if (path->closed) {
        // On a closed figure the stretch from the first point onward, in the path's direction,
        // goes, so the order of the two points matters.
        if (std::abs(s1 - s2) < 1e-9)
            return failed(QStringLiteral("A closed figure is broken between two different points."));
        // The stretch from the first point on to the second goes.
        return without(target, *path, s1, s2);
    }
    // On an open figure the stretch between the points goes, in either order. Two equal points
    // split the figure in two there: a line broken at 0.2 gives 0 to 0.2 and 0.2 to 1.
    const double lo = std::min(s1, s2), hi = std::max(s1, s2);
    CutResult r = without(target, *path, lo, hi);
    return r;
}

} // namespace tambril::drawing
