// A drawing as a picture or a count, without a window: an image of its extents, a one-page
// vector PDF, and the number of model-space figures per record name and layer.
#pragma once

#include "drawing/document.h"
#include "drawing/painter.h"

#include <QIODevice>
#include <QImage>
#include <QString>
#include <map>
#include <utility>

namespace tambril::drawing {

// Model-space figures counted by the name the file gives their record and their layer: those the
// document draws and those it only keeps.
std::map<std::pair<QByteArray, QString>, int> entityCounts(const Document &doc);

// The tallest image of a drawing, in pixels.
constexpr int kLargestPlotHeight = 20000;

// The view of a drawing's extents on a device of the given width; the height follows the
// extents' shape (at least 1, at most maxHeight pixels, the width shrinking to keep the shape).
struct PlotFrame {
    QSize size;
    View view;
};
PlotFrame extentsFrame(const Document &doc, int width, int maxHeight = kLargestPlotHeight, double margin = 8);

// The drawing's extents painted on white paper.
QImage plotImage(const Document &doc, int width, const PaintOptions &options = {});

// The drawing's extents as a one-page vector PDF whose page has the extents' shape (its longer
// side 420 mm). False with the reason when the device refused the bytes.
bool plotPdf(const Document &doc, QIODevice &device, const QString &title, QString *error = nullptr);

} // namespace tambril::drawing
