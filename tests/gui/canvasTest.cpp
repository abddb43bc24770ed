// The drawing canvas driven as a person drives it, with mouse, wheel and key events: zooms and pans,
// picking and box selection, the point, corner, distance and command inputs with Esc, object snaps
// with their marker, the colour dialog, and the signals the windows listen to.
#include "drawing/dxfReader.h"
#include "drawing/figure.h"
#include "drawing/palette.h"
#include "gui/canvas/colourIndexDialog.h"
#include "gui/canvas/drawingCanvas.h"
#include "guiSupport.h"
#include "support/testSupport.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::drawing;
using tambril::gui::DrawingCanvas;

namespace {

// A line (0, 0)-(100, 50) in red on layer 0, a circle at (50, 25) radius 10 and a line (0, 50)-(100, 0).
std::unique_ptr<Document> sample()
{
    DrawingReadResult r = readDrawing("0\nSECTION\n2\nHEADER\n9\n$LIMMIN\n10\n-100\n20\n-100\n9\n$LIMMAX\n10\n300\n20\n200\n"
                                      "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                                      "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n11\n100\n21\n50\n"
                                      "0\nCIRCLE\n8\n0\n10\n50\n20\n25\n40\n10\n"
                                      "0\nLINE\n8\n0\n10\n0\n20\n50\n11\n100\n21\n0\n0\nENDSEC\n0\nEOF\n");
    EXPECT_TRUE(r.document) << r.error.toStdString();
    return std::move(r.document);
}

void mouse(QWidget &w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers mods = {})
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, w.mapToGlobal(at), button, held, mods);
    QCoreApplication::sendEvent(&w, &e);
}

void click(QWidget &w, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonPress, at, button);
    mouse(w, QEvent::MouseButtonRelease, at, button);
}

void key(QWidget &w, int k, const QString &text = QString())
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&w, &e);
}

// Runs what a person does once the canvas waits.
void then(std::function<void()> f)
{
    QTimer::singleShot(0, std::move(f));
}

struct Canvas {
    DrawingCanvas canvas;
    Canvas()
    {
        canvas.resize(400, 300);
        canvas.setDocument(sample()); // shown at its extents
    }
    QPointF at(double x, double y) const { return canvas.toWidget({x, y}); }
};

// Whether a pixel of the colour lies within a pixel of the point.
bool colourAt(const QImage &image, QPointF at, const QColor &colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(int(std::round(at.x())) + dx, int(std::round(at.y())) + dy) == colour)
                return true;
    return false;
}

bool near(QPointF a, QPointF b, double tolerance = 1e-6)
{
    return distance(a, b) <= tolerance;
}

} // namespace

