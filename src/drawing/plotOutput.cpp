/*
 * Produces window-free output from a document: counts of model-space entities keyed by record name
 * and layer, a raster image framed on the drawing's extents, and a one-page PDF whose page takes
 * the extents' shape. extentsFrame turns the extents into a pixel size and a fitted View, which
 * plotImage paints into. plotPdf sizes its page in millimetres and fits its own View the same way,
 * so both pictures go through paintDrawing.
 */
#include "drawing/plotOutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace tambril::drawing {

std::map<std::pair<QByteArray, QString>, int> entityCounts(const Document &doc)
{
    std::map<std::pair<QByteArray, QString>, int> counts;
    for (const Entity &e : doc.entities) {
        // Erased entities and paper-space entities are not counted.
        if (e.erased || e.paperSpace)
            continue;
        // A layer index that is negative or past the layer table counts under an empty layer name
        // instead of indexing out of range.
        const QString layer = e.layer >= 0 && size_t(e.layer) < doc.layers.size() ? doc.layers[size_t(e.layer)].name
                                                                                  : QString();
        ++counts[{dxfNameOf(e), layer}];
    }
    return counts;
}

PlotFrame extentsFrame(const Document &doc, int width, int maxHeight, double margin)
{
    const Box ext = doc.extents();
    PlotFrame frame;
    width = std::max(width, 1);
    // Point-like or line-like extents are floored at 1e-9 so the ratios below never divide by
    // zero.
    const double w = std::max(ext.width(), 1e-9), h = std::max(ext.height(), 1e-9);
    const double inner = std::max(width - 2 * margin, 1.0);
    // Height follows the extents' ratio over the inner width: width 800, margin 8 and extents 100
    // by 50 give ceil(784 * 0.5 + 16) = 408.
    const double tall = std::ceil(inner * h / w + 2 * margin);
    int height = tall > maxHeight ? maxHeight : int(tall);
    // A capped height shrinks the width to keep the shape: extents 10 by 1000 at width 800 give
    // tall 78416, so height 20000 and width ceil(19984 * 0.01 + 16) = 216, never above the width
    // asked for.
    if (tall > maxHeight)
        width = std::clamp(int(std::ceil((maxHeight - 2 * margin) * w / h + 2 * margin)), 1, width);
    height = std::max(height, 1);
    frame.size = QSize(width, height);
    frame.view = View::fit(ext, QRectF(0, 0, width, height), margin);
    return frame;
}

QImage plotImage(const Document &doc, int width, const PaintOptions &options)
{
    const PlotFrame frame = extentsFrame(doc, width);
    QImage image(frame.size, QImage::Format_RGB32);
    image.fill(options.background);
    QPainter painter(&image);
    paintDrawing(painter, doc, frame.view, options);
    painter.end();
    return image;
}

bool plotPdf(const Document &doc, QIODevice &device, const QString &title, QString *error)
{
    const Box ext = doc.extents();
    const double w = std::max(ext.width(), 1e-9), h = std::max(ext.height(), 1e-9);
    const double longer = 420; // millimetres
    // Extents 2000 by 500 give a 420 by 105 mm page; a very thin drawing still gets a shorter side
    // of 10 mm.
    const QSizeF page = w >= h ? QSizeF(longer, std::max(longer * h / w, 10.0))
                               : QSizeF(std::max(longer * w / h, 10.0), longer);
    QPdfWriter pdf(&device);
    pdf.setTitle(title);
    pdf.setCreator(QStringLiteral("TAMBRIL"));
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(QPageSize(page, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&pdf)) {
        if (error)
            *error = QStringLiteral("the PDF could not be started");
        return false;
    }
    // With empty page margins the paint rectangle is the whole page, in 600-per-inch device
    // pixels.
    const QRect area = pdf.pageLayout().paintRectPixels(pdf.resolution());
    PaintOptions options;
    // 600 / 25.4 gives about 23.6 device pixels per millimetre for pen widths.
    options.pixelsPerMillimetre = pdf.resolution() / 25.4;
    const View view = View::fit(ext, QRectF(area), area.width() * 0.01);
    paintDrawing(painter, doc, view, options);
    painter.end();
    return true;
}

} // namespace tambril::drawing
