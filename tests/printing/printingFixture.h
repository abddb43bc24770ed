// What the printing tests share: a GUI application (texts and PDF pages need Qt's font engines)
// and a small sheet drawing of three panels with its panel window file.
#pragma once

#include "drawing/document.h"

#include <QString>
#include <memory>

namespace tambril::test {

// Drawing units per plotted inch of the fixture ($ELEVATION 500: a drawing scale of 6000).
constexpr double kUnitsPerInch = 500;

// Panels 1 to 3 side by side, each 8000 x 5500 units (16 x 11 inches), 10000 units apart.
// Panel 1: a red line (colour 1) at x 1000 and a grey one (colour 8) at x 3000, both from y 500
// to 5000; the texts "PANEL ONE OUTLINE" (a TrueType style) and "ROMAN STROKES" (a stroke font).
// Panel 3: a line of colour 7 at x 22000 and the text "PANEL THREE".
QByteArray fixtureDxf();
std::unique_ptr<drawing::Document> fixtureDocument();
// Writes the drawing as folder/panels.dxf and its panel window file panels.pnl; the DXF's path.
QString writeFixture(const QString &folder);

} // namespace tambril::test
