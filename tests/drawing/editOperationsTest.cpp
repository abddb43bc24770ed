// What the drawing editor does to figures, without a window: trim, extend and break of lines,
// arcs, circles and polylines; explode; move, rotate, scale and mirror (texts kept readable);
// typed points; the sheet symbols' geometry; the undo history back to the file as read; figures
// carried as DXF text; DWG files through the converter.
#include "drawingTestSupport.h"

#include "drawing/drawingWriter.h"
#include "drawing/dwgFile.h"
#include "drawing/editHistory.h"
#include "drawing/editOperations.h"
#include "drawing/figure.h"
#include "drawing/figureTransfer.h"
#include "drawing/plotOutput.h"
#include "drawing/sheetSymbols.h"
#include "drawing/textLayout.h"
#include "drawing/typedPoint.h"
#include "support/testSupport.h"

#include <QBuffer>
#include <functional>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::drawing;

namespace {

// The drawing as a save writes it.
QByteArray written(const Document &d)
{
    // Returns the bytes a save would produce. The history tests treat two states as the same
    // drawing only when these bytes match exactly. A failed write is reported through EXPECT_TRUE,
    // but whatever bytes were produced are still returned.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writeDrawing(d, buffer));
    return bytes;
}

// Sets up a drawing with one layer, named 0, and makes it active so figures added later land on
// it. It also adds one text style, STANDARD.
std::unique_ptr<Document> emptyDrawing()
{
    auto doc = std::make_unique<Document>();
    doc->active.layer = doc->addLayer(QStringLiteral("0"));
    doc->addTextStyle(QStringLiteral("STANDARD"), QStringLiteral("txt"));
    return doc;
}

// Each builder sets the type tag and the matching geometry together, because describe reads the
// figure back through get<> on the geometry alone.
Entity line(QPointF a, QPointF b)
{
    Entity e;
    e.type = EntityType::Line;
    e.geometry = LineGeom{a, b};
    return e;
}

Entity circle(QPointF c, double r)
{
    Entity e;
    e.type = EntityType::Circle;
    e.geometry = CircleGeom{c, r};
    return e;
}

// a0 and a1 are in degrees, as describe prints them. The expectations below read an arc as running
// counter-clockwise from a0 to a1, so 0..90 is the first quadrant.
Entity arc(QPointF c, double r, double a0, double a1)
{
    Entity e;
    e.type = EntityType::Arc;
    e.geometry = ArcGeom{c, r, a0, a1};
    return e;
}

// When closed is set, flags becomes 1, which the closed-polyline cases expect closed() to report
// as closed.
Entity polyline(std::vector<Vertex> vertices, bool closed = false)
{
    Entity e;
    e.type = EntityType::LwPolyline;
    PolylineGeom g;
    g.vertices = std::move(vertices);
    g.flags = closed ? 1 : 0;
    e.geometry = g;
    return e;
}

// A bulge is the DXF tangent of a quarter of the segment's included angle. For example, vx(0,0,1)
// followed by (10,0) is a half circle of radius 5 about (5,0), which explode turns into ARC
// 180..0.
Vertex vx(double x, double y, double bulge = 0)
{
    Vertex v;
    v.p = {x, y};
    v.bulge = bulge;
    return v;
}

// A figure's geometry as text, for comparing with an expected description.
QString describe(const Entity &e)
{
    // Rounds to three decimals and turns magnitudes under 5e-4 into 0. For example, -1e-7 prints
    // as "0.000" instead of "-0.000", so float noise from the geometry never breaks a string
    // comparison.
    const auto n = [](double v) { return QString::number(std::abs(v) < 5e-4 ? 0.0 : v, 'f', 3); };
    const auto p = [&n](QPointF q) { return QStringLiteral("(%1,%2)").arg(n(q.x()), n(q.y())); };
    if (const auto *g = e.get<LineGeom>())
        return QStringLiteral("LINE ") + p(g->a) + p(g->b);
    if (const auto *g = e.get<ArcGeom>()) {
        // fmod keeps the sign, so negative angles are shifted into 0..360. For example, -36.87
        // becomes 323.13. Values between -5e-4 and 0 are left alone and print as 0.000 rather than
        // 360.000.
        const auto deg = [&n](double d) {
            d = std::fmod(d, 360.0);
            return n(d < -5e-4 ? d + 360 : d);
        };
        return QStringLiteral("ARC ") + p(g->centre) + QStringLiteral(" r") + n(g->radius) + QLatin1Char(' ') +
               deg(g->start) + QStringLiteral("..") + deg(g->end);
    }
    if (const auto *g = e.get<CircleGeom>())
        return QStringLiteral("CIRCLE ") + p(g->centre) + QStringLiteral(" r") + n(g->radius);
    if (const auto *g = e.get<PolylineGeom>()) {
        QString s = g->closed() ? QStringLiteral("CLOSED") : QStringLiteral("PLINE");
        // A space follows the PLINE or CLOSED word, but not a point's closing bracket. A bulge
        // ends with its own space, so "(-5.000,0.000)b0.414 (0.000,-5.000)" reads without doubled
        // spaces.
        for (const Vertex &v : g->vertices)
            s += (s.endsWith(QLatin1Char(')')) || s.endsWith(QLatin1Char(' ')) ? QString() : QStringLiteral(" ")) + p(v.p) +
                 (v.bulge != 0 ? QStringLiteral("b") + n(v.bulge) + QLatin1Char(' ') : QString());
        return s;
    }
    if (const auto *g = e.get<TextGeom>())
        return QStringLiteral("TEXT ") + g->text;
    if (const auto *g = e.get<InsertGeom>())
        return QStringLiteral("INSERT ") + g->blockName + p(g->p);
    // Any other kind is described only by its DXF name.
    return QString::fromLatin1(dxfNameOf(e));
}

QStringList describeAll(const std::vector<Entity> &pieces)
{
    QStringList out;
    for (const Entity &e : pieces)
        out << describe(e);
    return out;
}

// Puts the cutting edges or boundaries into a fresh drawing and keeps their ids in the given
// order; these ids are the set passed to trim and extend. The figure being edited is never added
// to the document. The default initialiser creates doc before the constructor body runs, so
// addEntity has a drawing to add to.
struct Edges {
    std::unique_ptr<Document> doc = emptyDrawing();
    std::vector<quint32> ids;
    explicit Edges(std::vector<Entity> edges)
    {
        for (Entity &e : edges)
            ids.push_back(doc->addEntity(std::move(e)));
    }
};

} // namespace

