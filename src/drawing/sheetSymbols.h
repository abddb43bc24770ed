// The symbols the drawing editor places on a flood-profile sheet by hand: the arc through three
// picked points, a linear dimension and the leader arrow (the sheet's LEADER block turned and
// stretched between two points).
#pragma once

#include "drawing/document.h"

#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

namespace tambril::drawing {

// The arc from a through b to c (counter-clockwise start and end in degrees); nothing when the
// points lie on one line.
std::optional<ArcGeom> arcThrough(QPointF a, QPointF b, QPointF c);

// A linear dimension between a and b measured along the angle (radians: 0 horizontal, 1.57
// vertical), its dimension line through at: extension lines, the dimension line, two solid
// arrowheads and the measured length as text, in drawing coordinates, on the given layer.
struct DimensionLook {
    double arrowSize = 100;
    double textHeight = 40;
    int textColour = 0;
    int layer = 0;
};
std::vector<Entity> linearDimension(QPointF a, QPointF b, QPointF at, double angle, const DimensionLook &look);
// The measured length's text ("123.45").
QString dimensionText(double length);

// The angle of a leader from p1 to p2, in radians, with the literal values of the sheets' program:
// straight up 1.570796326794895, down -1.570796326794895, leftwards 3.14159265358979 plus the
// arctangent.
double leaderAngle(QPointF p1, QPointF p2);

} // namespace tambril::drawing
