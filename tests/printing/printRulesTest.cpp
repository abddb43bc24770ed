// The rules of printing that are not layout: where the printed area lands on the paper, the print
// dialog's boxes, the pen table, the panel window file, the panels chosen for Print All.
#include "printing/pagePrint.h"
#include "printing/panelPrinting.h"
#include "printing/pdfPrinter.h"
#include "printing/penTable.h"
#include "printing/printSettings.h"
#include "printingFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::printing;
using namespace tambril::test;

TEST(PrintRules, PrintedAreaLandsOnThePaper)
{
    std::unique_ptr<drawing::Document> doc = fixtureDocument();
    // 17 x 11 inches at 10 pixels a millimetre, the device's origin at the paper's corner.
    const Paper paper{QRectF(0, 0, 431.8 * 10, 279.4 * 10), 10};
    const struct {
        const char *what;
        drawing::Box window;
        double drawingScale, offsetX, offsetY;
        bool fit;
        QPointF lowerLeftMm; // where the window's lower left corner lands, mm from the paper's lower left
        double mmPerUnit;
    } cases[] = {
        {"true scale", drawing::Box(0, 0, 8000, 5500), 6000, 0, 0, false, {0, 0}, 25.4 / 500},
        {"origin in mm", drawing::Box(0, 0, 8000, 5500), 6000, 25.4, 12.7, false, {25.4, 12.7}, 25.4 / 500},
        {"another scale", drawing::Box(-100, 50, 900, 550), 1200, 0, 0, false, {0, 0}, 25.4 / 100},
        // 1000 x 500 units fitted to 431.8 x 279.4 mm less 2 % of the shorter side each way.
        {"fitted", drawing::Box(0, 0, 1000, 500), 6000, 50, 50, true,
         {(431.8 - (431.8 - 2 * 5.588)) / 2, (279.4 - (431.8 - 2 * 5.588) / 2) / 2}, (431.8 - 2 * 5.588) / 1000},
    };
    for (const auto &c : cases) {
        PrintSettings s;
        printSelectedPanel(s, c.window.expanded(-10), c.drawingScale); // widened back by 10 units
        s.printOffsetX = c.offsetX;
        s.printOffsetY = c.offsetY;
        s.scaleToFit = c.fit;
        const drawing::View v = pageView(*doc, s, paper);
        const QPointF ll = v.toDevicePoint(QPointF(c.window.x0, c.window.y0));
        EXPECT_NEAR(ll.x() / 10, c.lowerLeftMm.x(), 1e-6) << c.what;
        EXPECT_NEAR(279.4 - ll.y() / 10, c.lowerLeftMm.y(), 1e-6) << c.what;
        EXPECT_NEAR(v.pixelsPerUnit() / 10, c.mmPerUnit, 1e-9) << c.what;
    }
    // Extents when not printing a window.
    PrintSettings s;
    s.windowPrint = false;
    EXPECT_EQ(printedArea(*doc, s).rect(), doc->extents().rect());
}

TEST(PrintRules, DialogBoxes)
{
    // Inches and millimetres: numbers converted, anything else kept; there and back is the same.
    const struct {
        const char *text;
        LengthUnit from, to;
        const char *result;
    } lengths[] = {{"12", LengthUnit::Inches, LengthUnit::Millimetres, "304.8"},
                   {"304.8", LengthUnit::Millimetres, LengthUnit::Inches, "12"},
                   {"1.5", LengthUnit::Inches, LengthUnit::Millimetres, "38.1"},
                   {"abc", LengthUnit::Inches, LengthUnit::Millimetres, "abc"},
                   {"", LengthUnit::Millimetres, LengthUnit::Inches, ""}};
    for (const auto &l : lengths)
        EXPECT_EQ(convertLength(QString::fromLatin1(l.text), l.from, l.to), QString::fromLatin1(l.result)) << l.text;
    EXPECT_EQ(plottedLabel(LengthUnit::Inches), "Plotted Inches ");
    EXPECT_EQ(plottedLabel(LengthUnit::Millimetres), "Plotted MM");

    // The scale: Plotted 12 inches = Drawing d shows d units on one plotted foot; in millimetres
    // Drawing keeps its number, so the scale changes by 304.8 / 12.
    const struct {
        const char *plotted, *drawing;
        LengthUnit unit;
        bool taken;
        double units; // drawing units per 304.8 mm
    } scales[] = {{"12", "6000", LengthUnit::Inches, true, 6000},
                  {"1", "500", LengthUnit::Inches, true, 6000},
                  {"304.8", "6000", LengthUnit::Millimetres, true, 6000},
                  {"12", "6000", LengthUnit::Millimetres, true, 6000 * 304.8 / 12},
                  {"0", "6000", LengthUnit::Inches, false, 0},
                  {"", "6000", LengthUnit::Inches, false, 0},
                  {"12", "x", LengthUnit::Inches, false, 0}};
    for (const auto &c : scales) {
        PrintSettings s;
        s.printScale.drawingUnits = -1;
        EXPECT_EQ(setScale(s, QString::fromLatin1(c.plotted), QString::fromLatin1(c.drawing), c.unit), c.taken) << c.plotted;
        if (c.taken) {
            EXPECT_DOUBLE_EQ(s.printScale.drawingUnits, c.units) << c.plotted;
            EXPECT_DOUBLE_EQ(s.printScale.plottedMillimetres, 304.8);
        } else {
            EXPECT_EQ(s.printScale.drawingUnits, -1) << "untouched";
        }
    }
    // The origin in millimetres; a box that is no number is 0.
    PrintSettings s;
    setOrigin(s, QStringLiteral("1"), QStringLiteral("no"), LengthUnit::Inches);
    EXPECT_DOUBLE_EQ(s.printOffsetX, 25.4);
    EXPECT_DOUBLE_EQ(s.printOffsetY, 0);
    setOrigin(s, QStringLiteral("3"), QStringLiteral("4"), LengthUnit::Millimetres);
    EXPECT_DOUBLE_EQ(s.printOffsetY, 4);

    // Paper codes; 11 x 17 inches is 3.
    EXPECT_EQ(codeOfPaper(paperOfCode(3)), 3);
    EXPECT_EQ(paperOfCode(3).size(QPageSize::Inch), QSizeF(11, 17));
    EXPECT_EQ(defaultPageLayout().fullRect(QPageLayout::Inch).size(), QSizeF(17, 11));
    EXPECT_EQ(codeOfPaper(paperOfCode(99)), 1);
}

