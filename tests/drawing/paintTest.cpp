// The painter, judged by pixels: a sheet painted at its extents has its grid lines in their
// colours where they lie, filled arrowheads, text ink inside the texts' boxes and nothing outside
// the extents; small drawings show colours by layer and by block, line types, widths, fills,
// layers switched off, highlight and grips. The images stay in the build folder
// (drawing-renders/) for a person to look at.
#include "drawing/figure.h"
#include "drawing/fonts.h"
#include "drawing/plotOutput.h"
#include "drawing/textLayout.h"
#include "drawingTestSupport.h"
#include "support/testSupport.h"

#include <QDir>
#include <QImage>
#include <QPaintEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::drawing;

namespace {

QString rendersFolder()
{
    const QString folder = tambril::test::buildPath(QStringLiteral("drawing-renders"));
    QDir().mkpath(folder);
    return folder;
}

QByteArray lines(std::initializer_list<const char *> items)
{
    QByteArray out;
    for (const char *l : items)
        out += QByteArray(l) + "\n";
    return out;
}

// Whether a pixel of the colour lies within r pixels of the point.
bool colourNear(const QImage &image, QPointF at, const QColor &colour, int r = 1)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const QPoint p(int(std::round(at.x())) + dx, int(std::round(at.y())) + dy);
            if (image.rect().contains(p) && image.pixelColor(p) == colour)
                return true;
        }
    return false;
}

int inkIn(const QImage &image, const QRectF &r)
{
    int ink = 0;
    const QRect area = r.toAlignedRect().intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    return ink;
}

struct Painted {
    QImage image;
    View view;
};

Painted paintAll(const Document &doc, int width, const PaintOptions &options = {})
{
    const PlotFrame frame = extentsFrame(doc, width);
    QImage image(frame.size, QImage::Format_RGB32);
    QPainter p(&image);
    paintDrawing(p, doc, frame.view, options);
    return {image, frame.view};
}

QRectF deviceRect(const View &v, const Box &b)
{
    const QPointF a = v.toDevicePoint({b.x0, b.y1}), c = v.toDevicePoint({b.x1, b.y0});
    return QRectF(a, c);
}

// A device that draws nothing and counts what reaches it: lines, polygons, paths and texts.
class CountingEngine : public QPaintEngine {
public:
    int drawn = 0;
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawLines(const QLineF *, int count) override { drawn += count; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++drawn; }
    void drawPath(const QPainterPath &) override { ++drawn; }
    void drawPoints(const QPointF *, int count) override { drawn += count; }
    void drawTextItem(const QPointF &, const QTextItem &) override { ++drawn; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++drawn; }
    Type type() const override { return User; }
};

class CountingDevice : public QPaintDevice {
public:
    mutable CountingEngine engine;
    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 1000;
        case PdmHeight:
            return 500;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }
};

} // namespace

