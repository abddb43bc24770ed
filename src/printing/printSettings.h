// The print settings the print dialog and its callers share: the plot scale as a plotted length
// equal to a drawing length, the window printed, the origin, black and white, scale to fit and
// the pen width of colour indexes 0 to 10; and the rules of the dialog's boxes that are not layout.
#pragma once

#include "drawing/geometry.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QString>
#include <array>
#include <optional>

namespace tambril::printing {

constexpr double kMillimetresPerFoot = 304.8;
constexpr int kPenCount = 11; // colour indexes 0 to 10

// Every showing of the print dialog starts from these: 0.508 mm for indexes 0 to 6, 0.254 for 7,
// 0.05 for 8, 0.254 for 9 and 10.
std::array<double, kPenCount> defaultPenWidths();

// A plotted length (millimetres) shown as a drawing length (drawing units).
struct PrintScale {
    double plottedMillimetres = kMillimetresPerFoot;
    double drawingUnits = 1;
    // Device pixels per drawing unit on a device of the given resolution.
    double pixelsPerUnit(double pixelsPerMillimetre) const;
};

struct PrintSettings {
    PrintScale printScale;
    drawing::Box printWindow;   // drawing units
    bool windowPrint = false;   // the window, else the drawing's extents
    double printOffsetX = 0;    // the origin, millimetres from the paper's lower left corner
    double printOffsetY = 0;
    bool scaleToFit = false;
    bool black = false;         // everything printed black
    bool rememberScaleToFit = false, rememberBlack = false; // carried over a pick of the window
    std::array<double, kPenCount> penWidths = defaultPenWidths();
    double drawingScale = 0;    // the open sheet's horizontal scale times 12
    QString printerName;        // the current printer
    // Its paper and orientation: 11 x 17 inches landscape, no margins, until changed.
    QPageLayout page{QPageSize(QPageSize::Tabloid), QPageLayout::Landscape, QMarginsF()};
};

// The editor's Print: the canvas's current view at one plotted foot to drawingScale units.
void printDraw(PrintSettings &settings, const drawing::Box &currentView, double drawingScale);
// One panel of Print All: its window widened by 10 drawing units on every side.
void printSelectedPanel(PrintSettings &settings, const drawing::Box &panelWindow, double drawingScale);
// The window printed for a panel: the panel's window widened by 10 drawing units on every side.
drawing::Box panelPrintWindow(const drawing::Box &panelWindow);

// After "Pick <": the window of the two corners picked, printed as a window.
void selectDrawArea(PrintSettings &settings, QPointF first, QPointF second);

// The unit of the dialog's Plotted and Origin boxes.
enum class LengthUnit { Inches, Millimetres };
// Millimetres per unit of the boxes' numbers: 304.8 / 12 for inches, 1 for millimetres.
double millimetresPer(LengthUnit unit);
// The label of the Plotted box.
QString plottedLabel(LengthUnit unit);
// A box's text in the other unit: a number converted, anything else as it was.
QString convertLength(const QString &text, LengthUnit from, LengthUnit to);
// A box's text as a number; nullopt when it is not one.
std::optional<double> numberOf(const QString &text);

// The origin from the Origin boxes (numbers in the unit shown, non-numbers as 0).
void setOrigin(PrintSettings &settings, const QString &originX, const QString &originY, LengthUnit unit);
// The scale from the Plotted and Drawing boxes; false (settings untouched) when Plotted is not a
// number above zero or Drawing is not a number.
bool setScale(PrintSettings &settings, const QString &plotted, const QString &drawing, LengthUnit unit);

// The paper codes of the printer settings: 1 letter, 3 11 x 17 inches (tabloid), 5 legal, 8 A3,
// 9 A4; any other code is letter.
QPageSize paperOfCode(int code);
int codeOfPaper(const QPageSize &paper);
// The page every printing starts with: 11 x 17 inches, landscape, no margins.
QPageLayout defaultPageLayout();

// The printer a print goes to: the stored printer name when it is set (not empty, not the stored
// "no" of a setting never made) and one of the installed printers; otherwise the system's default
// printer, and TAMBRIL's PDF printer when the system has none.
QString printerToUse(const QString &stored, const QStringList &installed, const QString &systemDefault);

} // namespace tambril::printing
