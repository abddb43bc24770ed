// The Save DXF File command and the run behind it: one DXF file with the prologue and every
// panel's sheet, and the panel window file beside it. The file dialog belongs to the window; the
// command takes the name chosen there.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "dxf/sheetRun.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tambril {

// The distance unit of the sheets: the divisor of the station numbers and the word of the title.
struct DistanceUnit {
    double factor = 1;
    QString word = QStringLiteral("FEET");
};
// Tested on the upper-cased text in this order, each word found overriding the earlier result:
// FEET, HUNDRED, THOUSAND, METERS, KILOMETER, MILE.
DistanceUnit distanceUnitOf(const QString &unitText);

// The run values from the work header (into panels: hScale, vScale, the unit factor; into run: the
// titles and unit word)'s first row: titles, unit, hScale and vScale. Throws
// db::DbError when the table has no row.
void readRunValues(db::Database &database, PanelSetup &panels, SheetRun &run);

// The first row of the table BACKWATERLINE (any letter case) when the table has one whose X1 and
// X2 are both set.
struct BackwaterLine {
    double x1 = 0, x2 = 0;
    QString text; // empty when Null
};
std::optional<BackwaterLine> firstBackwaterLine(db::Database &database);

// The backwater line of the database (firstBackwaterLine) into the run's values.
void readBackwaterLine(db::Database &database, SheetRun &run);

// What the run says, once, when profiles leave the grid of some panels: the panels (their numbers
// in the Panel table), the vertical scale of the run and the smallest whole vertical scale at
// which every panel, laid out again, holds its profiles (0: none does); and the structures that
// leave the grid, each with its panel ("the bridge at ... on panel 7"), when any does.
QString overfullPanelsWarning(const QStringList &panels, int vScale, int fittingVScale,
                              const QStringList &structures = {});

// The chosen name with its extension replaced by ".dxf" (the folder's dots left alone).
QString dxfFileName(const QString &chosen);

// Writes the sheets of the current database's panels into path and the panel window file beside
// it. Says what went wrong through ui; on failure no DXF file is left at path. Returns whether the
// file was written.
bool createDxfFile(const SheetJob &job, Ui &ui, const QString &path);

// The run itself: the sheets into path (a file that exists is replaced only once complete) and
// the panel window file into panelWindowsPath. On failure no DXF file is left, the panel window
// file keeps the lines written, and the person is told why.
bool writeDxfFiles(const SheetJob &job, Ui &ui, const QString &path, const QString &panelWindowsPath);

// The command after its save dialog: chosenName is the dialog's answer, "" when cancelled.
void saveDxfFile(const SheetJob &job, Ui &ui, const QString &chosenName);

} // namespace tambril
