// The fixed furniture of every sheet: the grid insert, the axis numbers and titles, the title
// strip, the sheet number (drawSheetFrame, the first records of a panel) and the legend in the
// corner the grid leaves empty (drawLegend, the last).
#pragma once

#include "dxf/sheetMapping.h"
#include "dxf/sheetRun.h"
#include "profile/panelSetup.h"

#include <array>

namespace tambril {

DxfResult drawSheetFrame(const Sheet &sheet, const SheetRun &run, const PanelSetup &setup);
DxfResult drawLegend(const Sheet &sheet, const PanelSetup &setup);

// The legend's four flood lines, top to bottom: the line's height in the legend (sheet inches),
// its layer and colour, and its text with the new legend (legendOption 0) and the old one.
struct LegendFlood {
    double q;
    const char *layer;
    int colour;
    const char *newText, *oldText;
    QString text(int legendOption) const { return QString::fromLatin1(legendOption != 0 ? oldText : newText); }
};
const std::array<LegendFlood, 4> &legendFloods();
// The legend's text for the line of a layer ("WS100": "1% ANNUAL CHANCE FLOOD"); "" for a layer
// the legend has no line for.
QString legendTextOfLayer(const QString &layer, int legendOption);

// The station number under a grid line: the station rounded to two decimals, divided by the unit
// factor, in trimmed S form; in miles (5280) with two decimals ("0.09").
QByteArray stationText(float station, double unitFactor);
// The sheet number: the panel's position plus the first panel number, "P" after it, a "0" in
// front up to 9 ("01P", "10P").
QString sheetNumberText(int k, int startPanelNo);

} // namespace tambril