TEST(DrawingCanvas, ZoomsAndPans)
{
    Canvas c;
    DrawingCanvas &canvas = c.canvas;
    // Extents: the drawing (0..100 by 0..50) with a margin of 2 % of its size, fitted to the width.
    EXPECT_NEAR(canvas.viewWidth(), 104, 1e-9);
    EXPECT_TRUE(near(canvas.viewCentre(), {50, 25}));
    canvas.zoomScale(2);
    EXPECT_NEAR(canvas.viewWidth(), 52, 1e-9);
    canvas.zoomWindow(Box(10, 10, 30, 20));
    EXPECT_TRUE(near(canvas.viewCentre(), {20, 15}));
    EXPECT_NEAR(canvas.viewWidth(), 20, 1e-9);
    ASSERT_TRUE(canvas.zoomPrevious());
    EXPECT_NEAR(canvas.viewWidth(), 52, 1e-9);
    ASSERT_TRUE(canvas.zoomPrevious());
    EXPECT_NEAR(canvas.viewWidth(), 104, 1e-9);
    EXPECT_FALSE(canvas.zoomPrevious());
    // All: the limits (-100..300 by -100..200) with the extents, 2 % around, fitted to the height.
    canvas.zoomAll();
    EXPECT_TRUE(near(canvas.viewCentre(), {100, 50}));
    EXPECT_NEAR(canvas.viewHeight(), 316, 1e-9);

    // The wheel zooms about the cursor: the drawing point under it stays under it.
    canvas.zoomExtents();
    const QPointF cursor(300, 100);
    const QPointF under = canvas.toDrawing(cursor);
    QWheelEvent wheel(cursor, canvas.mapToGlobal(cursor), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&canvas, &wheel);
    EXPECT_NEAR(canvas.viewWidth(), 104 / 1.44, 1e-9);
    EXPECT_TRUE(near(canvas.toDrawing(cursor), under, 1e-9));
    // Shift and the wheel pan sideways by a tenth of the view a notch.
    const QPointF before = canvas.viewCentre();
    QWheelEvent pan(cursor, canvas.mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ShiftModifier,
                    Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&canvas, &pan);
    EXPECT_NEAR(canvas.viewCentre().x(), before.x() - canvas.viewWidth() / 10, 1e-9);
    // Dragging with the middle button carries the drawing along.
    const QPointF grabbed = canvas.toDrawing({200, 150});
    mouse(canvas, QEvent::MouseButtonPress, {200, 150}, Qt::MiddleButton);
    mouse(canvas, QEvent::MouseMove, {260, 110}, Qt::MiddleButton);
    mouse(canvas, QEvent::MouseButtonRelease, {260, 110}, Qt::MiddleButton);
    EXPECT_TRUE(near(canvas.toDrawing({260, 110}), grabbed, 1e-9));
}

TEST(DrawingCanvas, PicksAndSelectsByBox)
{
    Canvas c;
    DrawingCanvas &canvas = c.canvas;
    const Document &doc = *canvas.document();
    const quint32 first = doc.entities[0].id, circle = doc.entities[1].id, second = doc.entities[2].id;
    std::vector<std::pair<std::vector<quint32>, bool>> picked;
    std::vector<QPointF> clicks;
    std::vector<Qt::MouseButton> downs;
    QObject::connect(&canvas, &DrawingCanvas::figuresPicked,
                     [&](const std::vector<quint32> &f, bool add) { picked.emplace_back(f, add); });
    QObject::connect(&canvas, &DrawingCanvas::clicked, [&](QPointF p) { clicks.push_back(p); });
    QObject::connect(&canvas, &DrawingCanvas::mouseDown, [&](Qt::MouseButton b, QPointF) { downs.push_back(b); });
    // A click on the first line, away from the others.
    click(canvas, c.at(10, 5) + QPointF(0, 2));
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].first, std::vector<quint32>{first});
    EXPECT_EQ(clicks.size(), 1u);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], Qt::LeftButton);
    // A window left to right around the circle holds the circle only; a crossing right to left
    // over the same box touches the two lines as well.
    const QPointF a = c.at(38, 13), b = c.at(62, 37);
    mouse(canvas, QEvent::MouseButtonPress, a, Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, b, Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, b, Qt::LeftButton);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[1].first, std::vector<quint32>{circle});
    mouse(canvas, QEvent::MouseButtonPress, b, Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, a, Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, a, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(picked.size(), 3u);
    EXPECT_EQ(picked[2].first, (std::vector<quint32>{first, circle, second}));
    EXPECT_TRUE(picked[2].second) << "Shift adds to what was picked";
}

