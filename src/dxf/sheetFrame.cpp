/*
 * Writes one sheet's frame and its legend into the sheet's DXF stream. drawSheetFrame inserts the
 * BORDER block at the grid's lower-left corner. It then adds, in a fixed order, the elevation
 * numbers, the station numbers, both axis titles, the rotated title strip and the sheet number.
 * drawLegend draws a boxed key measured in from the grid's right edge. Positions go through
 * Sheet::point, so offsets are given in station and elevation units and the sheet's place in the
 * drawing is applied there.
 */
#include "dxf/sheetFrame.h"

#include "base/numbers.h"

namespace tambril {

namespace {

DxfPoint moved(DxfPoint p, double dx, double dy)
{
    return {p.x + dx, p.y + dy};
}

// Ten numbers go up the left edge, and eight go up the right edge starting from the third. The
// step is the header's vScale when panelV is 0 or equal to it, and panelV otherwise: with y0 =
// 100, vScale 10 and panelV 20 the numbers read 100, 120, ..., 280.
void elevationNumbers(const Sheet &sheet)
{
    const SheetPanel &p = sheet.panel;
    const double h = 0.12 * sheet.hScale;
    const QByteArray height = formT(h, Precision::Double);
    const float step = (p.panelV == 0 || p.panelV == sheet.vScale) ? float(sheet.vScale) : float(p.panelV);
    for (int i = 0; i <= 9; ++i) {
        const float e = float(p.y0) + float(i) * step;
        const QString text = QString::fromLatin1(formS(e, Precision::Single));
        const double below = e - 0.105 * p.panelV;
        const DxfPoint left = moved(sheet.point(p.x0 + 5, below), -0.35 * sheet.hScale, h / 2);
        writeEntity(sheet.out, {.kind = EntityKind::Text, .layer = "TEXT", .height = height, .x = left.x, .y = left.y,
                                .text = text},
                    sheet.hScale);
        if (i < 2)
            continue; // the legend corner is right of the two lowest numbers
        const DxfPoint right = moved(sheet.point(p.x1 + 5, below), 0.1 * sheet.hScale, h / 2);
        writeEntity(sheet.out, {.kind = EntityKind::Text, .layer = "TEXT", .height = height, .x = right.x,
                                .y = right.y, .text = text},
                    sheet.hScale);
    }
}

// Fourteen numbers are drawn, one every hScale stations from x0 to x0 + 13 x hScale. The two x
// values passed to writeCentredText lie half the text's character count on either side of s, each
// pulled 6 stations inward: for "1500", a is at s + 4 and b is at s - 4.
void stationNumbers(const Sheet &sheet, double unitFactor)
{
    const SheetPanel &p = sheet.panel;
    const QByteArray height = formT(0.12 * sheet.hScale, Precision::Double);
    const double down = 0.2 * sheet.hScale;
    for (int i = 0; i <= 13; ++i) {
        const float s = float(p.x0) + float(i) * sheet.hScale;
        const QByteArray t = stationText(s, unitFactor);
        const double n = t.size();
        const DxfPoint a = moved(sheet.point(s - n / 2 + 6, p.y0), 0, -down);
        const DxfPoint b = moved(sheet.point(s + n / 2 - 6, p.y0), 0, -down);
        writeCentredText(sheet.out, b, height, QString::fromLatin1(t), "0", "0", a.x);
    }
}

// NAVD 88 is named for any nonzero verticalDatum and NGVD 29 for zero. The elevation title runs
// rotated from the grid bottom to 4.5 x panelV up. The distance title spans x0 to x0 + 6.5 x
// hScale, 0.55 x panelV under the grid.
void axisTitles(const Sheet &sheet, const SheetRun &run, const PanelSetup &setup)
{
    const SheetPanel &p = sheet.panel;
    const QByteArray height = formS(0.12 * sheet.hScale, Precision::Double);
    const QString datum = setup.verticalDatum != 0 ? QStringLiteral("ELEVATION IN FEET (NAVD 88)")
                                                   : QStringLiteral("ELEVATION IN FEET (NGVD 29)");
    const double x = p.x0 - 0.56 * sheet.hScale;
    const DxfPoint a = sheet.point(x, p.y0);
    const DxfPoint b = sheet.point(x, p.y0 + 4.5 * p.panelV);
    writeCentredText(sheet.out, b, height, datum, "90", "0", a.x);

    const double y = p.y0 - 0.55 * p.panelV;
    const DxfPoint c = sheet.point(p.x0, y);
    const DxfPoint d = sheet.point(p.x0 + 6.5 * sheet.hScale, y);
    writeCentredText(sheet.out, c, height, run.distanceTitle, "0", "0", d.x);
}

// Each line stands rotated at x0 + a x hScale, spanning y0 + b x panelV to y0 + m x panelV. Only
// the stream name takes the x of its first point from pointUnscaled, which drops the panel's
// horizontal factor.
void titleStrip(const Sheet &sheet, const SheetRun &run)
{
    const SheetPanel &p = sheet.panel;
    const struct {
        QString text;
        double height, a, b, m;
        bool unscaledA;
    } titles[] = {
        {QStringLiteral("NORVALINE"), 0.16, 13.75, 0, 1.525, false},
        {run.communityName + QStringLiteral(", ") + run.stateName, 0.2, 14.1, 0, 1.525, false},
        {run.countyName, 0.14, 14.35, 0, 1.525, false},
        {QStringLiteral("FLOOD PROFILES"), 0.2, 13.84, 3.4, 6.325, false},
        {run.streamName, 0.16, 14.3, 3.4, 6.325, true},
    };
    for (const auto &t : titles) {
        const double x = p.x0 + t.a * sheet.hScale;
        const DxfPoint a = t.unscaledA ? sheet.pointUnscaled(x, p.y0 + t.b * p.panelV) : sheet.point(x, p.y0 + t.b * p.panelV);
        const DxfPoint b = sheet.point(x, p.y0 + t.m * p.panelV);
        writeCentredText(sheet.out, b, formS(t.height * sheet.hScale, Precision::Double), t.text, "90", "0", a.x);
    }
}

void sheetNumber(const Sheet &sheet, const PanelSetup &setup)
{
    const SheetPanel &p = sheet.panel;
    const double y = p.y0 - 0.65 * p.panelV;
    const DxfPoint a = sheet.point(p.x0 + 14 * sheet.hScale, y);
    const DxfPoint b = sheet.point(p.x0 + 15 * sheet.hScale, y);
    writeCentredText(sheet.out, b, formS(0.2 * sheet.hScale, Precision::Double),
                     sheetNumberText(p.k, setup.startPanelNo), "0", "0", a.x);
}

} // namespace

QByteArray stationText(float station, double unitFactor)
{
    // This divides the number singleText prints for the rounded float, re-read as a double, rather
    // than the float's own binary value.
    const float rounded = float(roundTo(station, 2));
    const double value = singleText(rounded).toDouble() / unitFactor;
    return unitFactor == 5280 ? formFixed2(value) : formT(value, Precision::Double);
}

QString sheetNumberText(int k, int startPanelNo)
{
    // Any n up to 9, zero and negatives included, gets the leading "0".
    const int n = k + startPanelNo;
    return (n <= 9 ? QStringLiteral("0") : QString()) + QString::number(n) + QLatin1Char('P');
}

DxfResult drawSheetFrame(const Sheet &sheet, const SheetRun &run, const PanelSetup &setup)
{
    const SheetPanel &p = sheet.panel;
    const DxfPoint corner = sheet.point(p.x0, p.y0);
    writeEntity(sheet.out, {.kind = EntityKind::Insert, .layer = "GRIDS", .colour = 0, .blockName = "BORDER",
                            .x = corner.x, .y = corner.y},
                sheet.hScale);
    elevationNumbers(sheet);
    stationNumbers(sheet, setup.unitFactor);
    axisTitles(sheet, run, setup);
    titleStrip(sheet, run);
    sheetNumber(sheet, setup);
    return sheet.out.result();
}

const std::array<LegendFlood, 4> &legendFloods()
{
    // Rows stand 0.25 apart from 1.6 down to 0.85, above the stream-bed row at 0.65 and the
    // cross-section row at 0.25 that drawLegend adds.
    static const std::array<LegendFlood, 4> floods = {{
        {1.6, "WS500", 3, "0.2% ANNUAL CHANCE FLOOD", "500-YEAR FLOOD"},
        {1.35, "WS100", 1, "1% ANNUAL CHANCE FLOOD", "100-YEAR FLOOD"},
        {1.1, "WS50", 5, "2% ANNUAL CHANCE FLOOD", "50-YEAR FLOOD"},
        {0.85, "WS10", 6, "10% ANNUAL CHANCE FLOOD", "10-YEAR FLOOD"},
    }};
    return floods;
}

QString legendTextOfLayer(const QString &layer, int legendOption)
{
    // Exact, case-sensitive match on the layer name.
    for (const LegendFlood &f : legendFloods())
        if (layer == QLatin1String(f.layer))
            return f.text(legendOption);
    return QString();
}

DxfResult drawLegend(const Sheet &sheet, const PanelSetup &setup)
{
    const SheetPanel &p = sheet.panel;
    // (q along from the right edge, q up) in sheet inches of a panel at the header scales.
    auto at = [&](double along, double up) { return sheet.point(p.x1 - along * p.panelH, p.y0 + up * p.panelV); };
    auto text = [&](double along, double up, const QByteArray &height, const QString &t, const char *align = "0",
                    double secondAlong = 0.2) {
        writeLegendText(sheet.out, at(along, up), height, t, align, at(secondAlong, up).x);
    };

    // The closed box repeats its first corner, is inset 0.05 from the grid's right and bottom
    // edges, and measures 2.9 by 1.9.
    writePolyline(sheet.out, {at(2.95, 1.95), at(2.95, 0.05), at(0.05, 0.05), at(0.05, 1.95), at(2.95, 1.95)}, 0,
                  "LEGEND_BOX");
    text(2.95, 1.75, formS(0.12 * p.panelH, Precision::Double), QStringLiteral("LEGEND"), "1", 1.45);

    const QByteArray height = formS(0.1 * p.panelH, Precision::Double);
    for (const LegendFlood &f : legendFloods()) {
        writePolyline(sheet.out, {at(2.7, f.q), at(1.6, f.q)}, f.colour, f.layer);
        text(1.58, f.q - 0.05, height, f.text(setup.legendOption));
    }

    writePolyline(sheet.out, {at(2.7, 0.65), at(1.6, 0.65)}, 1, "STREAM");
    text(1.58, 0.55, height, QStringLiteral("STREAM BED"));
    // The rock symbol sits at 0.649, just under the stream line at 0.65.
    const DxfPoint rock = at(2.45, 0.649);
    writeEntity(sheet.out, {.kind = EntityKind::Insert, .layer = "ROCK", .colour = 1, .blockName = "ROCK",
                            .x = rock.x, .y = rock.y},
                sheet.hScale);

    text(1.58, 0.25, height, QStringLiteral("CROSS SECTION LOCATION"));
    std::vector<DxfPoint> mark = sectionMarkPoints(at(2.15, 0.25), 0, sheet.hScale);
    // Drops the two leader points, which would run to x = 0 because leaderX is 0 here.
    mark.resize(8);
    writePolyline(sheet.out, mark, 0, "LEGEND_XSEC");
    return sheet.out.result();
}

} // namespace tambril