TEST(DrawingPainter, TheSheetsLookAsDrawn)
{
    QTemporaryDir dir;
    const QString path = test::sampleSheets(dir.path());
    ASSERT_FALSE(path.isEmpty());
    const auto doc = test::readOrFail(path);
    ASSERT_TRUE(doc);
    const Painted p = paintAll(*doc, 4000);
    p.image.save(QDir(rendersFolder()).filePath(QStringLiteral("sheets.png")));

    // The first sheet's grid: the GRIDS block at (0, 100), one sheet inch = 500 drawing units.
    // A minor line (colour 8) at 0.1 inch, a major line (by layer, black) at 1 inch, both seen
    // between the minor horizontals at 0.1 and 0.2 inch.
    EXPECT_TRUE(colourNear(p.image, p.view.toDevicePoint({50, 175}), QColor(128, 128, 128)));
    EXPECT_TRUE(colourNear(p.image, p.view.toDevicePoint({500, 175}), QColor(Qt::black)));
    EXPECT_FALSE(colourNear(p.image, p.view.toDevicePoint({75, 175}), QColor(128, 128, 128), 2)) << "between lines";

    // The backwater note's arrowheads are filled: ink at their middles.
    int arrows = 0;
    for (const Entity &e : doc->entities)
        if (e.type == EntityType::Solid && doc->layers[size_t(e.layer)].name == QLatin1String("BACKWATER")) {
            const auto &g = e.as<SolidGeom>();
            const QPointF middle = (g.p[0] + g.p[1] + g.p[2]) / 3;
            EXPECT_EQ(p.image.pixelColor(p.view.toDevicePoint(middle).toPoint()), QColor(Qt::black));
            ++arrows;
        }
    EXPECT_EQ(arrows, 2);

    // Text ink inside the texts' boxes: the title and the note on every sheet.
    int texts = 0;
    for (const Entity &e : doc->entities) {
        const auto *t = e.get<TextGeom>();
        if (!t || (t->text != QLatin1String("FLOOD PROFILES") && !t->text.startsWith(QLatin1String("BACKWATER FROM"))))
            continue;
        const QRectF box = deviceRect(p.view, doc->entityBox(e));
        EXPECT_GT(inkIn(p.image, box), box.width() * box.height() / 50) << t->text.toStdString();
        ++texts;
    }
    EXPECT_EQ(texts, 4);

    // Nothing outside the extents.
    const QRectF drawn = deviceRect(p.view, doc->extents()).adjusted(-1, -1, 1, 1);
    int outside = 0;
    for (int y = 0; y < p.image.height(); ++y)
        for (int x = 0; x < p.image.width(); ++x)
            if (!drawn.contains(x, y) && p.image.pixelColor(x, y) != QColor(Qt::white))
                ++outside;
    EXPECT_EQ(outside, 0);
}

