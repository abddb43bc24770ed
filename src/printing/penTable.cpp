/*
 * Formats and parses the pen assignment rows. penRowText pads each field to ten characters, and
 * penRowOf splits a row back on whitespace. penTableRows builds all 256 rows from the pen widths,
 * and penWidthsOf reads the widths back from the first kPenCount rows.
 */
#include "printing/penTable.h"

#include <QRegularExpression>

namespace tambril::printing {

QString penTableHeading()
{
    return QStringLiteral("Color     Pen No.   Pen Width");
}

QString penRowText(const PenRow &row)
{
    // Row {3, "7", "0.25"} gives nine blanks and "3", nine blanks and "7", then six blanks and
    // "0.25"; longer fields are not cut.
    return QString::number(row.index).rightJustified(10) + row.penNumber.trimmed().rightJustified(10) +
           row.penWidth.trimmed().rightJustified(10);
}

std::optional<PenRow> penRowOf(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList fields = text.split(blanks, Qt::SkipEmptyParts);
    bool ok = false;
    // A row needs exactly three fields and an integer first; the pen number and width stay text
    // and are not checked here.
    const int index = fields.size() == 3 ? fields[0].toInt(&ok) : 0;
    if (!ok)
        return std::nullopt;
    return PenRow{index, fields[1], fields[2]};
}

QStringList penTableRows(const std::array<double, kPenCount> &penWidths)
{
    QStringList rows;
    for (int i = 0; i < 256; ++i) {
        const bool pen = i < kPenCount;
        // Rows past the pens get their own index as pen number and width 0.
        rows << penRowText({i, QString::number(pen ? 7 : i), QString::number(pen ? penWidths[size_t(i)] : 0)});
    }
    return rows;
}

std::optional<std::array<double, kPenCount>> penWidthsOf(const QStringList &rows)
{
    std::array<double, kPenCount> widths{};
    for (int i = 0; i < kPenCount; ++i) {
        // A missing row reads as an empty string, which penRowOf rejects, so fewer than kPenCount
        // rows gives nullopt.
        const std::optional<PenRow> row = penRowOf(rows.value(i));
        const std::optional<double> w = row ? numberOf(row->penWidth) : std::nullopt;
        // One unreadable or negative width rejects the whole list; rows from kPenCount on are
        // never read.
        if (!w || *w < 0)
            return std::nullopt;
        widths[size_t(i)] = *w;
    }
    return widths;
}

} // namespace tambril::printing
