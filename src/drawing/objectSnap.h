// Object snaps: the point of a figure near the cursor that a picked point takes instead of the
// cursor's own: an end, a middle, a centre, a crossing of two figures, the foot of a
// perpendicular from the base point, an insertion point, or the nearest point on a figure.
#pragma once

#include "drawing/document.h"

#include <QPointF>
#include <optional>

namespace tambril::drawing {

// The object snap mask's bits, as CAD programs number them.
enum SnapMode {
    SnapEndpoint = 1,
    SnapMidpoint = 2,
    SnapCentre = 4,
    SnapIntersection = 32,
    SnapInsertion = 64,
    SnapPerpendicular = 128,
    SnapNearest = 512,
};

struct Snap {
    QPointF point;
    SnapMode mode = SnapNearest;
    quint32 figure = 0;
};

// The snap point within aperture (drawing units) of the cursor for the modes of the mask, the
// nearest one first and, at equal distance, in the order above (an end before a crossing ...);
// nothing when no figure offers one. The perpendicular needs the base point of a rubber line.
std::optional<Snap> objectSnap(const Document &doc, QPointF cursor, double aperture, int mask,
                               std::optional<QPointF> base = std::nullopt);

} // namespace tambril::drawing
