// DWG drawings opened as the editor and tambril-plot open them: the converter in a process of its
// own, then the DXF it made read into a document.
//
//     bench_dwgOpen SAMPLES_FOLDER [LARGE.dwg LARGE_TWIN.dxf]
//
// Per DWG file of the folder: dwg-open-NAME, the whole open (the better of three),
// dwg-converter-NAME, the converter's own part of that open, and dwg-open-NAME-cpu, the processor
// time of that open (this program's and the converter's, all their threads): on a busy machine the
// time on the clock says more of the machine than of the open. With a large DWG and the DXF it was
// made from: dwg-open-large (the better of two), dxf-open-large-twin (the better of three) and
// dwg-open-large-vs-dxf-ratio, the one over the other; the same in processor time.
#include "drawing/dwgFile.h"
#include "drawing/dxfReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace tambril::drawing;

namespace {

// Processor time so far of this program and of its children that have ended, in milliseconds.
double processorMs()
{
    double ms = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        ms += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
    }
    return ms;
}

struct Open {
    double ms = 0;          // the whole open
    double cpuMs = 0;       // its processor time
    double converterMs = 0; // the converter's part of it
    size_t figures = 0;
    QString error;
};

Open openDwg(const QString &path)
{
    Open o;
    const double cpuBefore = processorMs();
    QElapsedTimer timer;
    timer.start();
    DwgConversion converted = convertDwg(path);
    if (converted.dxf.isEmpty()) {
        o.error = converted.error;
        return o;
    }
    o.converterMs = converted.milliseconds;
    QByteArray dxf = std::move(converted.dxf);
    const DrawingReadResult read = readDrawing(std::move(dxf), path);
    o.ms = double(timer.nsecsElapsed()) / 1e6;
    o.cpuMs = processorMs() - cpuBefore;
    if (!read.document)
        o.error = read.error;
    else
        o.figures = read.document->entities.size();
    return o;
}

// The best of a few opens: a busy machine slows some of them.
Open best(const QString &path, int runs)
{
    Open b;
    for (int i = 0; i < runs; ++i) {
        const Open o = openDwg(path);
        if (!o.error.isEmpty())
            return o;
        if (i == 0 || o.ms < b.ms)
            b = o;
    }
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: bench_dwgOpen SAMPLES_FOLDER [LARGE.dwg LARGE_TWIN.dxf]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const QString &name : folder.entryList({QStringLiteral("*.dwg")}, QDir::Files, QDir::Name)) {
        const Open o = best(folder.filePath(name), 3);
        if (!o.error.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", name.toLocal8Bit().constData(), o.error.toLocal8Bit().constData());
            continue;
        }
        const QString key = QFileInfo(name).completeBaseName().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        std::printf("dwg-open-%s %.0f ms\n", key.toLocal8Bit().constData(), o.ms);
        std::printf("dwg-converter-%s %.0f ms\n", key.toLocal8Bit().constData(), o.converterMs);
        std::printf("dwg-open-%s-cpu %.0f ms\n", key.toLocal8Bit().constData(), o.cpuMs);
        std::fprintf(stderr, "%s: %zu figures\n", name.toLocal8Bit().constData(), o.figures);
    }
    if (argc == 4) {
        const Open dwg = best(QString::fromLocal8Bit(argv[2]), 2);
        if (!dwg.error.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", argv[2], dwg.error.toLocal8Bit().constData());
            return 1;
        }
        double dxfMs = 0, dxfCpuMs = 0;
        size_t twinFigures = 0;
        for (int i = 0; i < 3; ++i) {
            const double cpuBefore = processorMs();
            QElapsedTimer timer;
            timer.start();
            const DrawingReadResult twin = readDrawingFile(QString::fromLocal8Bit(argv[3]));
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            const double cpuMs = processorMs() - cpuBefore;
            if (!twin.document) {
                std::fprintf(stderr, "%s: %s\n", argv[3], twin.error.toLocal8Bit().constData());
                return 1;
            }
            twinFigures = twin.document->entities.size();
            if (i == 0 || ms < dxfMs) {
                dxfMs = ms;
                dxfCpuMs = cpuMs;
            }
        }
        std::fprintf(stderr, "large DWG: %zu figures, its DXF twin %zu\n", dwg.figures, twinFigures);
        std::printf("dwg-open-large %.0f ms\n", dwg.ms);
        std::printf("dwg-converter-large %.0f ms\n", dwg.converterMs);
        std::printf("dwg-open-large-cpu %.0f ms\n", dwg.cpuMs);
        std::printf("dxf-open-large-twin %.0f ms\n", dxfMs);
        std::printf("dwg-open-large-vs-dxf-ratio %.2f\n", dwg.ms / dxfMs);
        std::printf("dwg-open-large-vs-dxf-cpu-ratio %.2f\n", dwg.cpuMs / dxfCpuMs);
    }
    return 0;
}
