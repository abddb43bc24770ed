/*
 * Gives the drawing's entities a handle, the Figure, which holds only a document pointer and an id
 * and looks the entity up again on every call. Reads of an id the document no longer has see a
 * shared empty entity. Writes go through the document's changeEntity and do nothing when it
 * returns null. Setters flag the entity's geometry or properties as changed and mark the document
 * modified; moveGrips then calls update() so the document refreshes the entity. gripPointsOf fixes
 * the grip numbering that moveGrips, move and gripAt all index by. figureAt and figuresIn pick
 * figures by walking their primitives into distance or contact sinks, and the add functions build
 * new entities from the document's active properties.
 */
#include "drawing/figure.h"

#include "drawing/figureWalker.h"
#include "drawing/fonts.h"
#include "drawing/textLayout.h"

#include <algorithm>

namespace tambril::drawing {

namespace {

// A static, default-constructed entity returned for ids the document lacks, so const getters yield
// default values instead of dereferencing null.
const Entity &emptyEntity()
{
    static const Entity none;
    return none;
}

// Point at the given angle on the circle, measured in degrees from the positive x axis toward
// positive y; centre (0,0), radius 2 and 0 degrees give (2,0).
QPointF arcPoint(QPointF centre, double radius, double degrees)
{
    return centre + QPointF(radius * std::cos(degToRad(degrees)), radius * std::sin(degToRad(degrees)));
}

// Inverse of arcPoint, in degrees within (-180, 180] as atan2 gives it; centre (0,0) and p (0,-1)
// give -90.
double angleOf(QPointF centre, QPointF p)
{
    return radToDeg(std::atan2(p.y() - centre.y(), p.x() - centre.x()));
}

// Converts between a mirrored entity's own coordinates and drawing coordinates by negating x;
// doing it twice gives the point back, so one function serves both directions.
QPointF mirroredIf(bool mirrored, QPointF p)
{
    return mirrored ? QPointF(-p.x(), p.y()) : p;
}

} // namespace

// The id is not checked here; isValid answers whether the document still has it.
Figure::Figure(Document &doc, quint32 id)
    : doc_(&doc), id_(id)
{
}

bool Figure::isValid() const
{
    return doc_->entity(id_) != nullptr;
}

const Entity &Figure::entity() const
{
    const Entity *e = doc_->entity(id_);
    // A vanished id reads as the empty entity, so getters such as label() or penColour() return
    // defaults rather than failing.
    return e ? *e : emptyEntity();
}

Entity *Figure::mutableEntity()
{
    // Through the document, so that the change is recorded into the step being made.
    return doc_->changeEntity(id_);
}

// Sets the flag and the document's modified state only; the refresh of box and index is left to
// update(), which moveGrips calls afterwards.
void Figure::geometryChanged()
{
    if (Entity *e = mutableEntity()) {
        e->geometryChanged = true;
        doc_->setModified(true);
    }
}

void Figure::propertiesChanged()
{
    if (Entity *e = mutableEntity()) {
        e->propertiesChanged = true;
        doc_->setModified(true);
    }
}

QString Figure::typeName() const
{
    return isValid() ? canvasTypeName(entity()) : QString();
}

QByteArray Figure::dxfName() const
{
    return isValid() ? dxfNameOf(entity()) : QByteArray();
}

QString Figure::label() const
{
    return entity().label;
}

void Figure::setLabel(const QString &label)
{
    if (Entity *e = mutableEntity())
        e->label = label;
}

QString Figure::layer() const
{
    const int l = entity().layer;
    // A layer index that is negative or beyond the document's layer table gives an empty name, as
    // does a missing entity.
    return isValid() && l >= 0 && size_t(l) < doc_->layers.size() ? doc_->layers[size_t(l)].name : QString();
}

void Figure::setLayer(const QString &name)
{
    if (Entity *e = mutableEntity()) {
        // The index that addLayer returns is stored on the entity.
        e->layer = doc_->addLayer(name);
        propertiesChanged();
    }
}

bool Figure::visible() const
{
    return isValid() && !entity().invisible;
}

void Figure::setVisible(bool visible)
{
    if (Entity *e = mutableEntity()) {
        e->invisible = !visible;
        propertiesChanged();
    }
}

int Figure::penColour() const
{
    return entity().colour;
}

void Figure::setPenColour(int colour)
{
    if (Entity *e = mutableEntity()) {
        // Colour indexes are clamped to 0..256, so 300 becomes 256 and -5 becomes 0; any true
        // colour set before is cleared.
        e->colour = std::clamp(colour, 0, 256);
        e->trueColour = 0;
        propertiesChanged();
    }
}

int Figure::penWidth() const
{
    return entity().lineWeight;
}

void Figure::setPenWidth(int width)
{
    if (Entity *e = mutableEntity()) {
        e->lineWeight = width;
        propertiesChanged();
    }
}

QString Figure::lineType() const
{
    return isValid() ? doc_->lineTypeName(entity().lineType) : QString();
}

void Figure::setLineType(const QString &name)
{
    Entity *e = mutableEntity();
    if (!e)
        return;
    // Upper-casing serves only the two keyword comparisons; the table lookup below uses the name
    // as given.
    const QString n = name.toUpper();
    if (n == QLatin1String("BYLAYER"))
        e->lineType = kLineTypeByLayer;
    else if (n == QLatin1String("BYBLOCK"))
        e->lineType = kLineTypeByBlock;
    else {
        const int index = doc_->lineTypeIndex(name);
        // An unknown name leaves the line type as it was, and no properties flag is set.
        if (index < 0)
            return; // the drawing has no such line type
        e->lineType = index;
    }
    propertiesChanged();
}

double Figure::lineTypeScale() const
{
    return entity().lineTypeScale;
}

void Figure::setLineTypeScale(double scale)
{
    // The comparison rejects zero, negative and NaN scales, leaving the old scale in place.
    if (Entity *e = mutableEntity(); e && scale > 0) {
        e->lineTypeScale = scale;
        propertiesChanged();
    }
}

Fill Figure::fill() const
{
    return entity().fill;
}

void Figure::setFill(Fill fill)
{
    // Unlike the other property setters, this sets neither change flag on the entity, only the
    // document's modified state.
    if (Entity *e = mutableEntity()) {
        e->fill = fill;
        doc_->setModified(true);
    }
}

bool Figure::highlighted() const
{
    return doc_->selection.highlighted(id_);
}

void Figure::setHighlighted(bool on)
{
    // Highlight and grip state live in the document's selection, not on the entity, and are
    // changed without going through mutableEntity.
    if (isValid())
        doc_->selection.setHighlighted(id_, on);
}

bool Figure::gripsShown() const
{
    return doc_->selection.gripsShown(id_);
}

void Figure::showGrips(bool on)
{
    if (isValid())
        doc_->selection.showGrips(id_, on);
}

// Grip order per type: line a, b, midpoint; circle centre then right, top, left, bottom; arc
// centre, start, end, midpoint of the sweep; ellipse centre, major end, minor end. Text, MTEXT,
// point and insert give one point; polyline vertices, solid corners, leader vertices and spline
// points give one grip each. Other types have none. Ellipse, text, MTEXT, leader and spline return
// early, skipping the mirroring at the end.
std::vector<QPointF> gripPointsOf(const Entity &e)
{
    std::vector<QPointF> g;
    const bool m = e.mirrored;
    if (const auto *x = e.get<LineGeom>()) {
        g = {x->a, x->b, (x->a + x->b) / 2};
    } else if (const auto *x = e.get<PointGeom>()) {
        g = {x->p};
    } else if (const auto *x = e.get<CircleGeom>()) {
        g = {x->centre, x->centre + QPointF(x->radius, 0), x->centre + QPointF(0, x->radius),
             x->centre - QPointF(x->radius, 0), x->centre - QPointF(0, x->radius)};
    } else if (const auto *x = e.get<ArcGeom>()) {
        // The end angle is unwrapped past the start so the midpoint grip lies on the arc: start
        // 350 and end 10 give end 370 and a midpoint of 360, not 180.
        double end = x->end;
        while (end < x->start)
            end += 360;
        g = {x->centre, arcPoint(x->centre, x->radius, x->start), arcPoint(x->centre, x->radius, x->end),
             arcPoint(x->centre, x->radius, (x->start + end) / 2)};
    } else if (const auto *x = e.get<EllipseGeom>()) {
        // Minor half-axis is the major vector turned a quarter turn and scaled by ratio: major
        // (4,0) with ratio 0.5 gives (0,2); a mirrored ellipse uses the opposite minor end.
        const QPointF minor(-x->major.y() * x->ratio, x->major.x() * x->ratio);
        g = {x->centre, x->centre + x->major, x->centre + (m ? -minor : minor)};
        return g;
    } else if (e.get<TextGeom>()) {
        g = {textInsertionPoint(e)};
        return g;
    } else if (const auto *x = e.get<MTextGeom>()) {
        g = {x->p};
        return g;
    } else if (const auto *x = e.get<PolylineGeom>()) {
        // Polylines with flag bit 16 or 64 set get no grips at all.
        if (!(x->flags & (16 | 64)))
            for (const Vertex &v : x->vertices)
                g.push_back(v.p);
    } else if (const auto *x = e.get<SolidGeom>()) {
        g = {x->p[0], x->p[1], x->p[2], x->p[3]};
    } else if (const auto *x = e.get<InsertGeom>()) {
        g = {x->p};
    } else if (const auto *x = e.get<LeaderGeom>()) {
        g = x->vertices;
        return g;
    } else if (const auto *x = e.get<SplineGeom>()) {
        // Control points when the spline has any, otherwise fit points; moveGrips chooses the same
        // list.
        g = x->control.empty() ? x->fit : x->control;
        return g;
    }
    // Only types that did not return early reach this, and each of their grips is mirrored into
    // drawing coordinates.
    for (QPointF &p : g)
        p = mirroredIf(m, p);
    return g;
}

std::vector<QPointF> Figure::gripPoints() const
{
    return isValid() ? gripPointsOf(entity()) : std::vector<QPointF>();
}

bool Figure::moveGrips(const std::vector<int> &grips, QPointF offset)
{
    // An empty grip list, a missing entity or any index outside the current grip count returns
    // false before anything is moved.
    Entity *e = mutableEntity();
    if (!e || grips.empty())
        return false;
    const size_t count = gripPoints().size();
    for (const int k : grips)
        if (k < 0 || size_t(k) >= count)
            return false;
    const auto has = [&](int k) { return std::find(grips.begin(), grips.end(), k) != grips.end(); };
    // Offsets are in drawing coordinates; a mirrored figure's own x runs the other way.
    const QPointF d = mirroredIf(e->mirrored && e->type != EntityType::Ellipse, offset);
    if (auto *x = e->get<LineGeom>()) {
        // The midpoint grip moves both ends and takes precedence over grips 0 and 1 in the same
        // call.
        if (has(2)) {
            x->a += d;
            x->b += d;
        } else {
            if (has(0))
                x->a += d;
            if (has(1))
                x->b += d;
        }
    } else if (auto *x = e->get<PointGeom>()) {
        x->p += d;
    } else if (auto *x = e->get<CircleGeom>()) {
        // The centre grip moves the circle; otherwise only the first listed grip counts, and its
        // moved position sets the radius: centre (0,0), radius 5, grip 1 at (5,0) moved by (1,0)
        // gives radius 6.
        if (has(0)) {
            x->centre += d;
        } else {
            const QPointF grip = gripPoints()[size_t(grips.front())];
            x->radius = distance(mirroredIf(e->mirrored, grip) + d, x->centre);
        }
    } else if (auto *x = e->get<ArcGeom>()) {
        if (has(0)) {
            x->centre += d;
        } else {
            // Grips are read once before any change, so each listed grip starts from the arc as it
            // was; grip 1 sets the start angle, grip 2 the end angle, and grip 3 the radius about
            // the unchanged centre.
            const std::vector<QPointF> g = gripPoints();
            for (const int k : grips) {
                const QPointF moved = mirroredIf(e->mirrored, g[size_t(k)]) + d;
                if (k == 1)
                    x->start = angleOf(x->centre, moved);
                else if (k == 2)
                    x->end = angleOf(x->centre, moved);
                else
                    x->radius = distance(moved, x->centre);
            }
        }
    } else if (auto *x = e->get<EllipseGeom>()) {
        // Centre moves the ellipse, grip 1 moves the major end; otherwise the minor end sets ratio
        // as its new length over the major length, floored at 1e-6. Major (4,0) with the minor end
        // at centre + (0,2) moved by (0,1) gives ratio 0.75; a zero-length major axis leaves the
        // ratio unchanged.
        if (has(0)) {
            x->centre += d;
        } else if (has(1)) {
            x->major += d;
        } else {
            const double len = std::hypot(x->major.x(), x->major.y());
            const QPointF minorEnd = gripPoints()[2] + d - x->centre;
            if (len > 0)
                x->ratio = std::max(1e-6, std::hypot(minorEnd.x(), minorEnd.y()) / len);
        }
    } else if (e->get<TextGeom>()) {
        // setInsertionPoint takes drawing coordinates and mirrors them itself, so the raw offset
        // is passed.
        setInsertionPoint(insertionPoint() + offset);
    } else if (auto *x = e->get<MTextGeom>()) {
        x->p += d;
    } else if (auto *x = e->get<PolylineGeom>()) {
        for (const int k : grips)
            x->vertices[size_t(k)].p += d;
    } else if (auto *x = e->get<SolidGeom>()) {
        for (const int k : grips)
            x->p[k] += d;
    } else if (auto *x = e->get<InsertGeom>()) {
        // Each text attribute of the insert moves with it, both its points, using the attribute's
        // own mirrored flag.
        x->p += d;
        for (Entity &a : x->attributes)
            if (auto *t = a.get<TextGeom>()) {
                const QPointF ad = mirroredIf(a.mirrored, offset);
                t->first += ad;
                t->second += ad;
            }
    } else if (auto *x = e->get<LeaderGeom>()) {
        // Leader and spline grips are unmirrored, so the raw offset applies.
        for (const int k : grips)
            x->vertices[size_t(k)] += offset;
    } else if (auto *x = e->get<SplineGeom>()) {
        auto &points = x->control.empty() ? x->fit : x->control;
        for (const int k : grips)
            points[size_t(k)] += offset;
        // Sampled points are rebuilt from the control points when there are at least two,
        // otherwise the fit points are used as they are.
        x->points = x->control.size() >= 2 ? sampleSpline(x->degree, x->knots, x->control, x->weights) : x->fit;
    } else {
        return false;
    }
    geometryChanged();
    update();
    return true;
}

bool Figure::move(QPointF offset)
{
    // A figure without grips cannot be moved and returns false.
    const size_t n = gripPoints().size();
    if (n == 0)
        return false;
    const Entity &e = entity();
    // Grips that carry the whole figure: a line's middle, a centre, an insertion point; else all.
    std::vector<int> grips;
    // Polylines, solids, leaders, splines and other multi-grip figures move every grip by the same
    // offset.
    if (e.get<LineGeom>())
        grips = {2};
    else if (e.get<CircleGeom>() || e.get<ArcGeom>() || e.get<EllipseGeom>() || e.get<TextGeom>() ||
             e.get<MTextGeom>() || e.get<InsertGeom>() || e.get<PointGeom>())
        grips = {0};
    else
        for (size_t k = 0; k < n; ++k)
            grips.push_back(int(k));
    return moveGrips(grips, offset);
}

Box Figure::boundingBox() const
{
    return isValid() ? doc_->entityBox(entity()) : Box();
}

// ---- texts

bool Figure::isText() const
{
    return entity().get<TextGeom>() != nullptr;
}

QString Figure::text() const
{
    if (const auto *t = entity().get<TextGeom>())
        return t->text;
    if (const auto *t = entity().get<MTextGeom>())
        return t->text;
    return {};
}

void Figure::setText(const QString &text)
{
    Entity *e = mutableEntity();
    if (!e)
        return;
    if (auto *t = e->get<TextGeom>()) {
        t->text = text;
        // After a TEXT change the first point is recomputed by textStartPoint; MTEXT has only its
        // single point.
        t->first = textStartPoint(*doc_, *t);
    } else if (auto *t = e->get<MTextGeom>()) {
        t->text = text;
    } else {
        return;
    }
    geometryChanged();
}

double Figure::textHeight() const
{
    if (const auto *t = entity().get<TextGeom>())
        return t->height;
    if (const auto *t = entity().get<MTextGeom>())
        return t->height;
    return 0;
}

void Figure::setTextHeight(double height)
{
    Entity *e = mutableEntity();
    // The comparison rejects zero, negative and NaN heights.
    if (!e || !(height > 0))
        return;
    if (auto *t = e->get<TextGeom>()) {
        t->height = height;
        t->first = textStartPoint(*doc_, *t);
    } else if (auto *t = e->get<MTextGeom>()) {
        t->height = height;
    } else {
        return;
    }
    geometryChanged();
}

QString Figure::textStyle() const
{
    if (const auto *t = entity().get<TextGeom>())
        return styleName(*doc_, t->style);
    if (const auto *t = entity().get<MTextGeom>())
        return styleName(*doc_, t->style);
    return {};
}

void Figure::setTextStyle(const QString &name)
{
    Entity *e = mutableEntity();
    // An unknown style name gives a negative index and leaves the text unchanged.
    const int style = doc_->textStyleIndex(name);
    if (!e || style < 0)
        return;
    if (auto *t = e->get<TextGeom>()) {
        t->style = style;
        t->first = textStartPoint(*doc_, *t);
    } else if (auto *t = e->get<MTextGeom>()) {
        t->style = style;
    } else {
        return;
    }
    geometryChanged();
}

int Figure::horizontalJustification() const
{
    const auto *t = entity().get<TextGeom>();
    if (!t)
        return JustifyLeft;
    // Stored alignment codes map to the canvas codes; any code other than 1, 2 or 4, including 3
    // and 5, reads as left.
    switch (t->hAlign) {
    case 1: return JustifyCentre;
    case 2: return JustifyRight;
    case 4: return JustifyMiddle;
    default: return JustifyLeft;
    }
}

int Figure::verticalJustification() const
{
    const auto *t = entity().get<TextGeom>();
    if (!t)
        return JustifyBaseline;
    switch (t->vAlign) {
    case 1: return JustifyBottom;
    case 2: return JustifyVerticalMiddle;
    case 3: return JustifyTop;
    default: return JustifyBaseline;
    }
}

void Figure::setJustification(int horizontal, int vertical)
{
    Entity *e = mutableEntity();
    auto *t = e ? e->get<TextGeom>() : nullptr;
    if (!t)
        return;
    // The anchor is read before the alignment changes and set again after, so the text stays at
    // the same point and its other point is recomputed from it.
    const QPointF at = insertionPoint();
    switch (horizontal) {
    case JustifyRight: t->hAlign = 2; break;
    case JustifyCentre: t->hAlign = 1; break;
    case JustifyMiddle: t->hAlign = 4; break;
    default: t->hAlign = 0; break;
    }
    switch (vertical) {
    case JustifyTop: t->vAlign = 3; break;
    case JustifyBottom: t->vAlign = 1; break;
    case JustifyVerticalMiddle: t->vAlign = 2; break;
    default: t->vAlign = 0; break;
    }
    // A middle-aligned text always keeps vertical code 0: JustifyMiddle with JustifyTop stores
    // hAlign 4 and vAlign 0.
    if (t->hAlign == 4)
        t->vAlign = 0;
    setInsertionPoint(at);
}

QPointF Figure::insertionPoint() const
{
    return textInsertionPoint(entity());
}

QPointF textInsertionPoint(const Entity &e)
{
    if (const auto *t = e.get<TextGeom>())
        return mirroredIf(e.mirrored, t->justified() && t->hAlign != 3 && t->hAlign != 5 ? t->second : t->first);
    if (const auto *t = e.get<MTextGeom>())
        return t->p;
    return {};
}

void Figure::setInsertionPoint(QPointF p)
{
    Entity *e = mutableEntity();
    auto *t = e ? e->get<TextGeom>() : nullptr;
    if (!t)
        return;
    const QPointF own = mirroredIf(e->mirrored, p);
    // Anchored at the second point: that point takes the new position and the first is recomputed.
    // Otherwise the first point moves, and for codes 3 and 5 the second shifts with it: first
    // (0,0), second (10,0), new point (2,1) gives (2,1) and (12,1).
    if (t->justified() && t->hAlign != 3 && t->hAlign != 5) {
        t->second = own;
        t->first = textStartPoint(*doc_, *t);
    } else {
        const QPointF shift = own - t->first;
        t->first = own;
        if (t->hAlign == 3 || t->hAlign == 5)
            t->second += shift;
    }
    geometryChanged();
}

Box Figure::textBox() const
{
    const Entity &e = entity();
    // A TEXT's box comes from its layout; an MTEXT's is the union of its laid-out runs; other
    // figures give an empty box.
    if (const auto *t = e.get<TextGeom>())
        return layoutText(*doc_, *t, e.mirrored).box();
    if (const auto *t = e.get<MTextGeom>()) {
        Box b;
        for (const TextRun &r : layoutMText(*doc_, *t, e.mirrored))
            b.add(r.box());
        return b;
    }
    return {};
}

void Figure::update()
{
    doc_->updateEntity(id_);
}

// ---- picking

namespace {

// Measures how near the primitives of one figure come to a point.
class NearSink : public PrimitiveSink {
public:
    NearSink(QPointF p, double tolerance)
        : p_(p), tolerance_(tolerance)
    {
    }
    // Tolerance is a distance in drawing units; the walker is told a quarter of it per pixel.
    double unitsPerPixel() const override { return tolerance_ / 4; }
    Box interest() const override { return Box::around(p_, tolerance_); }
    void polyline(const QPointF *pts, size_t n, bool closed, const Stroke &, const Origin &) override
    {
        // best keeps the least distance from the pick point over every primitive seen; a one-point
        // polyline counts as a point, and the closing edge is measured only for closed runs of
        // three or more points.
        if (n == 1)
            best = std::min(best, distance(p_, pts[0]));
        for (size_t i = 1; i < n; ++i)
            best = std::min(best, distanceToSegment(p_, pts[i - 1], pts[i]));
        if (closed && n > 2)
            best = std::min(best, distanceToSegment(p_, pts[n - 1], pts[0]));
    }
    void area(const std::vector<std::vector<QPointF>> &loops, const Stroke &s, const Origin &o) override
    {
        // Even-odd rule: a point inside two loops, as in a hole, counts as outside; either way the
        // loop edges are still measured.
        bool inside = false;
        for (const auto &loop : loops) {
            inside = inside != insidePolygon(p_, loop);
            polyline(loop.data(), loop.size(), true, s, o);
        }
        if (inside)
            best = 0;
    }
    void text(const TextRun &run, const QTransform &t, const Stroke &, const Origin &) override
    {
        // A run is taken as a quad from -descent to 1 in its own units and width run.width, mapped
        // by t; runs without a font assume a descent of 0.3. A point inside the quad scores 0.
        const double d = run.font ? run.font->descent() : 0.3;
        const std::vector<QPointF> quad{t.map(QPointF(0, -d)), t.map(QPointF(run.width, -d)), t.map(QPointF(run.width, 1)),
                                        t.map(QPointF(0, 1))};
        if (insidePolygon(p_, quad))
            best = 0;
        for (size_t i = 0; i < 4; ++i)
            best = std::min(best, distanceToSegment(p_, quad[i], quad[(i + 1) % 4]));
    }
    void point(QPointF q, const Stroke &, const Origin &) override { best = std::min(best, distance(p_, q)); }

