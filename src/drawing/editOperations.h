// What the drawing editor does to figures, without a window: moving, rotating, scaling and
// mirroring (texts kept readable), exploding, trimming, extending and breaking. Each takes figures
// as they are and answers the figures they become; the editor puts the answer into the document
// as one undoable step.
#pragma once

#include "drawing/document.h"

#include <QPointF>
#include <QString>
#include <QTransform>
#include <vector>

namespace tambril::drawing {

// ---- affine changes
QTransform moveTransform(QPointF offset);
QTransform rotateTransform(QPointF base, double radians);
QTransform scaleTransform(QPointF base, double factor);
// The reflection in the line through a and b (a == b: none).
QTransform mirrorTransform(QPointF a, QPointF b);

// The figure under t. Under a reflection a text is not turned into its mirror image: it keeps
// reading left to right and upright, its box taking the mirrored place. Circles and arcs under a
// scale that differs between the axes become ellipses. False for a figure that cannot be
// changed so (a kept record the document does not model).
bool transformEntity(Document &doc, Entity &e, const QTransform &t);
// Whether transformEntity adds a block for the figure (a dimension becomes an insert of a block
// of its own drawn the new way), so the caller records the blocks first.
bool dimensionNeedsBlock(const Entity &e);
// Adds the block under a new anonymous name ("*U" and a number); it is the last of doc.blocks.
void addAnonymousBlock(Document &doc, Block block);

// ---- explode
// The figures a figure breaks into: an insert its block's figures as placed (figures of layer 0
// on the insert's layer, by-block colours taking the insert's; attributes become texts), a 2D
// polyline its lines and arcs, a dimension its block's figures. Empty when the figure is not one
// of those.
std::vector<Entity> explodeEntity(const Document &doc, const Entity &e);

// ---- trim, extend, break of lines, arcs, circles and 2D polylines
struct CutResult {
    bool done = false;
    // What the figure becomes: none (it is gone), one (it changed) or two (it was cut in two).
    // Each piece keeps the properties of the figure.
    std::vector<Entity> pieces;
    QString why; // when not done
};

// The figures that can serve as cutting edges or boundaries: lines, arcs, circles, polylines.
bool isCurve(const Entity &e);
// Every shown model-space curve meeting the box, but the figure except.
std::vector<quint32> edgesNear(const Document &doc, const Box &box, quint32 except);

// Trim: the part of the target between the edges' crossings nearest the pick on either side goes.
// A circle or closed polyline needs two crossings.
CutResult trimEntity(const Document &doc, const Entity &target, QPointF pick, const std::vector<quint32> &edges);
// Extend: the end of an open target nearer the pick runs on to the nearest edge it meets.
CutResult extendEntity(const Document &doc, const Entity &target, QPointF pick, const std::vector<quint32> &edges);
// Break: the part between the two points goes (a circle loses the arc counter-clockwise from the
// first to the second); the same point twice cuts an open figure in two there.
CutResult breakEntity(const Entity &target, QPointF first, QPointF second);

} // namespace tambril::drawing