TEST(EditOperations, TrimCutsBetweenTheNearestCrossings)
{
    const std::vector<Entity> twoPosts{line({3, -5}, {3, 5}), line({7, -5}, {7, 5})};
    const std::vector<Entity> axis{line({0, -9}, {0, 9})};
    // Each case holds a target outside the drawing, the edges inside it, the picked point and the
    // pieces expected back.
    struct Case {
        const char *name;
        Entity target;
        std::vector<Entity> edges;
        QPointF pick;
        QStringList expected; // empty with done false: refused
    } cases[] = {
        {"line between two crossings", line({0, 0}, {10, 0}), twoPosts, {5, 0},
         {"LINE (0.000,0.000)(3.000,0.000)", "LINE (7.000,0.000)(10.000,0.000)"}},
        {"line past the last crossing", line({0, 0}, {10, 0}), twoPosts, {8, 0}, {"LINE (0.000,0.000)(7.000,0.000)"}},
        {"line before the first crossing", line({0, 0}, {10, 0}), twoPosts, {1, 0}, {"LINE (3.000,0.000)(10.000,0.000)"}},
        {"circle loses the picked side", circle({0, 0}, 5), axis, {5, 0}, {"ARC (0.000,0.000) r5.000 90.000..270.000"}},
        {"arc keeps the far end", arc({0, 0}, 5, 0, 180), axis, {4, 3}, {"ARC (0.000,0.000) r5.000 90.000..180.000"}},
        {"open polyline at its last segment", polyline({vx(0, 0), vx(10, 0), vx(10, 10)}), {line({5, 5}, {15, 5})},
         {10, 8}, {"PLINE (0.000,0.000)(10.000,0.000)(10.000,5.000)"}},
        {"closed polyline opens round the kept side", polyline({vx(0, 0), vx(10, 0), vx(10, 10), vx(0, 10)}, true),
         {line({5, -1}, {5, 11})}, {0, 5}, {"PLINE (5.000,0.000)(10.000,0.000)(10.000,10.000)(5.000,10.000)"}},
        {"bulge segment keeps its part of the arc", polyline({vx(-5, 0, 1), vx(5, 0)}), {line({0, -9}, {0, 0})}, {3, -4},
         {"PLINE (-5.000,0.000)b0.414 (0.000,-5.000)"}},
        {"nothing crosses", line({0, 0}, {10, 0}), {line({20, -5}, {20, 5})}, {5, 0}, {}},
        {"circle with one crossing", circle({0, 0}, 5), {line({5, -1}, {5, 1})}, {-5, 0}, {}},
    };
    // Every case gets its own drawing, so the edges of one case never cut the target of another.
    for (const Case &c : cases) {
        Edges drawing(c.edges);
        const CutResult r = trimEntity(*drawing.doc, c.target, c.pick, drawing.ids);
        EXPECT_EQ(r.done, !c.expected.isEmpty()) << c.name << " " << r.why.toStdString();
        EXPECT_EQ(describeAll(r.pieces).join(QLatin1String(" | ")), c.expected.join(QLatin1String(" | "))) << c.name;
        // A refusal carries no pieces and must give a reason, as the circle touched at only (5,0)
        // shows: a single crossing bounds nothing on a closed curve.
        if (!r.done) {
            EXPECT_FALSE(r.why.isEmpty()) << c.name;
        }
    }
}

