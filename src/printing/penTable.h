// The rows of the pen assignment list: one per colour index 0 to 255, three fields each right
// aligned in ten characters (the index, the pen number, the pen width in millimetres).
#pragma once

#include "printing/printSettings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tambril::printing {

struct PenRow {
    int index = 0;
    QString penNumber;
    QString penWidth;
};

// "Color     Pen No.   Pen Width"
QString penTableHeading();
QString penRowText(const PenRow &row);
// The three blank-separated values of a row; nullopt when it has not three.
std::optional<PenRow> penRowOf(const QString &text);
// The 256 rows as the dialog loads them: pen 7 and the width of penWidths for indexes 0 to 10,
// pen i and width 0 above.
QStringList penTableRows(const std::array<double, kPenCount> &penWidths);
// OK: the widths of rows 0 to 10; nullopt (nothing changed) when one is not a number of zero or more.
std::optional<std::array<double, kPenCount>> penWidthsOf(const QStringList &rows);

} // namespace tambril::printing
