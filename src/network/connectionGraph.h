// The river/reach connection graph as a drawing: one line per reach of the Connection table on
// the layer "reach_line", labelled with its "river/reach" text, and the reaches a person picks in
// it, kept in the selection set "Grip_SET" in the order picked.
#pragma once

#include "drawing/document.h"
#include "network/connection.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tambril {

inline const QString reachLayer = QStringLiteral("reach_line");
inline const QString pickSet = QStringLiteral("Grip_SET");

// Each reach from 100 x its first plan point to 100 x its last, in colour 2 on "reach_line"; the
// line-type scale is 2 x vScale; the pick set exists and is empty.
std::unique_ptr<drawing::Document> connectionGraph(const std::vector<ReachLine> &reaches, double vScale);

// "connection.dxf" in the program folder.
QString connectionDrawingPath(const QString &programFolder);
// Writes the graph there, replacing an older one; false with the reason in *error.
bool saveConnectionDrawing(drawing::Document &graph, const QString &programFolder, QString *error = nullptr);

// A pick: the figure joins the pick set (once), highlighted with its grips shown. Returns its label.
QString pickReach(drawing::Document &graph, quint32 figure);
// Remove Selection / Esc: every picked figure loses its highlight and grips; the set is emptied.
void clearPicks(drawing::Document &graph);
// The labels of the picked figures, in pick order.
QStringList pickedLabels(const drawing::Document &graph);

} // namespace tambril