TEST(EditOperations, ExtendRunsTheNearerEndToTheNearestBoundary)
{
    struct Case {
        const char *name;
        Entity target;
        std::vector<Entity> boundaries;
        QPointF pick;
        QString expected; // empty: refused
    } cases[] = {
        {"line end", line({0, 0}, {5, 0}), {line({8, -5}, {8, 5}), line({12, -5}, {12, 5})}, {4, 0},
         "LINE (0.000,0.000)(8.000,0.000)"},
        {"line start", line({0, 0}, {5, 0}), {line({-3, -5}, {-3, 5}), line({8, -5}, {8, 5})}, {1, 0},
         "LINE (-3.000,0.000)(5.000,0.000)"},
        {"arc start round to a line", arc({0, 0}, 5, 0, 90), {line({-9, -3}, {9, -3})}, {5, 0.5},
         "ARC (0.000,0.000) r5.000 323.130..90.000"},
        {"polyline end", polyline({vx(0, 0), vx(0, 4)}), {line({-5, 6}, {5, 6})}, {0, 3.5},
         "PLINE (0.000,0.000)(0.000,6.000)"},
        {"nothing ahead", line({0, 0}, {5, 0}), {line({-3, -5}, {-3, 5})}, {4, 0}, ""},
        {"closed figure", circle({0, 0}, 5), {line({8, -5}, {8, 5})}, {5, 0}, ""},
    };
    for (const Case &c : cases) {
        Edges drawing(c.boundaries);
        const CutResult r = extendEntity(*drawing.doc, c.target, c.pick, drawing.ids);
        // Cases with nothing ahead of the picked end, and closed figures that have no end to run,
        // expect done to be false and no pieces.
        EXPECT_EQ(r.done, !c.expected.isEmpty()) << c.name << " " << r.why.toStdString();
        EXPECT_EQ(describeAll(r.pieces).join(QLatin1String(" | ")), c.expected) << c.name;
    }
}

TEST(EditOperations, BreakRemovesThePartBetweenTwoPoints)
{
    struct Case {
        const char *name;
        Entity target;
        QPointF first, second;
        QStringList expected;
    } cases[] = {
        {"line", line({0, 0}, {10, 0}), {2, 0.1}, {6, -0.1},
         {"LINE (0.000,0.000)(2.000,0.000)", "LINE (6.000,0.000)(10.000,0.000)"}},
        {"line, points either way", line({0, 0}, {10, 0}), {6, 0}, {2, 0},
         {"LINE (0.000,0.000)(2.000,0.000)", "LINE (6.000,0.000)(10.000,0.000)"}},
        {"line at one point", line({0, 0}, {10, 0}), {4, 0}, {4, 0},
         {"LINE (0.000,0.000)(4.000,0.000)", "LINE (4.000,0.000)(10.000,0.000)"}},
        {"line to its end", line({0, 0}, {10, 0}), {4, 0}, {12, 0}, {"LINE (0.000,0.000)(4.000,0.000)"}},
        {"circle counter-clockwise from the first point", circle({0, 0}, 5), {5, 0}, {0, 5},
         {"ARC (0.000,0.000) r5.000 90.000..0.000"}},
        {"polyline across a vertex", polyline({vx(0, 0), vx(10, 0), vx(10, 10)}), {5, 0}, {10, 5},
         {"PLINE (0.000,0.000)(5.000,0.000)", "PLINE (10.000,5.000)(10.000,10.000)"}},
        {"circle at one point", circle({0, 0}, 5), {5, 0}, {5, 0}, {}},
    };
    // breakEntity needs no drawing. The break points 0.1 off the line are taken to (2,0) and
    // (6,0), and either order gives the same pieces. Equal points split the line in two without
    // removing anything. A second point past the end (12) leaves one piece. On a circle, the part
    // from the first point counter-clockwise to the second is removed: 0..90 goes, so the arc
    // 90..0 is kept.
    for (const Case &c : cases) {
        const CutResult r = breakEntity(c.target, c.first, c.second);
        EXPECT_EQ(r.done, !c.expected.isEmpty()) << c.name;
        EXPECT_EQ(describeAll(r.pieces), c.expected) << c.name;
    }
}

