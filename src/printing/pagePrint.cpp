/*
 * Lays a drawing out on the paper of a paged device and paints one page of it. paperOf turns the
 * device's page layout into the paper rectangle in device pixels, relative to the painter's origin
 * at the printable corner. pageView maps the printed area (the window or the extents) onto that
 * paper, either fitted or at the plot scale with the print offsets. drawnArea and
 * drawnAreaFitsPaper check whether the figures inside the area land on the paper. paintPage paints
 * under BlackPrimaries, which blackens palette entries 1 to 6 and restores them when it is
 * destroyed.
 */
#include "printing/pagePrint.h"

#include <QPageLayout>

#include <algorithm>

namespace tambril::printing {

Paper paperOf(const QPagedPaintDevice &device)
{
    const QPageLayout layout = device.pageLayout();
    // Pixels per millimetre from the horizontal resolution: at 600 dpi this is 600 / 25.4 ≈ 23.6.
    const double perMm = device.logicalDpiX() / 25.4;
    const QRectF full = layout.fullRectPoints();
    const QRectF paint = layout.paintRectPoints();
    // Points to pixels; the painter's origin is the printable corner.
    const double perPoint = device.logicalDpiX() / 72.0;
    // Example: a printable area starting 18 points in from the paper's left gives full.left() -
    // paint.left() = -18, times 600 / 72 = -150 pixels, so the paper's edge lies 150 pixels left
    // of the painter's origin.
    const QRectF rect((full.left() - paint.left()) * perPoint, (full.top() - paint.top()) * perPoint,
                      full.width() * perPoint, full.height() * perPoint);
    return {rect, perMm};
}

drawing::Box printedArea(const drawing::Document &doc, const PrintSettings &settings)
{
    return settings.windowPrint ? settings.printWindow : doc.extents();
}

drawing::View pageView(const drawing::Document &doc, const PrintSettings &settings, const Paper &paper)
{
    const drawing::Box area = printedArea(doc, settings);
    // Fitting happens when asked for or when the print scale has no positive drawing units. The
    // margin is 2% of the shorter side: 132 pixels on a 6600 x 10200 page.
    if (settings.scaleToFit || !(settings.printScale.drawingUnits > 0))
        return drawing::View::fit(area, paper.rect, std::min(paper.rect.width(), paper.rect.height()) * 0.02);
    const double scale = settings.printScale.pixelsPerUnit(paper.pixelsPerMillimetre);
    // The device point of the area's lower left corner, and from it the drawing point at the
    // paper's centre.
    const QPointF lowerLeft(paper.rect.left() + settings.printOffsetX * paper.pixelsPerMillimetre,
                            paper.rect.bottom() - settings.printOffsetY * paper.pixelsPerMillimetre);
    const QPointF centre = paper.rect.center();
    // An empty area puts drawing point (0,0) at the lower-left offset.
    const double x0 = area.isEmpty() ? 0 : area.x0, y0 = area.isEmpty() ? 0 : area.y0;
    // The view is given by the drawing point at the paper's centre. Device y grows downwards while
    // drawing y grows upwards, hence lowerLeft.y - centre.y. Example: scale 10, lowerLeft (100,
    // 5000), centre (3000, 2000) and area origin (0,0) give centre point (290, 300).
    return drawing::View(QPointF(x0 + (centre.x() - lowerLeft.x()) / scale, y0 + (lowerLeft.y() - centre.y()) / scale),
                         scale, paper.rect);
}

drawing::Box drawnArea(const drawing::Document &doc, const PrintSettings &settings)
{
    const drawing::Box area = printedArea(doc, settings);
    drawing::Box drawn;
    if (area.isEmpty())
        return drawn;
    // Each entity's box is cut to the area, and only the cut corners widen the drawn box, so the
    // result never reaches past the area.
    for (const qsizetype i : doc.entitiesIn(area)) {
        const drawing::Box box = doc.entityBox(doc.entities[size_t(i)]);
        if (box.isEmpty())
            continue;
        drawn.add(std::max(box.x0, area.x0), std::max(box.y0, area.y0));
        drawn.add(std::min(box.x1, area.x1), std::min(box.y1, area.y1));
    }
    return drawn;
}

bool drawnAreaFitsPaper(const drawing::Document &doc, const PrintSettings &settings, const Paper &paper)
{
    const drawing::Box drawn = drawnArea(doc, settings);
    // With nothing drawn, there is nothing to run off the paper.
    if (drawn.isEmpty())
        return true;
    const drawing::View view = pageView(doc, settings, paper);
    const QRectF onPaper =
        QRectF(view.toDevicePoint(QPointF(drawn.x0, drawn.y1)), view.toDevicePoint(QPointF(drawn.x1, drawn.y0))).normalized();
    // Within a device pixel: the rounding of the page's own size.
    return paper.rect.adjusted(-1, -1, 1, 1).contains(onPaper);
}

drawing::PaintOptions printOptions(const PrintSettings &settings, const Paper &paper, bool textAsText)
{
    drawing::PaintOptions o;
    // The background is white but is not filled here; paintPage fills the paper itself.
    o.background = Qt::white;
    o.fillBackground = false;
    o.antialiasing = true;
    o.pixelsPerMillimetre = paper.pixelsPerMillimetre;
    o.monochrome = settings.black;
    o.penWidths = settings.penWidths;
    o.textAsText = textAsText;
    return o;
}

BlackPrimaries::BlackPrimaries(drawing::Document &doc) : doc_(doc)
{
    // Palette entries 1 to 6 are saved into kept_[0] to kept_[5] before they are set to black.
    for (int i = 1; i <= 6; ++i) {
        kept_[size_t(i - 1)] = doc_.palette[size_t(i)];
        doc_.palette[size_t(i)] = qRgb(0, 0, 0);
    }
}

BlackPrimaries::~BlackPrimaries()
{
    // As a local in paintPage, this restores the palette even when painting throws.
    for (int i = 1; i <= 6; ++i)
        doc_.palette[size_t(i)] = kept_[size_t(i - 1)];
}

void paintPage(QPainter &painter, drawing::Document &doc, const PrintSettings &settings, const Paper &paper,
               bool textAsText)
{
    const drawing::View view = pageView(doc, settings, paper);
    const drawing::Box area = printedArea(doc, settings);
    // save() and restore() keep the clip from carrying over to the next page painted by the same
    // painter, as in printPanelsToPdf.
    painter.save();
    // The whole paper is filled white even when the area is empty, so an empty drawing still gives
    // a blank page.
    painter.fillRect(paper.rect, Qt::white);
    if (!area.isEmpty()) {
        // Only the printed area reaches the paper.
        const QRectF window = QRectF(view.toDevicePoint(QPointF(area.x0, area.y1)), view.toDevicePoint(QPointF(area.x1, area.y0)))
                                  .normalized();
        // Clips to the printed area's window as it lands on the paper, cut to the paper.
        painter.setClipRect(window.intersected(paper.rect));
        const BlackPrimaries black(doc);
        drawing::paintDrawing(painter, doc, view, printOptions(settings, paper, textAsText));
    }
    painter.restore();
}

bool printIt(drawing::Document &doc, const PrintSettings &applied, QPagedPaintDevice &device, bool textAsText)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The paper is read after begin(), from the device being painted.
    paintPage(painter, doc, applied, paperOf(device), textAsText);
    return painter.end();
}

} // namespace tambril::printing
