// The words the editor's fill and hatch dialogs show for the canvas's fill codes, and back.
#pragma once

#include <QString>
#include <QStringList>

namespace tambril::drawing {

// Index = fill-mode code 0 to 7: "None", "Solid", "Diagonal B", "Cross", "Diagonal Cross",
// "Diagonal F", "Horizontal", "Vertical".
QStringList fillModeNames();
inline constexpr int kHatchBlockPattern = 11;
// "HatchBlock" 11, a fill-mode word its code, anything else 0.
int fillPatternCode(const QString &name);
// A polyline's or polyhatch's pattern word (codes 0 to 7); empty for any other code.
QString fillPatternName(int code);
// A circle's pattern word: 0 "None", 1 "Diagonal B" ... 6 "Vertical"; empty for any other code.
QString circlePatternName(int code);

// The hatch dialog's colour list and its codes: "None" 0, "Gray" 252, "Red" 1 ... "White" 255,
// "Black" 7; anything else 0.
QStringList hatchColourNames();
int hatchColourCode(const QString &name);
// The colour word of a code: a polyhatch's (0 to 7, 255), a polyline's (those and 252 "Gray") or
// a circle's (0 to 6, 7 "White"); empty for other codes.
enum class HatchOwner { PolyHatch, Polyline, Circle };
QString hatchColourName(int code, HatchOwner owner);

} // namespace tambril::drawing