TEST(EditOperations, ExplodeInsertsPolylinesAndDimensions)
{
    // A block with a line on layer 0 (it takes the insert's layer) and a circle of its own layer,
    // inserted at (100, 0) turned by 90 degrees with an attribute; a polyline with a bulge; a
    // dimension drawn by its block.
    const QByteArray dxf = "0\nSECTION\n2\nBLOCKS\n"
                           "0\nBLOCK\n8\n0\n2\nB\n70\n2\n10\n0\n20\n0\n"
                           "0\nLINE\n8\n0\n62\n0\n10\n0\n20\n0\n11\n10\n21\n0\n"
                           "0\nCIRCLE\n8\nOWN\n10\n10\n20\n0\n40\n1\n"
                           "0\nATTDEF\n8\n0\n10\n0\n20\n0\n40\n1\n1\nX\n3\nTag?\n2\nTAG\n70\n0\n"
                           "0\nENDBLK\n"
                           "0\nBLOCK\n8\n0\n2\n*D1\n70\n1\n10\n0\n20\n0\n"
                           "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n"
                           "0\nTEXT\n8\n0\n10\n2\n20\n1\n40\n1\n1\n5.00\n"
                           "0\nENDBLK\n0\nENDSEC\n"
                           "0\nSECTION\n2\nENTITIES\n"
                           "0\nINSERT\n8\nSIGNS\n62\n3\n66\n1\n2\nB\n10\n100\n20\n0\n50\n90\n"
                           "0\nATTRIB\n8\nSIGNS\n10\n100\n20\n0\n40\n1\n1\nvalue\n2\nTAG\n70\n0\n"
                           "0\nSEQEND\n"
                           "0\nLWPOLYLINE\n8\nP\n90\n3\n70\n0\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n10\n10\n20\n10\n"
                           "0\nDIMENSION\n8\nD\n2\n*D1\n10\n0\n20\n0\n11\n2\n21\n1\n70\n0\n1\n\n"
                           "0\nENDSEC\n0\nEOF\n";
    // Figures come out in the ENTITIES order: insert, polyline, dimension. The ATTRIB and SEQEND
    // belong to the insert, not to the list.
    const DrawingReadResult read = test::readText(dxf);
    ASSERT_TRUE(read.document) << read.error.toStdString();
    const Document &doc = *read.document;
    const auto layerOf = [&doc](const Entity &e) { return doc.layers[size_t(e.layer)].name; };

    // The block line (0,0)-(10,0) is turned 90 degrees and moved to (100,0), giving
    // (100,0)-(100,10). The circle centre (10,0) lands at (100,10) and keeps its own layer OWN,
    // while the line from layer 0 takes SIGNS.
    const std::vector<Entity> insert = explodeEntity(doc, doc.entities[0]);
    ASSERT_EQ(insert.size(), 3u);
    EXPECT_EQ(describe(insert[0]), "LINE (100.000,0.000)(100.000,10.000)");
    EXPECT_EQ(layerOf(insert[0]), "SIGNS");
    EXPECT_EQ(insert[0].colour, 3) << "a by-block colour takes the insert's";
    EXPECT_EQ(describe(insert[1]), "CIRCLE (100.000,10.000) r1.000");
    EXPECT_EQ(layerOf(insert[1]), "OWN");
    EXPECT_EQ(describe(insert[2]), "TEXT value") << "the attribute becomes a text, its definition is left out";
    EXPECT_EQ(insert[2].type, EntityType::Text);

    // The first segment, with bulge 1, becomes a half-circle arc; the straight one becomes a line.
    // The open three-vertex polyline makes two pieces and no closing segment.
    const std::vector<Entity> pline = explodeEntity(doc, doc.entities[1]);
    EXPECT_EQ(describeAll(pline), QStringList({"ARC (5.000,0.000) r5.000 180.000..0.000", "LINE (10.000,0.000)(10.000,10.000)"}));

    // The dimension yields the figures of its block *D1, here a line and a text.
    const std::vector<Entity> dimension = explodeEntity(doc, doc.entities[2]);
    EXPECT_EQ(describeAll(dimension), QStringList({"LINE (0.000,0.000)(5.000,0.000)", "TEXT 5.00"}));

    // A figure with nothing inside it explodes to an empty list.
    EXPECT_TRUE(explodeEntity(doc, line({0, 0}, {1, 1})).empty());
}