    double best = std::numeric_limits<double>::infinity();

private:
    QPointF p_;
    double tolerance_;
};

// Whether anything of a figure touches a box.
class CrossSink : public PrimitiveSink {
public:
    explicit CrossSink(const Box &box)
        : box_(box)
    {
    }
    // The resolution follows the box size: a box 200 units across gives 0.2 units per pixel.
    double unitsPerPixel() const override { return std::max(box_.width(), box_.height()) / 1000; }
    Box interest() const override { return box_; }
    void polyline(const QPointF *pts, size_t n, bool closed, const Stroke &, const Origin &) override
    {
        // Stops at the first vertex inside the box or the first segment that clipSegment finds
        // crossing it; clipSegment works on copies of the endpoints.
        for (size_t i = 0; i < n && !hit; ++i) {
            if (box_.contains(pts[i])) {
                hit = true;
                break;
            }
            // The last point pairs with the first only on closed runs; otherwise j equals n and no
            // segment is tested.
            const size_t j = i + 1 < n ? i + 1 : (closed ? 0 : n);
            if (j < n) {
                QPointF a = pts[i], b = pts[j];
                hit = clipSegment(a, b, box_);
            }
        }
    }
    void area(const std::vector<std::vector<QPointF>> &loops, const Stroke &s, const Origin &o) override
    {
        for (const auto &loop : loops) {
            polyline(loop.data(), loop.size(), true, s, o);
            // A box lying wholly inside a filled loop touches it although no edge crosses the box,
            // so the box centre is also tested against each loop.
            hit = hit || insidePolygon(box_.centre(), loop);
        }
    }
    void text(const TextRun &run, const QTransform &t, const Stroke &s, const Origin &o) override
    {
        const double d = run.font ? run.font->descent() : 0.3;
        const QPointF quad[4] = {t.map(QPointF(0, -d)), t.map(QPointF(run.width, -d)), t.map(QPointF(run.width, 1)),
                                 t.map(QPointF(0, 1))};
        polyline(quad, 4, true, s, o);
    }
    void point(QPointF q, const Stroke &, const Origin &) override { hit = hit || box_.contains(q); }
    bool hit = false;

private:
    Box box_;
};

} // namespace

quint32 figureAt(const Document &doc, QPointF p, double tolerance)
{
    // Candidates come from the document's index; walking them in reverse gives later entities
    // precedence, and the first one within tolerance wins.
    const std::vector<qsizetype> candidates = doc.entitiesIn(Box::around(p, tolerance));
    // The figure drawn last is on top.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const Entity &e = doc.entities[size_t(*it)];
        if (e.erased || e.invisible)
            continue;
        NearSink sink(p, tolerance);
        FigureWalker walker(doc, sink);
        // Each walk runs under a fixed budget.
        walker.setBudget(2'000'000);
        walker.walk(*it);
        if (sink.best <= tolerance)
            return e.id;
    }
    return 0;
}

