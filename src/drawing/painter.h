// The one painter of drawings: it draws a document, or the window of it a view shows, onto any
// QPainter (a widget, an image, a printer, a PDF file), through the spatial index so that a
// zoomed-in view costs what it shows.
#pragma once

#include "drawing/document.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QTransform>
#include <array>
#include <optional>

namespace tambril::drawing {

// What part of a drawing a device shows: the drawing point at the device's centre and the scale.
class View {
public:
    View() = default;
    View(QPointF centre, double pixelsPerUnit, const QRectF &device);
    // The window (drawing coordinates) fitted into the device, centred, with a margin around it
    // in device pixels.
    static View fit(const Box &window, const QRectF &device, double margin = 0);

    QPointF centre() const { return centre_; }
    double pixelsPerUnit() const { return scale_; }
    QRectF device() const { return device_; }
    // Drawing coordinates (y up) to device coordinates (y down), and back.
    QTransform toDevice() const;
    QPointF toDevicePoint(QPointF p) const;
    QPointF toDrawing(QPointF devicePoint) const;
    // The part of the drawing the device shows.
    Box visible() const;
    bool isValid() const { return scale_ > 0 && !device_.isEmpty(); }
    bool operator==(const View &) const = default;

private:
    QPointF centre_;
    double scale_ = 0;
    QRectF device_;
};

struct PaintOptions {
    QColor background = Qt::white; // paper; colour 7 is drawn in its opposite
    bool fillBackground = true;
    bool antialiasing = false;
    // Pixels per millimetre for line weights; 0 draws every line one pixel wide.
    double pixelsPerMillimetre = 0;
    // Everything in the foreground colour (black on white paper).
    bool monochrome = false;
    // Pens by colour index, as a plotter has them: the widths in millimetres of colour indexes 0
    // to 10, in place of the figures' line weights (every other index draws at the thinnest
    // width). Needs pixelsPerMillimetre.
    std::optional<std::array<double, 11>> penWidths;
    // Texts written as text, so that a PDF keeps them selectable and searchable: an outline
    // font's glyphs go out as that font's own (embedded in a PDF); a stroke font's strokes are
    // drawn as they are and the text is laid over them, unseen, in an outline font.
    bool textAsText = false;
    QColor highlight = QColor(255, 140, 0);
    QColor grip = QColor(0, 90, 255);
    int gripPixels = 7;
};

// Paints what the view shows. The painter's own transform is left as it was.
void paintDrawing(QPainter &painter, const Document &doc, const View &view, const PaintOptions &options = {});

} // namespace tambril::drawing