TEST(EditOperations, TransformsKeepTextsReadable)
{
    auto doc = emptyDrawing();
    const quint32 t = addText(*doc, QStringLiteral("NOTE"), {10, 0}, 2, 0);
    const Entity text = *doc->entity(t);
    // Measures where the characters actually stand: the mean of the four corners of the laid-out
    // box. It passes the mirrored flag because that flag affects the layout.
    const auto centreOf = [&doc](const Entity &e) {
        const auto q = layoutText(*doc, e.as<TextGeom>(), e.mirrored).quad();
        return (q[0] + q[1] + q[2] + q[3]) / 4;
    };
    const QPointF centre = centreOf(text);
    struct Case {
        const char *name;
        QTransform t;
        double rotation;
    } cases[] = {
        {"mirrored in a vertical line", mirrorTransform({0, 0}, {0, 1}), 0},
        {"mirrored in a horizontal line", mirrorTransform({0, 0}, {1, 0}), 0},
        {"mirrored in a diagonal", mirrorTransform({0, 0}, {1, 1}), 90},
        {"turned a quarter", rotateTransform({0, 0}, M_PI / 2), 90},
        {"moved", moveTransform({5, 5}), 0},
    };
    for (const Case &c : cases) {
        Entity e = text;
        ASSERT_TRUE(transformEntity(*doc, e, c.t)) << c.name;
        // Adding 360 before fmod folds a negative result such as -270 into 0..360. Under a
        // reflection the text is not turned backwards: mirrored in the line y=x, a text along x
        // reads upwards at 90.
        EXPECT_NEAR(std::fmod(e.as<TextGeom>().rotation + 360, 360), c.rotation, 1e-9) << c.name;
        EXPECT_LT(distance(centreOf(e), c.t.map(centre)), 1e-6) << c.name << ": the characters stand where the box went";
        // All five transforms keep lengths, so the text height must stay 2.
        EXPECT_NEAR(e.as<TextGeom>().height, 2, 1e-9) << c.name;
    }

    // Other figures under a reflection and a scale.
    const QTransform mirror = mirrorTransform({0, 0}, {0, 1});
    Entity a = arc({10, 0}, 5, 0, 90);
    // Reflection in the y axis reverses direction, so start and end swap roles. Start 0 maps to
    // 180 and end 90 stays at 90, giving the counter-clockwise arc 90..180 about (-10,0).
    transformEntity(*doc, a, mirror);
    EXPECT_EQ(describe(a), "ARC (-10.000,0.000) r5.000 90.000..180.000");
    Entity p = polyline({vx(0, 0, 0.5), vx(10, 0)});
    transformEntity(*doc, p, mirror);
    // The reflection flips the bulge sign, so the segment still bends to the same mirrored side.
    EXPECT_EQ(describe(p), "PLINE (0.000,0.000)b-0.500 (-10.000,0.000)");
    Entity c = circle({1, 1}, 2);
    transformEntity(*doc, c, scaleTransform({0, 0}, 3));
    EXPECT_EQ(describe(c), "CIRCLE (3.000,3.000) r6.000");
    Entity ins;
    ins.type = EntityType::Insert;
    ins.geometry = InsertGeom{};
    ins.as<InsertGeom>().p = {4, 0};
    // The test expects the product of the insert's two scale factors to come out as -1 after the
    // mirror.
    transformEntity(*doc, ins, mirror);
    const auto &g = ins.as<InsertGeom>();
    EXPECT_EQ(g.p, QPointF(-4, 0));
    EXPECT_NEAR(g.sx * g.sy, -1, 1e-12) << "a mirrored insert draws its block mirrored";
}

TEST(EditOperations, TypedPoints)
{
    TypedPointContext context;
    context.last = QPointF(10, 20);
    context.base = QPointF(0, 0);
    // last anchors @ input, and base with towards gives the direction for a bare distance.
    context.towards = QPointF(3, 4);
    struct Case {
        const char *text;
        std::optional<QPointF> expected;
    } cases[] = {
        {"5,7", QPointF(5, 7)},
        {" -1.5 , 2e2 ", QPointF(-1.5, 200)},
        {"@3,-4", QPointF(13, 16)},
        {"@10<90", QPointF(10, 30)},
        {"10", QPointF(6, 8)}, // along the rubber line towards the cursor
        {"0", QPointF(0, 0)},
        {"LINE", std::nullopt},
        {"1,2,3", std::nullopt},
        {"@x,1", std::nullopt},
        {"", std::nullopt},
    };
    // Worked cases: "@3,-4" adds to last (10,20), giving (13,16). "@10<90" goes 10 at 90 degrees
    // from last, giving (10,30). "10" goes 10 along (3,4) from base, whose unit direction
    // (0.6,0.8) gives (6,8).
    for (const Case &c : cases) {
        const std::optional<QPointF> p = typedPoint(QString::fromLatin1(c.text), context);
        ASSERT_EQ(p.has_value(), c.expected.has_value()) << c.text;
        if (p) {
            EXPECT_LT(distance(*p, *c.expected), 1e-9) << c.text;
        }
    }
    EXPECT_FALSE(typedPoint(QStringLiteral("@1,1"), {})) << "no point yet to be relative to";
    // The braces fill last, base and towards in that order, so here base is missing.
    EXPECT_FALSE(typedPoint(QStringLiteral("5"), {QPointF(1, 1), std::nullopt, QPointF(2, 2)})) << "no rubber line";
    // Typed without the mouse: the cursor never over the drawing, or resting on the base.
    EXPECT_EQ(typedPoint(QStringLiteral("5"), {QPointF(1, 1), QPointF(2, 3), std::nullopt}), QPointF(7, 3));
    EXPECT_EQ(typedPoint(QStringLiteral("5"), {QPointF(1, 1), QPointF(2, 3), QPointF(2, 3)}), QPointF(7, 3));
}

