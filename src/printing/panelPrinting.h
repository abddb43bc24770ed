// Panel printing: the panel window file of a drawing read back, the panels chosen for Print All
// in the order chosen, and every chosen panel as one page of one PDF.
#pragma once

#include "drawing/document.h"
#include "printing/pdfPrinter.h"
#include "printing/printSettings.h"

#include <QString>
#include <vector>

namespace tambril::printing {

struct PanelWindow {
    qint16 number = 0;
    drawing::Box window; // drawing units
};

// The panel window file of a drawing: "pnl" in place of the last three characters of its path
// (a.b.dxf -> a.b.pnl; a path of three characters or fewer gives "pnl").
QString panelWindowFileOf(const QString &drawingPath);

// What reading the panel window file gave: its records in file order. ok is false when a record
// could not be read (error names the line); the records before it are kept. A missing file is
// no records and no error.
struct PanelWindowsRead {
    std::vector<PanelWindow> windows;
    bool ok = true;
    QString error;
};
// The records of a panel window file.
PanelWindowsRead readPanelWindowFile(const QString &path);
// printPanelAll: the panel window file of the drawing at drawingPath.
PanelWindowsRead printPanelAll(const QString &drawingPath);

// The numbers of a panel window list, in order (what the panel chooser offers).
QStringList panelNumbers(const std::vector<PanelWindow> &windows);

// For each chosen number in order, the first window with that number; a number without one is
// skipped.
std::vector<PanelWindow> chosenPanels(const std::vector<PanelWindow> &windows, const std::vector<int> &chosen);

// The drawing's horizontal scale times 12 ($ELEVATION of its header), rounded; 0 without one.
double drawingScaleOf(const drawing::Document &doc);

// A panel whose drawing did not fit the paper at the plotted scale, printed fitted to the page:
// its number and the share of the plotted scale it was printed at.
struct FittedPanel {
    qint16 number = 0;
    double scale = 1;
};

// Every window as one page of one PDF at path, through the PDF printer with every escape sent:
// each page as the print dialog prints a panel of Print All (its window widened by 10 units,
// one plotted foot to drawingScale units) on an 11 x 17 inch landscape page with the settings'
// pens and origin. A panel whose drawing would run off the paper at that scale (the widening
// is 10 drawing units whatever the scale, so at small scales it outgrows the page) is printed
// fitted to the page instead, and listed in *fitted. False with the reason when the PDF could
// not be written; nothing is left at path then.
bool printPanelsToPdf(drawing::Document &doc, const std::vector<PanelWindow> &panels, double drawingScale,
                      const PrintSettings &settings, PdfPrinter &printer, const QString &path, QString *error = nullptr,
                      std::vector<FittedPanel> *fitted = nullptr);

} // namespace tambril::printing
