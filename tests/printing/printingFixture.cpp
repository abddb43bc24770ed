/*
 * Builds a three-panel sheet drawing as DXF text from small helpers that each emit one LINE, TEXT
 * or STYLE record. It either parses that text into a document or writes it, with a matching panel
 * window file, into a folder. The helpers only concatenate group-code and value lines, so each
 * record's fields follow the DXF group code order shown.
 */
#include "printingFixture.h"

#include "drawing/dxfReader.h"
#include "support/application.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace tambril::test {

namespace {

// Held at namespace scope so the application is built during static initialisation, before any
// test body runs.
const auto &application = testApplication<QGuiApplication>("test_printing");

// A vertical line on layer 0 from (x, y0) to (x, y1): group 62 is the colour, 10/20 the start and
// 11/21 the end, so line(1, 1000, 500, 5000) is panel 1's red line.
QByteArray line(int colour, double x, double y0, double y1)
{
    return "0\nLINE\n8\n0\n62\n" + QByteArray::number(colour) + "\n10\n" + QByteArray::number(x) + "\n20\n" +
           QByteArray::number(y0) + "\n11\n" + QByteArray::number(x) + "\n21\n" + QByteArray::number(y1) + "\n";
}

QByteArray text(const char *style, double x, double y, const char *value)
{
    // Colour 7, style from group 7, height 100 (group 40), the string in group 1.
    return "0\nTEXT\n8\n0\n62\n7\n7\n" + QByteArray(style) + "\n10\n" + QByteArray::number(x) + "\n20\n" +
           QByteArray::number(y) + "\n40\n100\n1\n" + QByteArray(value) + "\n";
}

QByteArray style(const char *name, const char *font)
{
    return "0\nSTYLE\n2\n" + QByteArray(name) + "\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n0.2\n3\n" + QByteArray(font) + "\n4\n\n";
}

} // namespace

QByteArray fixtureDxf()
{
    // $ELEVATION 500 gives the drawing scale 6000 (times 12). The TABLE count 2 matches the two
    // STYLE records. The line at x 12000 falls in panel 2's window and those at 1000, 3000 and
    // 22000 in panels 1 and 3.
    return "0\nSECTION\n2\nHEADER\n9\n$ELEVATION\n40\n500\n0\nENDSEC\n"
           "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n70\n2\n" +
           style("STANDARD", "arial.ttf") + style("ROMANT", "romant.shx") +
           "0\nENDTAB\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n" +
           line(1, 1000, 500, 5000) + line(8, 3000, 500, 5000) + text("STANDARD", 1500, 3000, "PANEL ONE OUTLINE") +
           text("ROMANT", 1500, 2000, "ROMAN STROKES") + line(3, 12000, 500, 5000) + line(7, 22000, 500, 5000) +
           text("STANDARD", 23000, 3000, "PANEL THREE") + "0\nENDSEC\n0\nEOF\n";
}

std::unique_ptr<drawing::Document> fixtureDocument()
{
    // A failed read shows as a test failure carrying the reader's error text; the pointer is still
    // moved out and returned.
    drawing::DrawingReadResult r = drawing::readDrawing(fixtureDxf());
    EXPECT_TRUE(r.document) << r.error.toStdString();
    return std::move(r.document);
}

QString writeFixture(const QString &folder)
{
    const QString dxf = QDir(folder).filePath(QStringLiteral("panels.dxf"));
    QFile f(dxf);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fixtureDxf());
    QFile pnl(QDir(folder).filePath(QStringLiteral("panels.pnl")));
    EXPECT_TRUE(pnl.open(QIODevice::WriteOnly));
    // One "number,x0,y0,x1,y1" record per CRLF-ended line, giving panels 1 to 3 the windows 0,
    // 10000 and 20000 wide 8000 and high 5500.
    pnl.write("1,0,0,8000,5500\r\n2,10000,0,18000,5500\r\n3,20000,0,28000,5500\r\n");
    return dxf;
}

} // namespace tambril::test