TEST(EditOperations, SheetSymbols)
{
    // Leader angles with the literal constants, from both sides and straight up and down.
    struct Leader {
        QPointF p1, p2;
        double angle;
    } leaders[] = {
        {{0, 0}, {0, 5}, 1.570796326794895},
        {{0, 0}, {0, -5}, -1.570796326794895},
        {{0, 0}, {5, 5}, M_PI / 4},
        {{0, 0}, {-5, 5}, 3.14159265358979 - M_PI / 4},
        {{0, 0}, {-5, 0}, 3.14159265358979},
    };
    // EXPECT_DOUBLE_EQ allows only four ulps, so each result must match its listed constant almost
    // exactly.
    for (const Leader &l : leaders)
        EXPECT_DOUBLE_EQ(leaderAngle(l.p1, l.p2), l.angle) << l.p2.x() << "," << l.p2.y();

    // Points given counter-clockwise and the same points given clockwise both yield the
    // counter-clockwise arc 0..180.
    const std::optional<ArcGeom> ccw = arcThrough({5, 0}, {0, 5}, {-5, 0});
    ASSERT_TRUE(ccw);
    EXPECT_EQ(describe(arc(ccw->centre, ccw->radius, ccw->start, ccw->end)), "ARC (0.000,0.000) r5.000 0.000..180.000");
    const std::optional<ArcGeom> cw = arcThrough({-5, 0}, {0, 5}, {5, 0});
    ASSERT_TRUE(cw);
    EXPECT_EQ(describe(arc(cw->centre, cw->radius, cw->start, cw->end)), "ARC (0.000,0.000) r5.000 0.000..180.000");
    // Collinear points have no circle through them, so no arc is returned.
    EXPECT_FALSE(arcThrough({0, 0}, {1, 1}, {2, 2}));

    // Dimensions at 0 and 1.57 measure across and up (1.57 taken as the quarter turn it stands
    // for, not 0.02 off the vertical); a zero length still draws.
    DimensionLook look;
    look.arrowSize = 1;
    look.textHeight = 1;
    // Takes the first text among the dimension's figures, which holds the measured value.
    const auto textOf = [](const std::vector<Entity> &figures) {
        for (const Entity &e : figures)
            if (const auto *t = e.get<TextGeom>())
                return t->text;
        return QString();
    };
    // At angle 0 the measurement is across: |30-0| = 30, printed with two decimals.
    EXPECT_EQ(textOf(linearDimension({0, 0}, {30, 40}, {0, -5}, 0, look)), "30.00");
    const std::vector<Entity> vertical = linearDimension({0, 0}, {30, 40}, {-5, 0}, 1.57, look);
    EXPECT_EQ(textOf(vertical), "40.00");
    // The test expects the vertical dimension's last figure to be its text, turned 90 degrees.
    EXPECT_NEAR(vertical.back().as<TextGeom>().rotation, 90, 1e-9);
    // A zero length still produces figures, with the text 0.00.
    EXPECT_EQ(textOf(linearDimension({0, 0}, {0, 0}, {0, 5}, 0, look)), "0.00");
}

TEST(EditHistory, UndoRestoresTheDrawingAsReadAndRedoTheEdits)
{
    QTemporaryDir dir;
    // The sample sheets are written into the temporary directory, so each run starts from the same
    // file.
    const QString sheets = test::sampleSheets(dir.path());
    ASSERT_FALSE(sheets.isEmpty());
    std::unique_ptr<Document> doc = test::readOrFail(sheets);
    ASSERT_TRUE(doc);
    // The bytes of the file as read are what a complete undo must reproduce.
    const QByteArray asRead = written(*doc);
    DrawingHistory history;
    // The history here is separate from the document and is attached by setDocument before any
    // step begins.
    history.setDocument(doc.get());

    // An added line, a moved figure, an erased one, a trim, a new layer with its colour.
    DrawingEdit *edit = history.begin(QStringLiteral("Line"));
    const quint32 added = addLine(*doc, {0, 0}, {1000, 1000});
    edit->added(added);
    history.commit(edit);
    // A polyline of the sheet to move and a text to erase.
    quint32 first = 0, second = 0;
    for (const Entity &e : doc->entities) {
        if (e.paperSpace || e.id == added)
            continue;
        if (!first && e.type == EntityType::Polyline)
            first = e.id;
        if (!second && e.type == EntityType::Text)
            second = e.id;
    }
    ASSERT_TRUE(first && second);
    edit = history.begin(QStringLiteral("Move"));
    // touch comes before the change, so the step captures the figure as it was and undo can
    // restore it.
    edit->touch(first);
    Entity moved = *doc->entity(first);
    transformEntity(*doc, moved, moveTransform({10, 10}));
    *doc->entity(first) = moved;
    // The figure is written back through the pointer and then updateEntity is called on its id.
    doc->updateEntity(first);
    history.commit(edit);
    edit = history.begin(QStringLiteral("Erase"));
    edit->touch(second);
    doc->eraseEntity(second);
    history.commit(edit);
    edit = history.begin(QStringLiteral("Layer"));
    // The layer tables are touched before the new layer is added, so undo removes the layer
    // together with its colour.
    edit->touchTables();
    doc->setLayerColour(doc->addLayer(QStringLiteral("NEW LAYER")), 3);
    history.commit(edit);
    EXPECT_TRUE(doc->modified());
    const QByteArray edited = written(*doc);
    EXPECT_NE(edited, asRead);

    // undo returns false once no step is left.
    while (history.undo()) {
    }
    // Undoing every step brings the history back to the state it started from, which counts as
    // unmodified.
    EXPECT_FALSE(doc->modified()) << "undone back to the file as read";
    EXPECT_EQ(written(*doc), asRead);
    EXPECT_FALSE(doc->entity(added));
    EXPECT_TRUE(doc->entity(second));
    while (history.redo()) {
    }
    EXPECT_TRUE(doc->modified());
    EXPECT_EQ(written(*doc), edited);

    // An empty step is not kept; a save makes the present state the clean one.
    const int steps = history.stack().count();
    // A step that touched nothing is dropped at commit, so the stack count stays the same.
    history.commit(history.begin(QStringLiteral("Nothing")));
    EXPECT_EQ(history.stack().count(), steps);
    history.markSaved();
    EXPECT_FALSE(doc->modified());
    // After markSaved, the clean state is the present one, so undoing any step leaves it modified
    // again.
    history.undo();
    EXPECT_TRUE(doc->modified());
}