TEST(DrawingCanvas, PointsCornersDistancesAndCommands)
{
    Canvas c;
    DrawingCanvas &canvas = c.canvas;
    int started = 0, finished = 0;
    QStringList prompts;
    std::vector<int> keys;
    QObject::connect(&canvas, &DrawingCanvas::commandStarted, [&] { ++started; });
    QObject::connect(&canvas, &DrawingCanvas::commandFinished, [&] { ++finished; });
    QObject::connect(&canvas, &DrawingCanvas::promptChanged, [&](const QString &t) { prompts << t; });
    QObject::connect(&canvas, &DrawingCanvas::keyPressed, [&](int k) { keys.push_back(k); });

    // A point picked with the mouse, in drawing coordinates.
    then([&] { click(canvas, c.at(20, 30)); });
    std::optional<QPointF> p = canvas.getPoint(QStringLiteral("Pick a point:"));
    ASSERT_TRUE(p);
    EXPECT_TRUE(near(*p, {20, 30}, 1e-9));
    EXPECT_EQ(prompts.value(0), QStringLiteral("Pick a point:"));
    EXPECT_EQ(canvas.prompt(), QString());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);

    // Esc cancels: no point.
    then([&] { key(canvas, Qt::Key_Escape); });
    EXPECT_FALSE(canvas.getPoint(QStringLiteral("Pick:"), QPointF(0, 0)));
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), int(Qt::Key_Escape));
    // So does the right button.
    then([&] { click(canvas, c.at(5, 5), Qt::RightButton); });
    EXPECT_FALSE(canvas.getBoxCorner(QStringLiteral("Other corner:"), QPointF(0, 0)));

    // A distance from a base.
    then([&] { click(canvas, c.at(30, 40)); });
    const std::optional<double> d = canvas.getDistance(QStringLiteral("Distance:"), QPointF(0, 0));
    ASSERT_TRUE(d);
    EXPECT_NEAR(*d, 50, 1e-9);

    // A box corner, the rubber box drawn while the mouse moves.
    then([&] {
        mouse(canvas, QEvent::MouseMove, c.at(80, 40), Qt::NoButton);
        const QImage shown = canvas.grab().toImage();
        const QPointF corner = c.at(80, 40);
        int edge = 0;
        for (int x = int(corner.x()) - 30; x < int(corner.x()) - 2; ++x)
            edge += shown.pixelColor(x, int(std::round(corner.y()))) != QColor(Qt::white);
        EXPECT_GT(edge, 10) << "the rubber box's dashed top edge";
        click(canvas, c.at(80, 40));
    });
    const std::optional<QPointF> corner = canvas.getBoxCorner(QStringLiteral("Other corner:"), QPointF(60, 10));
    ASSERT_TRUE(corner);
    EXPECT_TRUE(near(*corner, {80, 40}, 1e-9));

    // A typed command, Backspace and Enter.
    then([&] {
        for (const QChar ch : QStringLiteral("LINEX"))
            key(canvas, ch.unicode(), QString(ch));
        key(canvas, Qt::Key_Backspace);
        key(canvas, Qt::Key_Return);
    });
    EXPECT_EQ(canvas.getCommand(QStringLiteral("Command:")), std::optional<QString>(QStringLiteral("LINE")));

    // A second input while one waits is refused with an error.
    int errors = 0;
    QObject::connect(&canvas, &DrawingCanvas::error, [&](int, const QString &) { ++errors; });
    then([&] {
        EXPECT_FALSE(canvas.getPoint(QStringLiteral("again")));
        canvas.answerPoint({1, 2});
    });
    EXPECT_EQ(canvas.getPoint(QStringLiteral("first")), std::optional<QPointF>(QPointF(1, 2)));
    EXPECT_EQ(errors, 1);
}

