/*
 * Holds the print dialog's settings rules: the scale as a plotted length against a drawing length,
 * the printed window, the origin, the paper codes and the printer choice. printDraw,
 * printSelectedPanel and selectDrawArea fill a shared PrintSettings before printing. setScale and
 * setOrigin read the dialog's boxes through numberOf and millimetresPer.
 */
#include "printing/printSettings.h"

#include "printing/pdfPrinter.h"
#include "platform/settings.h"

#include <cmath>

namespace tambril::printing {

std::array<double, kPenCount> defaultPenWidths()
{
    return {0.508, 0.508, 0.508, 0.508, 0.508, 0.508, 0.508, 0.254, 0.05, 0.254, 0.254};
}

double PrintScale::pixelsPerUnit(double pixelsPerMillimetre) const
{
    return plottedMillimetres / drawingUnits * pixelsPerMillimetre;
}

void printDraw(PrintSettings &settings, const drawing::Box &currentView, double drawingScale)
{
    settings.drawingScale = drawingScale;
    // One plotted foot shows drawingScale units, so a drawingScale of 240 maps 304.8 mm of paper
    // to 240 drawing units.
    settings.printScale = {kMillimetresPerFoot, drawingScale};
    settings.printWindow = currentView;
    settings.windowPrint = true;
}

void printSelectedPanel(PrintSettings &settings, const drawing::Box &panelWindow, double drawingScale)
{
    settings.drawingScale = drawingScale;
    settings.printScale = {kMillimetresPerFoot, drawingScale};
    settings.printWindow = panelPrintWindow(panelWindow);
    settings.windowPrint = true;
}

drawing::Box panelPrintWindow(const drawing::Box &panelWindow)
{
    // A window of (0, 0, 100, 50) becomes (-10, -10, 110, 60).
    return drawing::Box(panelWindow.x0 - 10, panelWindow.y0 - 10, panelWindow.x1 + 10, panelWindow.y1 + 10);
}

void selectDrawArea(PrintSettings &settings, QPointF first, QPointF second)
{
    // The corners are stored in the order they were picked; this function does not reorder them.
    settings.printWindow = drawing::Box(first.x(), first.y(), second.x(), second.y());
    settings.windowPrint = true;
}

double millimetresPer(LengthUnit unit)
{
    // An inch is 304.8 / 12 = 25.4 mm.
    return unit == LengthUnit::Inches ? kMillimetresPerFoot / 12 : 1;
}

QString plottedLabel(LengthUnit unit)
{
    return unit == LengthUnit::Inches ? QStringLiteral("Plotted Inches ") : QStringLiteral("Plotted MM");
}

std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 12.5 " gives 12.5. Text that is not a number, and
    // infinite or NaN results, give nullopt.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString convertLength(const QString &text, LengthUnit from, LengthUnit to)
{
    const std::optional<double> v = numberOf(text);
    if (!v || from == to)
        return text;
    // This keeps 10 significant digits. For example, "2" in inches converted to millimetres is 2 ×
    // 25.4 / 1, which gives "50.8".
    return QString::number(*v * millimetresPer(from) / millimetresPer(to), 'g', 10);
}

void setOrigin(PrintSettings &settings, const QString &originX, const QString &originY, LengthUnit unit)
{
    // An X of "1" in inches stores 25.4 mm.
    settings.printOffsetX = numberOf(originX).value_or(0) * millimetresPer(unit);
    settings.printOffsetY = numberOf(originY).value_or(0) * millimetresPer(unit);
}

bool setScale(PrintSettings &settings, const QString &plotted, const QString &drawing, LengthUnit unit)
{
    const std::optional<double> p = numberOf(plotted), d = numberOf(drawing);
    // A plotted length of zero would put the whole drawing on one point of the paper.
    if (!p || !d || *p <= 0 || *d <= 0)
        return false;
    const double unitsPerFoot = unit == LengthUnit::Inches ? 12 : kMillimetresPerFoot;
    // Both boxes must hold positive numbers. Plotted 1 inch to drawing 20 gives 20 × 12 / 1 = 240
    // units per 304.8 mm. Plotted 10 mm to drawing 50 gives 50 × 304.8 / 10 = 1524 units per 304.8
    // mm.
    settings.printScale = {kMillimetresPerFoot, *d * unitsPerFoot / *p};
    return true;
}

QPageSize paperOfCode(int code)
{
    switch (code) {
    case 3:
        return QPageSize(QPageSize::Tabloid);
    case 5:
        return QPageSize(QPageSize::Legal);
    case 8:
        return QPageSize(QPageSize::A3);
    case 9:
        return QPageSize(QPageSize::A4);
    default:
        return QPageSize(QPageSize::Letter);
    }
}

int codeOfPaper(const QPageSize &paper)
{
    // The first code whose paper is equivalent wins. Code 0 means none matched, and paperOfCode
    // turns 0 into letter.
    for (const int code : {1, 3, 5, 8, 9})
        if (paperOfCode(code).isEquivalentTo(paper))
            return code;
    return 0;
}

QPageLayout defaultPageLayout()
{
    // Code 3 is tabloid, the same paper as PrintSettings::page starts with.
    return QPageLayout(paperOfCode(3), QPageLayout::Landscape, QMarginsF());
}

QString printerToUse(const QString &stored, const QStringList &installed, const QString &systemDefault)
{
    const QString name = stored.trimmed();
    // The trimmed name must match an entry of the installed list exactly.
    if (!name.isEmpty() && !isNotSet(name) && installed.contains(name))
        return name;
    return systemDefault.isEmpty() ? kPdfPrinterName : systemDefault;
}

} // namespace tambril::printing