GripHit gripAt(Document &doc, QPointF p, double tolerance)
{
    GripHit hit;
    double best = tolerance;
    // Only figures that are both highlighted and showing grips are searched; with equal distances
    // the later grip wins because of <=. Nothing within tolerance leaves figure 0 and grip -1.
    for (const Entity &e : doc.entities) {
        if (e.erased || !doc.selection.highlighted(e.id) || !doc.selection.gripsShown(e.id))
            continue;
        const std::vector<QPointF> grips = Figure(doc, e.id).gripPoints();
        for (size_t k = 0; k < grips.size(); ++k) {
            const double d = distance(grips[k], p);
            if (d <= best) {
                best = d;
                hit = {e.id, int(k)};
            }
        }
    }
    return hit;
}

std::vector<quint32> figuresIn(const Document &doc, const Box &box, BoxSelection how)
{
    std::vector<quint32> out;
    for (const qsizetype i : doc.entitiesIn(box)) {
        const Entity &e = doc.entities[size_t(i)];
        if (e.erased || e.invisible)
            continue;
        const Box b = doc.entityBox(e);
        // Any figure whose box lies inside is taken in either mode; only crossing mode goes on to
        // walk the others' primitives.
        if (box.contains(b)) {
            out.push_back(e.id);
            continue;
        }
        if (how == BoxSelection::Crossing) {
            CrossSink sink(box);
            FigureWalker walker(doc, sink);
            walker.setBudget(2'000'000);
            walker.walk(i);
            if (sink.hit)
                out.push_back(e.id);
        }
    }
    return out;
}

