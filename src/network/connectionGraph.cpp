#include "network/connectionGraph.h"

#include "drawing/drawingWriter.h"
#include "drawing/figure.h"

#include <QDir>
#include <algorithm>
#include <QFile>

namespace tambril {

std::unique_ptr<drawing::Document> connectionGraph(const std::vector<ReachLine> &reaches, double vScale)
{
    auto doc = drawing::newDocument();
    doc->setHeaderVariable("$LTSCALE", {{40, QByteArray::number(2 * vScale)}});
    doc->active.penColour = 0;
    doc->active.layer = doc->addLayer(reachLayer, 2);
    doc->selectionSets[pickSet] = {};
    for (const ReachLine &r : reaches) {
        const quint32 id = drawing::addLine(*doc, {100 * r.x1, 100 * r.y1}, {100 * r.x2, 100 * r.y2});
        drawing::Entity *e = doc->entity(id);
        e->colour = drawing::kByLayer;
        e->label = r.river + QLatin1Char('/') + r.reach;
    }
    doc->setModified(false);
    return doc;
}

QString connectionDrawingPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("connection.dxf"));
}

bool saveConnectionDrawing(drawing::Document &graph, const QString &programFolder, QString *error)
{
    const QString path = connectionDrawingPath(programFolder);
    if (QFile::exists(path) && !QFile::remove(path)) {
        if (error)
            *error = QStringLiteral("%1 could not be replaced.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return drawing::saveDrawing(graph, path, error);
}

QString pickReach(drawing::Document &graph, quint32 figure)
{
    drawing::Entity *e = graph.entity(figure);
    if (!e)
        return QString();
    graph.selection.pick(figure, true);
    std::vector<quint32> &set = graph.selectionSets[pickSet];
    if (std::find(set.begin(), set.end(), figure) == set.end())
        set.push_back(figure);
    return e->label;
}

void clearPicks(drawing::Document &graph)
{
    for (quint32 id : graph.selectionSets.value(pickSet))
        graph.selection.pick(id, false);
    graph.selectionSets[pickSet].clear();
}

QStringList pickedLabels(const drawing::Document &graph)
{
    QStringList out;
    for (quint32 id : graph.selectionSets.value(pickSet))
        if (const drawing::Entity *e = graph.entity(id))
            out << e->label;
    return out;
}

} // namespace tambril