TEST(DrawingPainter, ColoursLineTypesWidthsAndFills)
{
    // On a 100 x 60 drawing: a red line on a red layer, a dashed line, a wide polyline, a solid hatch
    // with a hole, a block whose by-block line takes the insert's blue, a layer switched off.
    const QByteArray text =
        lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "9", "$LTSCALE", "40", "1.0", "0", "ENDSEC",
               "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LTYPE", "70", "1", "0", "LTYPE", "2", "DASHED", "70", "0",
               "3", "__ __", "72", "65", "73", "2", "40", "10.0", "49", "5.0", "74", "0", "49", "-5.0", "74", "0", "0",
               "ENDTAB", "0", "TABLE", "2", "LAYER", "70", "3", "0", "LAYER", "2", "REDS", "70", "0", "62", "1", "6",
               "CONTINUOUS", "0", "LAYER", "2", "HIDDEN", "70", "0", "62", "-3", "6", "CONTINUOUS", "0", "LAYER", "2",
               "DASHES", "70", "0", "62", "3", "6", "DASHED", "0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS",
               "0", "BLOCK", "8", "0", "2", "MARK", "70", "0", "10", "0", "20", "0", "0", "LINE", "8", "0", "62", "0", "10",
               "0", "20", "0", "11", "10", "21", "0", "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
               // a red line by layer along y = 55
               "0", "LINE", "8", "REDS", "10", "0", "20", "55", "11", "100", "21", "55",
               // a dashed green line along y = 45: dashes of 5 units, gaps of 5
               "0", "LINE", "8", "DASHES", "10", "0", "20", "45", "11", "100", "21", "45",
               // a polyline 4 units wide along y = 35, colour 6
               "0", "LWPOLYLINE", "8", "0", "62", "6", "90", "2", "70", "0", "43", "4.0", "10", "10", "20", "35", "10", "90",
               "20", "35",
               // a solid hatch 0..40 x 0..25, colour 4, with a hole 10..20 x 10..15
               "0", "HATCH", "8", "0", "62", "4", "100", "AcDbEntity", "100", "AcDbHatch", "10", "0", "20", "0", "30", "0",
               "2", "SOLID", "70", "1", "71", "0", "91", "2", "92", "2", "72", "0", "73", "1", "93", "4", "10", "0", "20", "0",
               "10", "40", "20", "0", "10", "40", "20", "25", "10", "0", "20", "25", "97", "0", "92", "2", "72", "0", "73",
               "1", "93", "4", "10", "10", "20", "10", "10", "20", "20", "10", "10", "20", "20", "15", "10", "10", "20", "15",
               "97", "0", "75", "0", "76", "1", "98", "0",
               // the block, in blue
               "0", "INSERT", "8", "0", "62", "5", "2", "MARK", "10", "60", "20", "10", "41", "3", "42", "3",
               // on the layer switched off
               "0", "LINE", "8", "HIDDEN", "10", "60", "20", "20", "11", "100", "21", "20",
               // the extents' far corner
               "0", "POINT", "8", "0", "10", "100", "20", "60", "0", "POINT", "8", "0", "10", "0", "20", "0", "0", "ENDSEC", "0",
               "EOF"});
    const DrawingReadResult r = test::readText(text);
    ASSERT_TRUE(r.document) << r.error.toStdString();
    const Painted p = paintAll(*r.document, 1000);
    p.image.save(QDir(rendersFolder()).filePath(QStringLiteral("entity-samples.png")));
    const auto at = [&](double x, double y) { return p.view.toDevicePoint({x, y}); };
    EXPECT_TRUE(colourNear(p.image, at(50, 55), QColor(255, 0, 0)));
    // Dashes: ink at 2.5 (inside the first dash), paper at 7.5 (inside the first gap).
    EXPECT_TRUE(colourNear(p.image, at(2.5, 45), QColor(0, 255, 0)));
    EXPECT_FALSE(colourNear(p.image, at(7.5, 45), QColor(0, 255, 0)));
    // The wide polyline is filled across its width, not only along its middle.
    EXPECT_EQ(p.image.pixelColor(at(50, 36.5).toPoint()), QColor(255, 0, 255));
    EXPECT_EQ(p.image.pixelColor(at(50, 33.5).toPoint()), QColor(255, 0, 255));
    // The hatch fills its area but not its hole.
    EXPECT_EQ(p.image.pixelColor(at(5, 5).toPoint()), QColor(0, 255, 255));
    EXPECT_EQ(p.image.pixelColor(at(35, 20).toPoint()), QColor(0, 255, 255));
    EXPECT_EQ(p.image.pixelColor(at(15, 12.5).toPoint()), QColor(Qt::white));
    // The block's by-block line is the insert's blue, scaled by 3: from x 60 to 90.
    EXPECT_TRUE(colourNear(p.image, at(85, 10), QColor(0, 0, 255)));
    // The layer switched off draws nothing.
    EXPECT_FALSE(colourNear(p.image, at(80, 20), QColor(0, 255, 0), 2));
    int dark = 0;
    for (int x = int(at(62, 20).x()); x < int(at(98, 20).x()); ++x)
        dark += p.image.pixelColor(x, int(at(62, 20).y())) != QColor(Qt::white);
    EXPECT_EQ(dark, 0);

    // On a dark screen colour 7 is white; highlight and grips show on a picked figure.
    Document &doc = *r.document;
    const quint32 line = addLine(doc, {0, 50}, {100, 50});
    Figure f(doc, line);
    f.setPenColour(7);
    PaintOptions dark_;
    dark_.background = Qt::black;
    const Painted screen = paintAll(doc, 1000, dark_);
    EXPECT_TRUE(colourNear(screen.image, screen.view.toDevicePoint({50, 50}), QColor(Qt::white)));
    f.setHighlighted(true);
    f.showGrips(true);
    const Painted picked = paintAll(doc, 1000);
    picked.image.save(QDir(rendersFolder()).filePath(QStringLiteral("highlight.png")));
    EXPECT_EQ(picked.image.pixelColor(picked.view.toDevicePoint({0, 50}).toPoint() + QPoint(2, 2)), PaintOptions().grip);
    EXPECT_EQ(picked.image.pixelColor(picked.view.toDevicePoint({50, 50}).toPoint() + QPoint(2, -2)), PaintOptions().grip);
}

