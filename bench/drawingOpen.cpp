// The drawing document on a large drawing (tools/gendrawing): opening it (reading, the document and
// its spatial index), the memory that takes, painting its extents into a 4000 x 3000 image and
// painting zoomed-in views of a screen's size.
//
//     bench_drawingOpen DRAWING.dxf
//
// Prints drawing-open (ms), drawing-open-peak-mb, drawing-paint-extents (ms) and
// drawing-paint-zoomed (median ms of 100 views).
#include "drawing/dxfReader.h"
#include "drawing/painter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

using namespace tambril::drawing;

namespace {

// The process's peak resident memory in megabytes, and its reset (Linux).
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_drawingOpen DRAWING.dxf\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);

    resetPeak();
    QElapsedTimer timer;
    timer.start();
    DrawingReadResult read = readDrawingFile(path);
    const double openMs = double(timer.nsecsElapsed()) / 1e6;
    if (!read.document) {
        std::fprintf(stderr, "bench_drawingOpen: %s\n", read.error.toLocal8Bit().constData());
        return 1;
    }
    const double peak = peakMb();
    const Document &doc = *read.document;
    std::fprintf(stderr, "%zu figures, %zu layers, %zu blocks\n", doc.entities.size(), doc.layers.size(), doc.blocks.size());
    std::printf("drawing-open %.0f ms\n", openMs);
    std::printf("drawing-open-peak-mb %.0f MB\n", peak);

    // The extents, as a plot or a first view would show them.
    {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&image);
        timer.restart();
        paintDrawing(painter, doc, View::fit(doc.extents(), QRectF(0, 0, 4000, 3000), 8));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        painter.end();
        std::printf("drawing-paint-extents %.0f ms\n", ms);
    }

    // Zoomed in: a 1920 x 1080 screen showing one part in two hundred of the drawing's width,
    // wherever the view lands.
    {
        QImage image(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&image);
        const Box ext = doc.extents();
        const double w = ext.width() / 200;
        QRandomGenerator random(3);
        std::vector<double> times;
        for (int i = 0; i < 100; ++i) {
            const QPointF centre(ext.x0 + random.bounded(ext.width()), ext.y0 + random.bounded(ext.height()));
            const View view(centre, 1920 / w, QRectF(0, 0, 1920, 1080));
            timer.restart();
            paintDrawing(painter, doc, view);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        painter.end();
        std::sort(times.begin(), times.end());
        std::printf("drawing-paint-zoomed %.2f ms\n", (times[49] + times[50]) / 2);
        std::fprintf(stderr, "zoomed views: fastest %.2f ms, slowest %.2f ms\n", times.front(), times.back());
    }
    return 0;
}