// ---- new figures

namespace {

Entity newEntity(const Document &doc, EntityType type, Geometry geometry)
{
    Entity e;
    e.type = type;
    e.geometry = std::move(geometry);
    e.layer = doc.active.layer;
    e.colour = doc.active.penColour;
    // A line-type scale that is not positive becomes 1; a pen width that is not positive leaves
    // the entity's default weight.
    e.lineTypeScale = doc.active.lineTypeScale > 0 ? doc.active.lineTypeScale : 1;
    if (doc.active.penWidth > 0)
        e.lineWeight = doc.active.penWidth;
    return e;
}

} // namespace

quint32 addLine(Document &doc, QPointF a, QPointF b)
{
    return doc.addEntity(newEntity(doc, EntityType::Line, LineGeom{a, b}));
}

quint32 addPoint(Document &doc, QPointF p)
{
    return doc.addEntity(newEntity(doc, EntityType::Point, PointGeom{p, 0}));
}

quint32 addCircle(Document &doc, QPointF centre, double radius)
{
    return doc.addEntity(newEntity(doc, EntityType::Circle, CircleGeom{centre, radius}));
}

quint32 addArc(Document &doc, QPointF centre, double radius, double start, double end)
{
    return doc.addEntity(newEntity(doc, EntityType::Arc, ArcGeom{centre, radius, start, end}));
}