TEST(FigureTransfer, FiguresTravelAsDxfWithWhatTheyUse)
{
    QTemporaryDir dir;
    const QString sheets = test::sampleSheets(dir.path());
    ASSERT_FALSE(sheets.isEmpty());
    std::unique_ptr<Document> from = test::readOrFail(sheets);
    ASSERT_TRUE(from);
    std::vector<quint32> picked;
    std::map<QString, int> expected;
    // Takes up to twelve model-space inserts and texts that are not erased. The expected counts
    // are keyed by DXF name, a tab and the layer name, which is the form test::countsOf is
    // compared in.
    for (const Entity &e : from->entities) {
        if (e.paperSpace || e.erased || (e.type != EntityType::Insert && e.type != EntityType::Text))
            continue;
        picked.push_back(e.id);
        ++expected[QString::fromLatin1(dxfNameOf(e)) + QLatin1Char('\t') + from->layers[size_t(e.layer)].name];
        if (picked.size() == 12)
            break;
    }
    const QByteArray dxf = figuresAsDxf(*from, picked);
    // The text is a drawing any reader takes: ours here, ezdxf in the drawing tests' samples.
    const DrawingReadResult alone = readDrawing(dxf);
    ASSERT_TRUE(alone.document) << alone.error.toStdString();
    EXPECT_EQ(test::countsOf(*alone.document), expected);

    auto to = emptyDrawing();
    // The paste goes into an edit created directly on the target, without a history.
    DrawingEdit edit(*to, QStringLiteral("Paste"));
    const PastedFigures pasted = pasteDxf(*to, dxf, edit);
    EXPECT_TRUE(pasted.error.isEmpty());
    EXPECT_EQ(pasted.ids.size(), picked.size());
    EXPECT_EQ(test::countsOf(*to), expected);
    // Each pasted insert must resolve its block in the target drawing, which had no blocks before
    // the paste.
    for (quint32 id : pasted.ids)
        if (const auto *g = to->entity(id)->get<InsertGeom>()) {
            EXPECT_GE(g->block, 0) << "block " << g->blockName.toStdString() << " came along";
        }
    // Renders the pasted drawing, to show it can be plotted.
    EXPECT_FALSE(plotImage(*to, 200).isNull());

    DrawingEdit bad(*to, QStringLiteral("Paste"));
    // Text that is not a drawing is refused with an error.
    EXPECT_FALSE(pasteDxf(*to, "not a drawing", bad).error.isEmpty());
}

