/*
 * Converts between the fill and hatch words that the dialogs show and the canvas's numeric codes,
 * in both directions. Word lists are indexed by code, and a lookup that fails falls back to 0 or
 * to an empty string.
 */
#include "drawing/fillCodes.h"

namespace tambril::drawing {

QStringList fillModeNames()
{
    return {QStringLiteral("None"),       QStringLiteral("Solid"),          QStringLiteral("Diagonal B"),
            QStringLiteral("Cross"),      QStringLiteral("Diagonal Cross"), QStringLiteral("Diagonal F"),
            QStringLiteral("Horizontal"), QStringLiteral("Vertical")};
}

int fillPatternCode(const QString &name)
{
    if (name == QLatin1String("HatchBlock"))
        return kHatchBlockPattern;
    // An unknown word gives indexOf -1, which is raised to 0, "None".
    return std::max<qsizetype>(0, fillModeNames().indexOf(name));
}

QString fillPatternName(int code)
{
    const QStringList names = fillModeNames();
    return code >= 0 && code < names.size() ? names[code] : QString();
}

QString circlePatternName(int code)
{
    if (code == 0)
        return QStringLiteral("None");
    // Circles have no solid fill: their codes start at the first hatch pattern.
    return code >= 1 && code <= 6 ? fillModeNames()[code + 1] : QString();
}

QStringList hatchColourNames()
{
    return {QStringLiteral("None"),  QStringLiteral("Gray"), QStringLiteral("Red"),     QStringLiteral("Yellow"),
            QStringLiteral("Green"), QStringLiteral("Cyan"), QStringLiteral("Blue"),    QStringLiteral("Magenta"),
            QStringLiteral("White"), QStringLiteral("Black")};
}

int hatchColourCode(const QString &name)
{
    // The codes run parallel to hatchColourNames, so "Gray" at index 1 gives 252 and "White" gives
    // 255.
    static const int codes[] = {0, 252, 1, 2, 3, 4, 5, 6, 255, 7};
    const qsizetype i = hatchColourNames().indexOf(name);
    return i < 0 ? 0 : codes[i];
}

QString hatchColourName(int code, HatchOwner owner)
{
    static const char *const basic[] = {"None", "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta"};
    if (code >= 0 && code <= 6)
        return QString::fromLatin1(basic[code]);
    // 7 is "White" for circles and "Black" otherwise. Circles have nothing past 7, polyhatches add
    // 255, and polylines add 252 as well.
    if (code == 7)
        return owner == HatchOwner::Circle ? QStringLiteral("White") : QStringLiteral("Black");
    if (owner == HatchOwner::Circle)
        return QString();
    if (code == 255)
        return QStringLiteral("White");
    if (code == 252 && owner == HatchOwner::Polyline)
        return QStringLiteral("Gray");
    return QString();
}

} // namespace tambril::drawing