TEST(DrawingPainter, StrokeAndOutlineTextInkStaysInItsBox)
{
    // The same words in the Roman Triplex stroke font (style ROMANT) and in the substitute of the
    // sheets' condensed title font, every alignment: ink inside the box, none far outside.
    Document doc;
    TextStyle romant;
    romant.name = QStringLiteral("ROMANT");
    romant.fontFile = QStringLiteral("romant.shx");
    TextStyle title;
    title.name = QStringLiteral("TITLE");
    title.fontFile = QStringLiteral("unvr57w.ttf");
    doc.textStyles = {romant, title};
    EXPECT_EQ(doc.fonts().fontFor(romant).name(), QStringLiteral("rowmant"));
    EXPECT_EQ(doc.fonts().fontFor(title).name(), QStringLiteral("LiberationSansNarrow-Regular.ttf"));
    const int codes[][2] = {{JustifyLeft, JustifyBaseline}, {JustifyCentre, JustifyTop}, {JustifyRight, JustifyBottom},
                            {JustifyMiddle, JustifyBaseline}, {JustifyCentre, JustifyVerticalMiddle}};
    std::vector<quint32> ids;
    for (int style = 0; style < 2; ++style)
        for (size_t k = 0; k < std::size(codes); ++k) {
            doc.active.textStyle = style;
            doc.active.textHorizontal = codes[k][0];
            doc.active.textVertical = codes[k][1];
            ids.push_back(addText(doc, QStringLiteral("WATER 100"), QPointF(style * 50.0, k * 16.0), 4, k == 2 ? 0.3 : 0));
        }
    const Painted p = paintAll(doc, 1200);
    p.image.save(QDir(rendersFolder()).filePath(QStringLiteral("texts.png")));
    {
        QImage boxes = p.image.copy();
        QPainter painter(&boxes);
        painter.setPen(Qt::red);
        for (const quint32 id : ids)
            painter.drawRect(deviceRect(p.view, Figure(doc, id).textBox()));
        painter.end();
        boxes.save(QDir(rendersFolder()).filePath(QStringLiteral("texts-boxes.png")));
    }
    for (const quint32 id : ids) {
        const Figure f(doc, id);
        const QRectF box = deviceRect(p.view, f.textBox());
        EXPECT_GT(inkIn(p.image, box), box.width() * box.height() / 60) << f.textStyle().toStdString();
        // A ring two pixels wide, two pixels outside the box (a stroke on the cap line may round
        // one pixel out), holds no ink of this text's own.
        const QRectF ring = box.adjusted(-4, -4, 4, 4);
        int outside = 0;
        for (const QRectF &strip : {QRectF(ring.left(), ring.top(), ring.width(), 2),
                                    QRectF(ring.left(), ring.bottom() - 2, ring.width(), 2)})
            outside += inkIn(p.image, strip);
        EXPECT_LT(outside, 3) << f.textStyle().toStdString() << " " << f.horizontalJustification();
    }
}

TEST(DrawingPainter, WhatThePaintersClipCutsAwayIsNotDrawn)
{
    // A line and a text in the left half of the device, another pair in the right half: with the
    // painter clipped to the left half (a printed page's window), what reaches the device is what
    // the left pair alone sends it; without the clip the right pair is drawn too.
    Document both, left;
    for (Document *doc : {&both, &left}) {
        addLine(*doc, QPointF(10, 10), QPointF(40, 40));
        addText(*doc, QStringLiteral("INSIDE"), QPointF(10, 45), 4);
    }
    addLine(both, QPointF(60, 10), QPointF(90, 40));
    addText(both, QStringLiteral("OUTSIDE"), QPointF(60, 45), 4);
    const View view = View::fit(Box(0, 0, 100, 50), QRectF(0, 0, 1000, 500));
    const auto drawn = [&](const Document &doc, bool clipped) {
        CountingDevice device;
        QPainter painter(&device);
        if (clipped)
            painter.setClipRect(QRectF(0, 0, 500, 500));
        paintDrawing(painter, doc, view);
        painter.end();
        return device.engine.drawn;
    };
    const int leftAlone = drawn(left, false);
    EXPECT_GT(leftAlone, 0);
    EXPECT_GT(drawn(both, false), leftAlone);
    EXPECT_EQ(drawn(both, true), leftAlone);
}