TEST(DwgFiles, MissingPartsAreNamed)
{
    QTemporaryDir dir;
    const QString dwg = dir.filePath(QStringLiteral("a.dwg"));
    QFile f(dwg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the leading marker looks like a DWG, so isDwgFile accepts the file while the rest of it
    // is unusable.
    f.write("AC1015 and then nothing a DWG reader could use");
    f.close();
    EXPECT_TRUE(isDwgFile(dwg));
    DwgConverter noNode = DwgConverter::located();
    // With node pointed at a file that does not exist, the error must say that node is missing.
    noNode.node = dir.filePath(QStringLiteral("no-node"));
    EXPECT_TRUE(convertDwg(dwg, noNode).error.contains(QLatin1String("node"))) << "names node";
    DwgConverter noPackage = DwgConverter::located();
    // With node present but the module directory empty, the error must name the converter package.
    // This is checked only after the skip below, since it needs node.
    noPackage.modules = dir.path();
    if (noPackage.node.isEmpty())
        GTEST_SKIP() << "node is not installed";
    EXPECT_TRUE(convertDwg(dwg, noPackage).error.contains(QLatin1String("@mlightcad/libredwg-web"))) << "names the converter";
    const DwgConverter real = DwgConverter::located();
    if (real.modules.isEmpty())
        GTEST_SKIP() << "the DWG converter is not installed (scripts/setup)";
    // With the real converter the damaged file fails to read, and the error must name the file.
    const DrawingReadResult damaged = readAnyDrawingFile(dwg, {}, real);
    EXPECT_FALSE(damaged.document);
    EXPECT_TRUE(damaged.error.contains(QLatin1String("a.dwg"))) << damaged.error.toStdString();
}

TEST(DwgFiles, SampleOpensWithTheCountsOfItsDxfTwin)
{
    TAMBRIL_REQUIRE_FIXTURES(QStringLiteral("dwg/sample_AC1015.dwg"));
    if (DwgConverter::located().modules.isEmpty() || DwgConverter::located().node.isEmpty())
        GTEST_SKIP() << "the DWG converter is not installed (scripts/setup)";
    // tambril-plot opens the DWG through the converter as the editor does: its figures by kind and
    // layer are those of the DXF twin AutoCAD wrote of the same drawing.
    // LibreDWG takes some twenty seconds of processor time for this file: the run may take long on
    // a busy machine.
    const auto info = [](const QString &file) {
        // Each file is opened by the tambril-plot binary with --info. The wait limit is 900000 ms,
        // because the converter is slow on this file.
        QProcess p;
        p.start(test::binaryPath(QStringLiteral("tambril-plot")), {test::fixturesPath(file), QStringLiteral("--info")});
        EXPECT_TRUE(p.waitForFinished(900000)) << file.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString twin = info(QStringLiteral("dwg/sample_AC1015_ascii.dxf"));
    // The twin's output must have more than 20 lines, so two empty or failed outputs cannot pass
    // as equal.
    EXPECT_GT(twin.count(QLatin1Char('\n')), 20);
    EXPECT_EQ(info(QStringLiteral("dwg/sample_AC1015.dwg")), twin);
}

// A change made through the document's own mutators while a step is open is that step: undo takes
// it back and redo makes it again, though the caller recorded nothing.
TEST(EditHistory, TheDocumentsMutatorsRecordTheirOwnChanges)
{
    struct Case {
        const char *what;
        std::function<void(Document &, quint32 line)> change;
    };
    const Case cases[] = {
        {"replaced",
         [](Document &d, quint32 id) {
             Entity e = *d.entity(id);
             e.as<LineGeom>().b = {50, 0};
             d.replaceEntity(id, std::move(e));
         }},
        {"moved in place",
         [](Document &d, quint32 id) {
             // changeEntity hands out the stored figure for an in-place edit, and updateEntity
             // follows once it is changed.
             transformEntity(d, *d.changeEntity(id), moveTransform({10, 10}));
             d.updateEntity(id);
         }},
        {"through its figure", [](Document &d, quint32 id) { Figure(d, id).setPenColour(5); }},
        {"to a new layer", [](Document &d, quint32 id) { Figure(d, id).setLayer(QStringLiteral("WATER")); }},
        {"erased", [](Document &d, quint32 id) { d.eraseEntity(id); }},
        {"added", [](Document &d, quint32) { d.addEntity(line({0, 0}, {1, 1})); }},
        {"a layer's colour", [](Document &d, quint32) { d.setLayerColour(0, 5); }},
        {"a dimension", [](Document &d, quint32) {
             Block block;
             block.entities.push_back(line({0, 0}, {10, 0}));
             // The insert names its block by reading blocks.back(), so it expects
             // addAnonymousBlock to have appended the new block there.
             addAnonymousBlock(d, std::move(block));
             addInsert(d, {0, 0}, d.blocks.back().name, 1, 1, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh drawing that holds one line, 0..100 along x.
        std::unique_ptr<Document> doc = emptyDrawing();
        const quint32 id = doc->addEntity(line({0, 0}, {100, 0}));
        const QByteArray before = written(*doc);
        // Unlike the first history test, this one uses the document's own history, so the mutators
        // can find the open step.
        DrawingHistory &history = doc->history();
        DrawingEdit *edit = history.begin(QString::fromLatin1(c.what));
        c.change(*doc, id);
        history.commit(edit);
        // Once the step is committed, the document must have no open edit.
        EXPECT_FALSE(doc->openEdit());
        const QByteArray after = written(*doc);
        // The change must alter the saved bytes, otherwise the undo and redo checks that follow
        // would pass without testing anything.
        EXPECT_NE(after, before);
        ASSERT_TRUE(history.undo());
        EXPECT_EQ(written(*doc), before);
        ASSERT_TRUE(history.redo());
        EXPECT_EQ(written(*doc), after);
    }
}
