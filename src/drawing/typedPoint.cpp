/*
 * Reads a point typed in the command box. number parses one trimmed value, rejecting text that is
 * not a number or a value usable() refuses. pair needs exactly one comma. typedPoint tries the
 * forms in order, relative ("@" first), then absolute (any comma), then a lone distance, and
 * returns nothing whenever the text or the context does not supply what a form needs.
 */
#include "drawing/typedPoint.h"

#include "drawing/geometry.h"

#include <QStringList>
#include <cmath>

namespace tambril::drawing {

namespace {

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !usable(v))
        return std::nullopt;
    return v;
}

std::optional<QPointF> pair(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // "1,2,3" and "5" both fail: exactly two parts are needed.
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<double> x = number(parts[0]), y = number(parts[1]);
    if (!x || !y)
        return std::nullopt;
    return QPointF(*x, *y);
}

} // namespace

std::optional<QPointF> typedPoint(const QString &typed, const TypedPointContext &context)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1Char('@'))) {
        // A relative point needs an earlier point, whatever follows the "@".
        if (!context.last)
            return std::nullopt;
        const QString rest = text.mid(1);
        if (rest.contains(QLatin1Char('<'))) {
            const QStringList parts = rest.split(QLatin1Char('<'));
            if (parts.size() != 2)
                return std::nullopt;
            const std::optional<double> d = number(parts[0]), a = number(parts[1]);
            if (!d || !a)
                return std::nullopt;
            // "@10<90" from (0,0) gives about (0,10); the angle is counter-clockwise from the x
            // axis in degrees.
            return *context.last + *d * QPointF(std::cos(degToRad(*a)), std::sin(degToRad(*a)));
        }
        const std::optional<QPointF> offset = pair(rest);
        if (!offset)
            return std::nullopt;
        // "@3,4" from (1,1) gives (4,5).
        return *context.last + *offset;
    }
    // A comma without "@" is read as an absolute point; "5<30" without "@" is no number and yields
    // nothing.
    if (text.contains(QLatin1Char(',')))
        return pair(text);
    const std::optional<double> d = number(text);
    if (!d || !context.base)
        return std::nullopt;
    // Towards the cursor; along the x axis when the cursor is not over the drawing or sits on the
    // base (the keyboard alone gives no direction).
    const QPointF direction = context.towards ? *context.towards - *context.base : QPointF();
    const double length = std::hypot(direction.x(), direction.y());
    if (length == 0)
        return *context.base + QPointF(*d, 0);
    // A distance of 10 from base (0,0) towards (3,4) scales the direction of length 5 and gives
    // (6,8).
    return *context.base + direction * (*d / length);
}

} // namespace tambril::drawing
