// Points typed in the editor's command box while it waits for a pick: "x,y" absolute, "@dx,dy"
// relative to the last point, "@d<a" polar relative to the last point (a in degrees), or a lone
// distance along the rubber line from its base towards the cursor (along the x axis when the
// cursor gives no direction).
#pragma once

#include <QPointF>
#include <QString>
#include <optional>

namespace tambril::drawing {

struct TypedPointContext {
    std::optional<QPointF> last;    // the point picked or typed last
    std::optional<QPointF> base;    // the rubber line's base, when there is one
    std::optional<QPointF> towards; // where the cursor is
};

// The point the text stands for; nothing when it is not a point (the text is then a command) or
// names what is not there (a relative point before any point, a distance without a rubber line).
std::optional<QPointF> typedPoint(const QString &text, const TypedPointContext &context);

} // namespace tambril::drawing
