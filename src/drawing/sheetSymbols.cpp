/*
 * Builds the hand-placed sheet symbols as plain geometry and entities. arcThrough finds the circle
 * through three points and orders its angles counter-clockwise. linearDimension projects the two
 * measured points onto a line through the picked place and returns extension lines, the dimension
 * line, two solid arrowheads and a text whose value dimensionText formats. leaderAngle gives a
 * leader's direction as an angle for the caller to turn the block by.
 */
#include "drawing/sheetSymbols.h"

#include "drawing/figure.h"

#include <cmath>

namespace tambril::drawing {

std::optional<ArcGeom> arcThrough(QPointF a, QPointF b, QPointF c)
{
    // d is zero exactly when the points are collinear; its sign tells whether a, b, c turn
    // counter-clockwise (positive) or clockwise.
    const double d = 2 * (a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y()));
    const double scale = std::max({distance(a, b), distance(b, c), distance(a, c)});
    // The collinearity test is scaled by the square of the longest side, so it does not depend on
    // the drawing's units; coincident points give scale 0 and no arc.
    if (scale == 0 || std::abs(d) <= 1e-12 * scale * scale)
        return std::nullopt;
    const double a2 = a.x() * a.x() + a.y() * a.y(), b2 = b.x() * b.x() + b.y() * b.y(), c2 = c.x() * c.x() + c.y() * c.y();
    // Circumcentre: for a (1,0), b (0,1), c (-1,0) d is 4 and the centre is (0,0), giving radius
    // 1, start 0 and end 180 degrees.
    const QPointF centre((a2 * (b.y() - c.y()) + b2 * (c.y() - a.y()) + c2 * (a.y() - b.y())) / d,
                         (a2 * (c.x() - b.x()) + b2 * (a.x() - c.x()) + c2 * (b.x() - a.x())) / d);
    const auto angle = [&centre](QPointF p) { return radToDeg(std::atan2(p.y() - centre.y(), p.x() - centre.x())); };
    ArcGeom arc{centre, distance(centre, a), angle(a), angle(c)};
    // Counter-clockwise from a to c when b lies that way round, else from c to a.
    if (d < 0)
        std::swap(arc.start, arc.end);
    return arc;
}

QString dimensionText(double length)
{
    // Always two decimals, rounded: 40 reads "40.00".
    QString text = QString::number(length, 'f', 2);
    return text;
}

std::vector<Entity> linearDimension(QPointF a, QPointF b, QPointF at, double angle, const DimensionLook &look)
{
    std::vector<Entity> out;
    // The vertical dimension's 1.57 stands for a quarter turn: measured at 1.57 itself a height
    // of 40 would read 40.02.
    if (std::abs(angle - M_PI / 2) < 1e-3)
        angle = M_PI / 2;
    const QPointF dir(std::cos(angle), std::sin(angle)), normal(-dir.y(), dir.x());
    const auto along = [&dir](QPointF p) { return QPointF::dotProduct(p, dir); };
    const auto across = [&normal](QPointF p) { return QPointF::dotProduct(p, normal); };
    // The dimension line runs along dir at the offset of the picked place.
    const double offset = across(at);
    // Each point moves along the normal onto the dimension line; along the dimension the points
    // keep their positions. For a (0,0), b (100,30), at (50,80) and angle 0, da is (0,80), db
    // (100,80) and the length 100.
    const QPointF da = a + normal * (offset - across(a)), db = b + normal * (offset - across(b));
    const double length = std::abs(along(b) - along(a));
    const auto figure = [&look](EntityType type, Geometry g) {
        Entity e;
        e.type = type;
        e.layer = look.layer;
        e.colour = kByLayer;
        e.geometry = std::move(g);
        return e;
    };
    // Extension lines start this far from the measured point and run the same distance past the
    // dimension line; arrowSize 100 gives 30.
    const double gap = look.arrowSize * 0.3;
    const auto extension = [&](QPointF from, QPointF to) {
        const QPointF v = to - from;
        const double l = std::hypot(v.x(), v.y());
        // Too short to draw an extension line, as when the pick lies on the measured point.
        if (l <= gap)
            return;
        const QPointF u = v / l;
        out.push_back(figure(EntityType::Line, LineGeom{from + u * gap, to + u * gap}));
    };
    extension(a, da);
    extension(b, db);
    out.push_back(figure(EntityType::Line, LineGeom{da, db}));
    // Zero length skips the arrowheads, as u would then divide by zero.
    if (length > 0) {
        const QPointF u = (db - da) / std::hypot(db.x() - da.x(), db.y() - da.y());
        const QPointF side(-u.y(), u.x());
        const double s = look.arrowSize, w = look.arrowSize / 6;
        for (const auto &[tip, inward] : {std::pair{da, u}, std::pair{db, -u}}) {
            SolidGeom g;
            g.p[0] = tip;
            g.p[1] = tip + inward * s + side * w;
            g.p[2] = tip + inward * s - side * w;
            // The fourth corner repeats the third, so each solid is a triangle arrowSize long and
            // arrowSize / 3 wide, pointing inward from its end.
            g.p[3] = g.p[2];
            out.push_back(figure(EntityType::Solid, g));
        }
    }
    TextGeom t;
    t.text = dimensionText(length);
    t.height = look.textHeight;
    t.rotation = radToDeg(angle);
    t.hAlign = 1; // centred above the line
    t.vAlign = 1;
    // Centred 0.4 text heights above the line's midpoint; first equals second so the aligned point
    // is set whichever point a reader uses.
    t.second = (da + db) / 2 + normal * (look.textHeight * 0.4);
    t.first = t.second;
    Entity text = figure(EntityType::Text, t);
    // A text colour of 0 means the text follows its layer.
    text.colour = look.textColour == 0 ? kByLayer : look.textColour;
    out.push_back(std::move(text));
    return out;
}

double leaderAngle(QPointF p1, QPointF p2)
{
    // A vertical leader is handled apart because the slope below would divide by zero.
    if (p1.x() == p2.x())
        return p2.y() > p1.y() ? 1.570796326794895 : -1.570796326794895;
    const double a = std::atan((p2.y() - p1.y()) / (p2.x() - p1.x()));
    // atan of the slope only covers -90 to 90 degrees; a leftward leader adds the half turn: p2 at
    // (-1,1) from (0,0) gives -0.785 + 3.1416 = 2.356.
    return p2.x() > p1.x() ? a : 3.14159265358979 + a;
}

} // namespace tambril::drawing