quint32 addPolyline(Document &doc, const std::vector<QPointF> &points, Fill fill)
{
    std::vector<QPointF> corners = points;
    // A run of more than two points ending where it began is closed: the repeated point is dropped
    // and flag bit 1 set, so (0,0),(1,0),(1,1),(0,0) becomes a closed triangle.
    const bool closedByPoint = corners.size() > 2 && corners.front() == corners.back();
    if (closedByPoint)
        corners.pop_back();
    // Pattern 1 with three or four corners becomes a SOLID. A triangle repeats its last corner,
    // giving c0, c1, c2, c2; the fill colour becomes the pen colour and no fill is stored.
    if (fill.pattern == 1 && corners.size() >= 3 && corners.size() <= 4) {
        SolidGeom g;
        // The outline runs through SOLID corners 1, 2, 4, 3.
        g.p[0] = corners[0];
        g.p[1] = corners[1];
        g.p[3] = corners[2];
        g.p[2] = corners.size() == 4 ? corners[3] : corners[2];
        Entity e = newEntity(doc, EntityType::Solid, g);
        e.colour = fill.colour;
        return doc.addEntity(std::move(e));
    }
    PolylineGeom g;
    // Runs not closed by a repeated point keep every point as given, including runs of fewer than
    // three.
    for (const QPointF &p : closedByPoint ? corners : points)
        g.vertices.push_back(Vertex{p});
    if (closedByPoint)
        g.flags |= 1;
    // R12 documents get the old polyline type, others the lightweight one.
    Entity e = newEntity(doc, doc.isR12() ? EntityType::Polyline : EntityType::LwPolyline, std::move(g));
    e.fill = fill;
    return doc.addEntity(std::move(e));
}

quint32 addText(Document &doc, const QString &text, QPointF at, double height, double angle)
{
    TextGeom g;
    g.text = text;
    // A height that is not positive falls back to the active text height; the angle arrives in
    // radians and is stored in degrees.
    g.height = height > 0 ? height : doc.active.textHeight;
    g.rotation = radToDeg(angle);
    g.style = doc.active.textStyle;
    g.first = g.second = at;
    const quint32 id = doc.addEntity(newEntity(doc, EntityType::Text, std::move(g)));
    // Both points start at the given point, so setJustification reads it as the anchor and keeps
    // the text there under the active justification.
    Figure(doc, id).setJustification(doc.active.textHorizontal, doc.active.textVertical);
    doc.updateEntity(id);
    return id;
}

quint32 addInsert(Document &doc, QPointF at, const QString &block, double xScale, double yScale, double angle)
{
    InsertGeom g;
    g.blockName = block;
    // The block name is stored as well as the index found for it; the scales are stored as given.
    g.block = doc.blockIndex(block);
    g.p = at;
    g.sx = xScale;
    g.sy = yScale;
    g.rotation = radToDeg(angle);
    return doc.addEntity(newEntity(doc, EntityType::Insert, std::move(g)));
}

} // namespace tambril::drawing
