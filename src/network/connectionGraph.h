// The river/reach connection graph as a drawing: one figure per reach of the Connection table on
// the layer "reach_line", along the reach's centre line where the model gives one (else the
// straight line between its two plan points), labelled with its "river/reach" text; its name, the
// arrow of its flow and the marks of its junctions beside it; and the reaches a person picks in
// it, kept in the selection set "Grip_SET" in the order picked and numbered in that order.
#pragma once

#include "drawing/document.h"
#include "network/connection.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tambril {

inline const QString reachLayer = QStringLiteral("reach_line");
inline const QString reachNameLayer = QStringLiteral("reach_name");
inline const QString flowLayer = QStringLiteral("reach_flow");
inline const QString junctionLayer = QStringLiteral("junction");
inline const QString pickOrderLayer = QStringLiteral("pick_order");
inline const QString pickSet = QStringLiteral("Grip_SET");

// The reach as drawn, 100 x the model's coordinates: its centre line when it has two points or
// more, otherwise the line from its first plan point to its last.
std::vector<QPointF> reachPath(const ReachLine &reach);

// The graph: first the reach figures, one per reach in the given order, on "reach_line" (colour 2;
// the figures themselves blue, which reads on white paper); then each reach's name beside its
// middle, on the left looking downstream, an arrow at its middle pointing down
// the stream (centre lines run from the upstream end), and a circle with the junction's name at
// every junction the reaches name. The line-type scale is 2 x vScale; the pick set exists and is
// empty.
std::unique_ptr<drawing::Document> connectionGraph(const std::vector<ReachLine> &reaches, double vScale);

// The points a reach figure runs through: a line's two ends, a polyline's vertices.
std::vector<QPointF> reachFigurePath(const drawing::Entity &figure);
// The reach figures of the graph, in the order of the reaches it was drawn from.
std::vector<quint32> reachFigures(const drawing::Document &graph);
// The reach figure nearest the point, when its line passes within tolerance (drawing units);
// names, arrows and marks are not reaches. 0 when none is that near.
quint32 reachNear(const drawing::Document &graph, QPointF point, double tolerance);

// "connection.dxf" in the program folder.
QString connectionDrawingPath(const QString &programFolder);
// Writes the graph there, replacing an older one; false with the reason in *error.
bool saveConnectionDrawing(drawing::Document &graph, const QString &programFolder, QString *error = nullptr);

// A pick: the figure joins the pick set (once), highlighted (a straight reach with the grips of its
// ends shown, to be dragged), and the picks are numbered in order on "pick_order". Returns its label.
QString pickReach(drawing::Document &graph, quint32 figure);
// Remove Selection / Esc: every picked figure loses its highlight and grips; the set and the
// numbers are emptied.
void clearPicks(drawing::Document &graph);
// A chain at one click: the picks become the reaches named (as "river/reach"), in the chain's
// order. Names the graph does not have are passed over.
void pickChain(drawing::Document &graph, const QStringList &chain);
// The labels of the picked figures, in pick order.
QStringList pickedLabels(const drawing::Document &graph);

} // namespace tambril
