#include "network/connectionGraph.h"

#include "drawing/drawingWriter.h"
#include "drawing/figure.h"

#include <QDir>
#include <QFile>
#include <QLineF>
#include <algorithm>
#include <cmath>

namespace tambril {

namespace {

// Colours of the graph on white paper: reaches blue, names and junctions black, the flow arrows
// dark grey, the order of the picks red.
constexpr int kReachColour = 5;
constexpr int kNameColour = 7;
constexpr int kFlowColour = 8;
constexpr int kOrderColour = 1;
constexpr int kReachWeight = 50; // hundredths of a millimetre

// The path's point at half its length, and the direction of its segment there (unit length).
std::pair<QPointF, QPointF> middleOf(const std::vector<QPointF> &path)
{
    double total = 0;
    for (size_t i = 1; i < path.size(); ++i)
        total += QLineF(path[i - 1], path[i]).length();
    double left = total / 2;
    for (size_t i = 1; i < path.size(); ++i) {
        const QLineF segment(path[i - 1], path[i]);
        const double length = segment.length();
        if (length <= 0)
            continue;
        if (left <= length || i + 1 == path.size()) {
            const QPointF unit = (path[i] - path[i - 1]) / length;
            return {path[i - 1] + unit * std::min(left, length), unit};
        }
        left -= length;
    }
    return {path.empty() ? QPointF() : path.front(), QPointF(1, 0)};
}

// Across the reach's chord (its first point to its last), to the left looking downstream: names go
// on that side and the numbers of the picks on the other, whatever the reach's bends do at its middle.
QPointF leftOfChord(const std::vector<QPointF> &path)
{
    const QLineF chord(path.front(), path.back());
    if (chord.length() <= 0)
        return QPointF(0, 1);
    const QLineF normal = chord.normalVector().unitVector();
    return normal.p2() - normal.p1();
}

// The size of the graph's names and marks: a fortieth of the larger side of the reaches' box.
double markSize(const std::vector<std::vector<QPointF>> &paths)
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (const auto &path : paths)
        for (const QPointF &p : path) {
            if (!any) {
                minX = maxX = p.x();
                minY = maxY = p.y();
                any = true;
            }
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    const double side = std::max(maxX - minX, maxY - minY);
    return side > 0 ? side / 40 : 1;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    const double t = lengthSquared > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    return QLineF(p, a + ab * t).length();
}

quint32 addCentredText(drawing::Document &doc, const QString &text, QPointF at, double height)
{
    doc.active.textHorizontal = drawing::JustifyCentre;
    doc.active.textVertical = drawing::JustifyVerticalMiddle;
    return drawing::addText(doc, text, at, height);
}

void useLayer(drawing::Document &doc, const QString &name, int colour)
{
    const int layer = doc.layerIndex(name);
    doc.active.layer = layer >= 0 ? layer : doc.addLayer(name, colour);
}

// The numbers of the picks, 1 for the first, each in a circle beside its reach's middle.
void numberPicks(drawing::Document &graph)
{
    for (const drawing::Entity &e : graph.entities)
        if (!e.erased && graph.layers[size_t(e.layer)].name == pickOrderLayer)
            graph.eraseEntity(e.id);
    const std::vector<quint32> picks = graph.selectionSets.value(pickSet);
    if (picks.empty())
        return;
    std::vector<std::vector<QPointF>> paths;
    for (quint32 id : reachFigures(graph))
        paths.push_back(reachFigurePath(*graph.entity(id)));
    const double size = markSize(paths);
    const drawing::ActiveProperties before = graph.active;
    useLayer(graph, pickOrderLayer, kOrderColour);
    graph.active.penColour = kOrderColour;
    for (size_t i = 0; i < picks.size(); ++i) {
        const drawing::Entity *e = graph.entity(picks[i]);
        if (!e)
            continue;
        const std::vector<QPointF> path = reachFigurePath(*e);
        // Across the reach from its name, on the right looking downstream.
        const QPointF at = middleOf(path).first - leftOfChord(path) * size * 1.5;
        drawing::addCircle(graph, at, size * 0.6);
        addCentredText(graph, QString::number(i + 1), at, size * 0.7);
    }
    graph.active = before;
}

} // namespace

std::vector<QPointF> reachPath(const ReachLine &reach)
{
    std::vector<QPointF> path;
    if (reach.points.size() >= 2) {
        for (const QPointF &p : reach.points)
            path.push_back(p * 100);
    } else {
        path = {QPointF(100 * reach.x1, 100 * reach.y1), QPointF(100 * reach.x2, 100 * reach.y2)};
    }
    return path;
}

std::unique_ptr<drawing::Document> connectionGraph(const std::vector<ReachLine> &reaches, double vScale)
{
    auto doc = drawing::newDocument();
    doc->setHeaderVariable("$LTSCALE", {{40, QByteArray::number(2 * vScale)}});
    doc->selectionSets[pickSet] = {};
    std::vector<std::vector<QPointF>> paths;
    for (const ReachLine &r : reaches)
        paths.push_back(reachPath(r));
    const double size = markSize(paths);

    doc->active.layer = doc->addLayer(reachLayer, 2);
    doc->active.penColour = kReachColour;
    doc->active.penWidth = kReachWeight;
    for (size_t i = 0; i < reaches.size(); ++i) {
        const std::vector<QPointF> &path = paths[i];
        const quint32 id = path.size() == 2 ? drawing::addLine(*doc, path[0], path[1]) : drawing::addPolyline(*doc, path);
        doc->entity(id)->label = reaches[i].river + QLatin1Char('/') + reaches[i].reach;
    }
    doc->active.penWidth = 0;

    useLayer(*doc, reachNameLayer, kNameColour);
    doc->active.penColour = kNameColour;
    for (size_t i = 0; i < reaches.size(); ++i) {
        const ReachLine &r = reaches[i];
        const std::vector<QPointF> &path = paths[i];
        // Beside the middle, on the left looking downstream, the text running away from the line
        // where the line runs up the page. (The model's label point is for its own schematic, whose
        // names are shorter: there it often lies on the line.)
        const QPointF left = leftOfChord(path);
        QPointF at = middleOf(path).first + left * size * 1.5;
        int horizontal = drawing::JustifyCentre;
        if (std::abs(left.x()) > std::abs(left.y()))
            horizontal = left.x() > 0 ? 0 : drawing::JustifyRight;
        else
            at += left * size;
        doc->active.textHorizontal = horizontal;
        doc->active.textVertical = drawing::JustifyVerticalMiddle;
        drawing::addText(*doc, r.river + QStringLiteral(" / ") + r.reach, at, size * 0.6);
    }

    useLayer(*doc, flowLayer, kFlowColour);
    doc->active.penColour = kFlowColour;
    for (const auto &path : paths) {
        const auto [middle, along] = middleOf(path);
        const QPointF across(-along.y(), along.x());
        const QPointF tip = middle + along * size * 0.9, back = middle - along * size * 0.5;
        drawing::addPolyline(*doc, {tip, back + across * size * 0.5, back - across * size * 0.5}, {1, kFlowColour});
    }

    useLayer(*doc, junctionLayer, kNameColour);
    doc->active.penColour = kNameColour;
    QStringList marked;
    const auto markJunction = [&](const QString &name, QPointF at) {
        if (name.isEmpty() || marked.contains(name, Qt::CaseInsensitive))
            return;
        marked << name;
        drawing::addCircle(*doc, at, size * 0.35);
        doc->active.textHorizontal = 0;
        doc->active.textVertical = drawing::JustifyVerticalMiddle;
        drawing::addText(*doc, name, at + QPointF(size * 0.6, 0), size * 0.45);
    };
    for (size_t i = 0; i < reaches.size(); ++i) {
        markJunction(reaches[i].junctionDn, paths[i].back());
        markJunction(reaches[i].junctionUp, paths[i].front());
    }
    doc->active = drawing::ActiveProperties();
    doc->active.penColour = 0;
    doc->setModified(false);
    return doc;
}

std::vector<QPointF> reachFigurePath(const drawing::Entity &figure)
{
    if (const auto *line = figure.get<drawing::LineGeom>())
        return {line->a, line->b};
    std::vector<QPointF> out;
    if (const auto *polyline = figure.get<drawing::PolylineGeom>())
        for (const drawing::Vertex &v : polyline->vertices)
            out.push_back(v.p);
    return out;
}

std::vector<quint32> reachFigures(const drawing::Document &graph)
{
    std::vector<quint32> out;
    const int layer = graph.layerIndex(reachLayer);
    for (const drawing::Entity &e : graph.entities)
        if (!e.erased && e.layer == layer)
            out.push_back(e.id);
    return out;
}

quint32 reachNear(const drawing::Document &graph, QPointF point, double tolerance)
{
    quint32 best = 0;
    double bestDistance = tolerance;
    for (quint32 id : reachFigures(graph)) {
        const std::vector<QPointF> path = reachFigurePath(*graph.entity(id));
        for (size_t i = 1; i < path.size(); ++i) {
            const double d = distanceToSegment(point, path[i - 1], path[i]);
            if (d <= bestDistance) {
                bestDistance = d;
                best = id;
            }
        }
    }
    return best;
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
    graph.selection.setHighlighted(figure, true);
    // A straight reach shows the grips of its two ends, to be dragged; a centre line's every
    // point is no handle a person wants.
    graph.selection.showGrips(figure, e->get<drawing::LineGeom>() != nullptr);
    const QString label = e->label; // the numbers added below move the figures in memory
    std::vector<quint32> &set = graph.selectionSets[pickSet];
    if (std::find(set.begin(), set.end(), figure) == set.end()) {
        set.push_back(figure);
        numberPicks(graph);
    }
    return label;
}

void clearPicks(drawing::Document &graph)
{
    for (quint32 id : graph.selectionSets.value(pickSet))
        graph.selection.pick(id, false);
    graph.selectionSets[pickSet].clear();
    numberPicks(graph);
}

void pickChain(drawing::Document &graph, const QStringList &chain)
{
    clearPicks(graph);
    const std::vector<quint32> reaches = reachFigures(graph);
    for (const QString &stream : chain)
        for (quint32 id : reaches)
            if (sameStream(graph.entity(id)->label, stream)) {
                pickReach(graph, id);
                break;
            }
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
