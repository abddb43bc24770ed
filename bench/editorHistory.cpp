// The drawing editor's history and cuts on a large drawing (tools/gendrawing).
//
//     bench_editorHistory DRAWING.dxf
//
// Prints editor-edit (slowest of 1,000 moves as undoable steps), editor-undo and editor-redo
// (slowest step of undoing and redoing all 1,000, and their medians), editor-trim (one trim of a
// line crossing the drawing, found, cut and recorded).
#include "drawing/dxfReader.h"
#include "drawing/editHistory.h"
#include "drawing/editOperations.h"
#include "drawing/figure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

using namespace tambril::drawing;

namespace {

struct Times {
    std::vector<double> ms;
    void add(const QElapsedTimer &t) { ms.push_back(double(t.nsecsElapsed()) / 1e6); }
    double slowest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double median()
    {
        if (ms.empty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_editorHistory DRAWING.dxf\n");
        return 2;
    }
    DrawingReadResult read = readDrawingFile(QString::fromLocal8Bit(argv[1]));
    if (!read.document) {
        std::fprintf(stderr, "bench_editorHistory: %s\n", read.error.toLocal8Bit().constData());
        return 1;
    }
    Document &doc = *read.document;
    std::fprintf(stderr, "%zu figures\n", doc.entities.size());
    DrawingHistory history;
    history.setDocument(&doc);

    // 1,000 edits, each a move of a figure picked at random, as the move command makes them.
    QRandomGenerator random(7);
    Times edits, undos, redos;
    QElapsedTimer timer;
    for (int i = 0; i < 1000; ++i) {
        const quint32 id = doc.entities[random.bounded(quint32(doc.entities.size()))].id;
        timer.start();
        DrawingEdit *edit = history.begin(QStringLiteral("Move"));
        if (const Entity *e = doc.entity(id)) {
            Entity moved = *e;
            if (transformEntity(doc, moved, moveTransform({10, 10}))) {
                edit->touch(id);
                *doc.entity(id) = std::move(moved);
                doc.updateEntity(id);
            }
        }
        history.commit(edit);
        edits.add(timer);
    }
    while (history.canUndo()) {
        timer.start();
        history.undo();
        undos.add(timer);
    }
    while (history.canRedo()) {
        timer.start();
        history.redo();
        redos.add(timer);
    }
    std::printf("editor-edit %.3f ms\n", edits.slowest());
    std::printf("editor-undo %.3f ms\n", undos.slowest());
    std::printf("editor-undo-median %.3f ms\n", undos.median());
    std::printf("editor-redo %.3f ms\n", redos.slowest());
    std::printf("editor-redo-median %.3f ms\n", redos.median());

    // One trim: a line across the middle of the drawing, cut where its nearest crossings are.
    const Box ext = doc.extents();
    const QPointF a(ext.x0, ext.centre().y()), b(ext.x1, ext.centre().y() + ext.height() / 100);
    const quint32 target = addLine(doc, a, b);
    timer.start();
    const Entity line = *doc.entity(target);
    const std::vector<quint32> edges = edgesNear(doc, doc.entityBox(line), target);
    const CutResult cut = trimEntity(doc, line, (a + b) / 2, edges);
    DrawingEdit *edit = history.begin(QStringLiteral("Trim"));
    edit->touch(target);
    if (cut.done && !cut.pieces.empty()) {
        Entity first = cut.pieces.front();
        *doc.entity(target) = first;
        doc.updateEntity(target);
        for (size_t i = 1; i < cut.pieces.size(); ++i)
            edit->added(doc.addEntity(cut.pieces[i]));
    }
    history.commit(edit);
    const double trimMs = double(timer.nsecsElapsed()) / 1e6;
    std::fprintf(stderr, "trim: %zu edges near, %s\n", edges.size(),
                 cut.done ? "cut" : cut.why.toLocal8Bit().constData());
    std::printf("editor-trim %.3f ms\n", trimMs);

    return 0;
}