TEST(DrawingCanvas, ObjectSnapsTakeTheFiguresPoints)
{
    Canvas c;
    DrawingCanvas &canvas = c.canvas;
    const struct {
        const char *what;
        int mask;
        QPointF cursor;          // drawing coordinates, a few pixels off the point
        std::optional<QPointF> base;
        QPointF snapped;
        SnapMode mode;
    } cases[] = {
        {"an end", SnapEndpoint, {100.6, 49.6}, {}, {100, 50}, SnapEndpoint},
        {"a middle", SnapMidpoint | SnapEndpoint, {50.6, 25.5}, {}, {50, 25}, SnapMidpoint},
        {"a centre", SnapCentre, {50.8, 25.5}, {}, {50, 25}, SnapCentre},
        {"where the lines cross (on the circle's centre)", SnapIntersection, {50.6, 24.6}, {}, {50, 25}, SnapIntersection},
        {"the foot of a perpendicular", SnapPerpendicular, {80.3, 39.6}, QPointF(60, 80), {80, 40}, SnapPerpendicular},
        {"the nearest point", SnapNearest, {20.0, 10.6}, {}, {20.24, 10.12}, SnapNearest},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        canvas.setSnapMask(k.mask);
        then([&] {
            mouse(canvas, QEvent::MouseMove, c.at(k.cursor.x(), k.cursor.y()), Qt::NoButton);
            ASSERT_TRUE(canvas.currentSnap());
            EXPECT_EQ(canvas.currentSnap()->mode, k.mode);
            // The marker is drawn where the point will go (the images stay for a person to look at).
            const QImage shown = canvas.grab().toImage();
            QDir().mkpath(tambril::test::buildPath(QStringLiteral("drawing-renders")));
            shown.save(tambril::test::buildPath(QStringLiteral("drawing-renders/canvas-snap-%1.png")).arg(int(k.mode)));
            const QPointF at = c.at(k.snapped.x(), k.snapped.y());
            int marker = 0;
            for (int dy = -7; dy <= 7; ++dy)
                for (int dx = -7; dx <= 7; ++dx)
                    marker += shown.pixelColor(int(at.x()) + dx, int(at.y()) + dy) == QColor(255, 200, 0);
            EXPECT_GT(marker, 6);
            click(canvas, c.at(k.cursor.x(), k.cursor.y()));
        });
        const std::optional<QPointF> p = k.base ? canvas.getPoint(QStringLiteral("Point:"), *k.base)
                                                : canvas.getPoint(QStringLiteral("Point:"));
        ASSERT_TRUE(p);
        EXPECT_TRUE(near(*p, k.snapped, 0.01)) << p->x() << ", " << p->y();
    }
    // Without snaps the cursor's own point is taken.
    canvas.setSnapMask(0);
    then([&] { click(canvas, c.at(100.6, 49.6)); });
    EXPECT_FALSE(near(*canvas.getPoint(), {100, 50}, 0.01));
}

TEST(DrawingCanvas, ShowsTheDrawingAndItsPickedFigures)
{
    Canvas c;
    DrawingCanvas &canvas = c.canvas;
    QImage shown = canvas.grab().toImage();
    EXPECT_TRUE(colourAt(shown, c.at(25, 12.5), QColor(Qt::red)));
    EXPECT_FALSE(colourAt(shown, c.at(25, 30), QColor(Qt::red)));
    Figure f(*canvas.document(), canvas.document()->entities[2].id);
    f.setHighlighted(true);
    f.showGrips(true);
    canvas.redraw();
    shown = canvas.grab().toImage();
    EXPECT_EQ(shown.pixelColor(c.at(0, 50).toPoint() + QPoint(2, 2)), canvas.paintOptions().grip);
    // A dark screen: colour 7 in white.
    canvas.paintOptions().background = Qt::black;
    f.setHighlighted(false);
    canvas.redraw();
    shown = canvas.grab().toImage();
    EXPECT_TRUE(colourAt(shown, c.at(75, 12.5), QColor(Qt::white)));
}

TEST(CanvasScreens, DrawingWithPickedFigure)
{
    Canvas c;
    Figure f(*c.canvas.document(), c.canvas.document()->entities[2].id);
    f.setHighlighted(true);
    f.showGrips(true);
    c.canvas.redraw();
    test::saveScreen(c.canvas, QStringLiteral("canvas-picked-figure"));
}

TEST(DrawingCanvas, ColourDialogGivesAnIndexOrByLayer)
{
    const std::array<QRgb, 256> palette = standardPalette();
    gui::ColourIndexDialog dialog(palette, 5, nullptr);
    EXPECT_EQ(dialog.chosen(), 5);
    dialog.button(3)->click();
    EXPECT_EQ(dialog.chosen(), 3);
    dialog.button(256)->click();
    EXPECT_EQ(dialog.chosen(), 256);
    dialog.button(0)->click();
    EXPECT_EQ(dialog.chosen(), 0);
    EXPECT_EQ(dialog.button(250)->toolTip(), QStringLiteral("250"));
}
