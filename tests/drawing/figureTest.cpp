// The figure handle the programs use: grips and moving them, justification that keeps the
// insertion point, picking the topmost figure at a point, window and crossing selection; the
// spatial index against a plain search; the palette against ezdxf's.
#include "drawing/figure.h"
#include "drawing/palette.h"
#include "drawing/spatialIndex.h"
#include "drawingTestSupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::drawing;

namespace {

std::unique_ptr<Document> drawingOf(const QByteArray &entities)
{
    DrawingReadResult r =
        test::readText("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
                       "0\nENDSEC\n0\nEOF\n");
    EXPECT_TRUE(r.document) << r.error.toStdString();
    return std::move(r.document);
}

quint32 idOf(const Document &doc, EntityType type)
{
    for (const Entity &e : doc.entities)
        if (e.type == type)
            return e.id;
    return 0;
}

} // namespace

TEST(DrawingFigure, GripsMoveTheirPartOfTheFigure)
{
    auto doc = drawingOf("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n"
                       "0\nCIRCLE\n8\n0\n10\n20\n20\n0\n40\n2\n"
                       "0\nARC\n8\n0\n10\n40\n20\n0\n40\n5\n50\n0\n51\n90\n"
                       "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n0\n10\n0\n20\n10\n10\n5\n20\n10\n10\n5\n20\n15\n"
                       "0\nSOLID\n8\n0\n10\n0\n20\n20\n11\n2\n21\n20\n12\n0\n22\n22\n13\n2\n23\n22\n"
                       "0\nCIRCLE\n8\n0\n10\n3\n20\n3\n40\n1\n210\n0\n220\n0\n230\n-1\n");
    ASSERT_TRUE(doc);
    const struct {
        const char *what;
        EntityType type;
        int nth; // of that kind
        std::vector<int> grips;
        QPointF offset;
        std::vector<QPointF> before, after;
    } cases[] = {
        {"line end", EntityType::Line, 0, {1}, {0, 2}, {{0, 0}, {10, 0}, {5, 0}}, {{0, 0}, {10, 2}, {5, 1}}},
        {"line middle moves it", EntityType::Line, 0, {2}, {1, 1}, {{0, 0}, {10, 2}, {5, 1}}, {{1, 1}, {11, 3}, {6, 2}}},
        {"circle quadrant sets the radius", EntityType::Circle, 0, {1}, {1, 0}, {{20, 0}, {22, 0}, {20, 2}, {18, 0}, {20, -2}},
         {{20, 0}, {23, 0}, {20, 3}, {17, 0}, {20, -3}}},
        {"arc end sets its angle", EntityType::Arc, 0, {2}, {-5, -5}, {{40, 0}, {45, 0}, {40, 5}, {40 + 5 / M_SQRT2, 5 / M_SQRT2}},
         {{40, 0}, {45, 0}, {35, 0}, {40, 5}}},
        {"polyline vertex", EntityType::LwPolyline, 0, {1}, {0, -1}, {{0, 10}, {5, 10}, {5, 15}}, {{0, 10}, {5, 9}, {5, 15}}},
        {"solid corner", EntityType::Solid, 0, {3}, {1, 1}, {{0, 20}, {2, 20}, {0, 22}, {2, 22}}, {{0, 20}, {2, 20}, {0, 22}, {3, 23}}},
        // (seen from below: the circle's own x runs to the left)
        {"a mirrored circle in drawing coordinates", EntityType::Circle, 1, {0}, {1, 0}, {{-3, 3}, {-4, 3}, {-3, 4}, {-2, 3}, {-3, 2}},
         {{-2, 3}, {-3, 3}, {-2, 4}, {-1, 3}, {-2, 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        quint32 id = 0;
        int seen = 0;
        for (const Entity &e : doc->entities)
            if (e.type == c.type && seen++ == c.nth)
                id = e.id;
        Figure f(*doc, id);
        const auto near = [](const std::vector<QPointF> &a, const std::vector<QPointF> &b) {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (distance(a[i], b[i]) > 1e-9)
                    return false;
            return true;
        };
        EXPECT_TRUE(near(f.gripPoints(), c.before));
        ASSERT_TRUE(f.moveGrips(c.grips, c.offset));
        EXPECT_TRUE(near(f.gripPoints(), c.after));
        EXPECT_TRUE(f.entity().geometryChanged);
        // The index follows: the figure is found where it went (its last grip lies on it).
        EXPECT_EQ(figureAt(*doc, c.after.back(), 0.01), id);
    }
    EXPECT_FALSE(Figure(*doc, idOf(*doc, EntityType::Line)).moveGrips({7}, {1, 1})) << "no such grip";
}

TEST(DrawingFigure, JustificationKeepsTheInsertionPoint)
{
    Document doc;
    doc.active.textHorizontal = JustifyLeft;
    doc.active.textVertical = JustifyBaseline;
    Figure t(doc, addText(doc, QStringLiteral("NOTE"), {10, 20}, 2));
    const Box left = t.textBox();
    EXPECT_EQ(t.insertionPoint(), QPointF(10, 20));
    EXPECT_DOUBLE_EQ(left.x0, 10);
    const double w = left.width();
    const struct {
        int h, v;
        double x0, top; // where the box's left edge and cap line land
    } cases[] = {
        {JustifyLeft, JustifyTop, 10, 20},     {JustifyRight, JustifyTop, 10 - w, 20},
        {JustifyCentre, JustifyBaseline, 10 - w / 2, 22}, {JustifyRight, JustifyBaseline, 10 - w, 22},
        {JustifyLeft, JustifyVerticalMiddle, 10, 21},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "/" << c.v);
        t.setJustification(c.h, c.v);
        EXPECT_EQ(t.horizontalJustification(), c.h);
        EXPECT_EQ(t.verticalJustification(), c.v);
        EXPECT_EQ(t.insertionPoint(), QPointF(10, 20));
        const Box b = t.textBox();
        EXPECT_NEAR(b.x0, c.x0, 1e-9);
        EXPECT_NEAR(b.y1, c.top, 1e-9);
        EXPECT_NEAR(b.width(), w, 1e-9);
    }
    // Moving the insertion point moves the text.
    t.setInsertionPoint({0, 0});
    EXPECT_NEAR(t.textBox().x0, 0, 1e-9);
    EXPECT_NEAR(t.textBox().y1, 1, 1e-9);
}

TEST(DrawingFigure, PickingAndBoxSelection)
{
    auto doc = drawingOf("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n"        // a diagonal
                       "0\nCIRCLE\n8\n0\n10\n5\n20\n5\n40\n1\n"                // on the diagonal, drawn later
                       "0\nSOLID\n8\n0\n10\n20\n20\n0\n11\n30\n21\n0\n12\n20\n22\n10\n13\n30\n23\n10\n"
                       "0\nTEXT\n8\n0\n10\n40\n20\n0\n40\n2\n1\nLABEL\n");
    ASSERT_TRUE(doc);
    const quint32 line = idOf(*doc, EntityType::Line), circle = idOf(*doc, EntityType::Circle),
                  solid = idOf(*doc, EntityType::Solid), text = idOf(*doc, EntityType::Text);
    const struct {
        QPointF at;
        quint32 figure;
    } picks[] = {
        {{2, 2.05}, line},  {{5, 6}, circle},    // the circle lies over the line there
        {{25, 5}, solid},   {{41, 1}, text},     // inside a filled figure, inside a text's box
        {{2, 4}, 0},        {{15, 5}, 0},        // near nothing
    };
    for (const auto &p : picks)
        EXPECT_EQ(figureAt(*doc, p.at, 0.1), p.figure) << p.at.x() << "," << p.at.y();

    // A window holds what lies wholly inside; a crossing also what it touches.
    const Box box(4, 3, 25, 7);
    EXPECT_EQ(figuresIn(*doc, box, BoxSelection::Window), std::vector<quint32>{circle});
    EXPECT_EQ(figuresIn(*doc, box, BoxSelection::Crossing), (std::vector<quint32>{line, circle, solid}));
    // A box inside the circle touches no stroke of it.
    EXPECT_EQ(figuresIn(*doc, Box(4.8, 5.5, 5.2, 5.7), BoxSelection::Crossing), std::vector<quint32>{});

    // Grips of a highlighted figure are found at their points.
    Figure(*doc, line).setHighlighted(true);
    Figure(*doc, line).showGrips(true);
    const GripHit hit = gripAt(*doc, {10.05, 9.95}, 0.2);
    EXPECT_EQ(hit.figure, line);
    EXPECT_EQ(hit.grip, 1);
    EXPECT_EQ(gripAt(*doc, {20, 20}, 0.2).figure, 0u);
}

TEST(DrawingSpatialIndex, FindsWhatAPlainSearchFinds)
{
    QRandomGenerator random(7);
    std::vector<Box> boxes;
    for (int i = 0; i < 5000; ++i) {
        const double x = random.bounded(1000.0), y = random.bounded(1000.0);
        boxes.push_back(i % 97 == 0 ? Box() : Box(x, y, x + random.bounded(20.0), y + random.bounded(20.0)));
    }
    SpatialIndex index;
    index.build(boxes);
    EXPECT_GE(index.depth(), 3);
    const auto check = [&](const char *when) {
        for (int q = 0; q < 200; ++q) {
            const double x = random.bounded(1000.0), y = random.bounded(1000.0);
            const Box query(x, y, x + random.bounded(100.0), y + random.bounded(100.0));
            std::vector<std::int64_t> found, expected;
            index.query(query, found);
            for (size_t i = 0; i < boxes.size(); ++i)
                if (!boxes[i].isEmpty() && boxes[i].intersects(query))
                    expected.push_back(std::int64_t(i));
            ASSERT_EQ(found, expected) << when;
        }
    };
    check("after building");
    // Moved, removed and added items, past the point where the tree is packed again.
    for (int i = 0; i < 6000; ++i) {
        const std::int64_t item = i < 5000 ? random.bounded(5000) : i;
        const double x = random.bounded(1000.0), y = random.bounded(1000.0);
        if (size_t(item) >= boxes.size())
            boxes.resize(size_t(item) + 1);
        if (i % 11 == 0) {
            index.remove(item);
            boxes[size_t(item)] = Box();
        } else {
            boxes[size_t(item)] = Box(x, y, x + 5, y + 5);
            index.set(item, boxes[size_t(item)]);
        }
    }
    check("after changes");
}

TEST(DrawingPalette, IsTheColourIndexOfCadPrograms)
{
    if (!test::haveEzdxf())
        GTEST_SKIP() << "ezdxf (python3-ezdxf for /usr/bin/python3) is absent";
    int code = 0;
    const QString out = test::runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("from ezdxf.colors import DXF_DEFAULT_COLORS as c\n"
                                              "print(' '.join('%06x' % v for v in c))")},
        30000, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QStringList theirs = out.trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(theirs.size(), 256);
    const std::array<QRgb, 256> ours = standardPalette();
    // 1 to 248 as ezdxf has them, within one step in each channel: the table CAD programs share
    // was rounded in ways no single rule repeats, while this one is made by one rule. In twenty
    // dark shades ezdxf's table has 88 or 126 in a channel (38 and 76 in the pattern of every
    // other shade). ezdxf's 249 breaks the pattern too,
    // and its greys 250 to 255 differ from the documented AutoCAD greys (51, 91, 132, 173, 214,
    // 255), which are kept here.
    const QList<int> misprinted = {109, 119, 129, 139, 147, 149, 157, 159, 167, 169,
                                   177, 179, 187, 189, 197, 199, 209, 219, 229, 239};
    int exact = 0;
    for (int i = 1; i < 249; ++i) {
        const QRgb theirColour = QRgb(theirs[i].toUInt(nullptr, 16));
        const QRgb ourColour = ours[size_t(i)];
        using Channel = int (*)(QRgb);
        for (const Channel channel : {Channel(qRed), Channel(qGreen), Channel(qBlue)}) {
            const int d = std::abs(channel(ourColour) - channel(theirColour));
            const bool misprint = misprinted.contains(i) && (channel(theirColour) == 88 || channel(theirColour) == 126);
            EXPECT_TRUE(d <= 1 || misprint) << "colour " << i;
        }
        exact += (ourColour & 0xFFFFFF) == theirColour;
    }
    EXPECT_GE(exact, 205);
    EXPECT_EQ(qGray(ours[252]), 132);
    // Colour 7 is the paper's opposite.
    EXPECT_EQ(drawnColour(ours, 7, Qt::white), QColor(Qt::black));
    EXPECT_EQ(drawnColour(ours, 7, Qt::black), QColor(Qt::white));
    EXPECT_EQ(drawnColour(ours, 1, Qt::black), QColor(Qt::red));
}
