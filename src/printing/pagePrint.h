// A drawing on a page of paper, as the print dialog shows it and prints it: the window (or the
// extents) at the plot scale with its lower left corner at the origin, or fitted to the page; the
// pens by colour index; colours 1 to 6 in black.
#pragma once

#include "drawing/document.h"
#include "drawing/painter.h"
#include "printing/printSettings.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QRectF>

namespace tambril::printing {

// The paper as a device sees it: the paper's rectangle in device pixels (the device's origin may
// sit inside the paper, at its printable corner) and the device's resolution.
struct Paper {
    QRectF rect;
    double pixelsPerMillimetre = 1;
};
// The paper of a paged device (a QPdfWriter, a printer) whose painter starts at the page's
// printable corner.
Paper paperOf(const QPagedPaintDevice &device);

// The area printed: the window when windowPrint, else the drawing's extents.
drawing::Box printedArea(const drawing::Document &doc, const PrintSettings &settings);

// Where the printed area lands on the paper. Fitted, it fills the paper with a small margin;
// otherwise its lower left corner sits printOffset millimetres from the paper's lower left.
drawing::View pageView(const drawing::Document &doc, const PrintSettings &settings, const Paper &paper);

// The box of what is drawn inside the printed area: the figures that meet it, each cut to it;
// empty when nothing is.
drawing::Box drawnArea(const drawing::Document &doc, const PrintSettings &settings);
// Whether what is drawn inside the printed area lands on the paper where the print puts it (the
// area's empty margin may run off the paper).
bool drawnAreaFitsPaper(const drawing::Document &doc, const PrintSettings &settings, const Paper &paper);

// The pens and colours of a print: the pen widths by colour index at the device's resolution,
// black and white when asked, texts kept as text where the device keeps them.
drawing::PaintOptions printOptions(const PrintSettings &settings, const Paper &paper, bool textAsText);

// Colour indexes 1 to 6 turned black for as long as it lives (they print black whatever the
// Black box says); the palette as it was afterwards, whatever happens in between.
class BlackPrimaries {
public:
    explicit BlackPrimaries(drawing::Document &doc);
    ~BlackPrimaries();
    BlackPrimaries(const BlackPrimaries &) = delete;
    BlackPrimaries &operator=(const BlackPrimaries &) = delete;

private:
    drawing::Document &doc_;
    std::array<QRgb, 6> kept_;
};

// One page: the printed area clipped to itself, on white paper, with the print's pens and colours.
// The document's palette is the same before and after.
void paintPage(QPainter &painter, drawing::Document &doc, const PrintSettings &settings, const Paper &paper,
               bool textAsText);

// printIt: one page of the settings the dialog applied on a paged device (a printer, the PDF
// printer): the pens, colours 1 to 6 in black, the palette restored. False when the device
// would not start.
bool printIt(drawing::Document &doc, const PrintSettings &applied, QPagedPaintDevice &device, bool textAsText);

} // namespace tambril::printing