TEST(PrintRules, PenTable)
{
    const QStringList rows = penTableRows(defaultPenWidths());
    ASSERT_EQ(rows.size(), 256);
    EXPECT_EQ(penTableHeading(), "Color     Pen No.   Pen Width");
    EXPECT_EQ(rows[0], "         0         7     0.508");
    EXPECT_EQ(rows[7], "         7         7     0.254");
    EXPECT_EQ(rows[8], "         8         7      0.05");
    EXPECT_EQ(rows[10], "        10         7     0.254");
    EXPECT_EQ(rows[11], "        11        11         0");
    EXPECT_EQ(rows[255], "       255       255         0");
    QStringList changed = rows;
    changed[8] = penRowText({8, QStringLiteral(" 3 "), QStringLiteral(" 0.7 ")});
    EXPECT_EQ(changed[8], "         8         3       0.7");
    const auto widths = penWidthsOf(changed);
    ASSERT_TRUE(widths);
    EXPECT_DOUBLE_EQ((*widths)[8], 0.7);
    EXPECT_DOUBLE_EQ((*widths)[0], 0.508);
    for (const char *bad : {"         8         3       abc", "         8         3      -0.1", "         8         3"}) {
        changed[8] = QString::fromLatin1(bad);
        EXPECT_FALSE(penWidthsOf(changed)) << bad;
    }
}

TEST(PrintRules, PanelWindowFileAndChosenPanels)
{
    const struct {
        const char *drawing, *panels;
    } names[] = {{"a.b.dxf", "a.b.pnl"}, {"/x/sheets.DXF", "/x/sheets.pnl"}, {"abc", "pnl"}, {"ab", "pnl"}, {"sheet", "shpnl"}};
    for (const auto &n : names)
        EXPECT_EQ(panelWindowFileOf(QString::fromLatin1(n.drawing)), QString::fromLatin1(n.panels));

    QTemporaryDir dir;
    const QString dxf = writeFixture(dir.path());
    const PanelWindowsRead read = printPanelAll(dxf);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.windows.size(), 3u);
    EXPECT_EQ(read.windows[2].number, 3);
    EXPECT_EQ(read.windows[2].window.rect(), QRectF(20000, 0, 8000, 5500));
    EXPECT_EQ(panelNumbers(read.windows), (QStringList{"1", "2", "3"}));
    const std::vector<PanelWindow> chosen = chosenPanels(read.windows, {3, 9, 1});
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].number, 3);
    EXPECT_EQ(chosen[1].number, 1);

    // No file: no panels and no error. A damaged record: the records before it, and its line.
    EXPECT_TRUE(printPanelAll(dir.filePath(QStringLiteral("none.dxf"))).ok);
    EXPECT_TRUE(printPanelAll(dir.filePath(QStringLiteral("none.dxf"))).windows.empty());
    QFile bad(dir.filePath(QStringLiteral("bad.pnl")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("1,0,0,10,10\r\n2,0,x,10,10\r\n3,0,0,1,1\r\n");
    bad.close();
    const PanelWindowsRead damaged = printPanelAll(dir.filePath(QStringLiteral("bad.dxf")));
    EXPECT_FALSE(damaged.ok);
    EXPECT_EQ(damaged.windows.size(), 1u);
    EXPECT_TRUE(damaged.error.contains(QLatin1String("line 2"))) << damaged.error.toStdString();

    // The drawing scale is the header's $ELEVATION times 12.
    EXPECT_EQ(drawingScaleOf(*fixtureDocument()), 6000);
}

// The printer a print goes to: the stored name only when it is set and installed; the stored "no"
// of a setting never made is no printer's name.
TEST(PrintRules, PrinterToUse)
{
    const QStringList installed = {kPdfPrinterName, QStringLiteral("Plotter"), QStringLiteral("Office")};
    const struct {
        const char *stored;
        const char *systemDefault;
        QString used;
    } cases[] = {
        {"Plotter", "Office", QStringLiteral("Plotter")},
        {"no", "Office", QStringLiteral("Office")},
        {"NO ", "Office", QStringLiteral("Office")},
        {"", "Office", QStringLiteral("Office")},
        {"Gone Printer", "Office", QStringLiteral("Office")},
        {"no", "", kPdfPrinterName},
        {"TAMBRIL PDF", "Office", kPdfPrinterName},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(printerToUse(QLatin1String(c.stored), installed, QLatin1String(c.systemDefault)), c.used);
    }
}
