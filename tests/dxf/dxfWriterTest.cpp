// The record writers, line by line: the exact group code strings, the number forms and the guards.
#include "dxf/dxfWriter.h"
#include "dxf/panelWindowFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

using namespace tambril;

namespace {

// The lines a writer appends, CR LF checked and removed.
std::vector<std::string> linesOf(const std::function<void(DxfStream &)> &write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        DxfStream out(buffer);
        write(out);
        EXPECT_EQ(out.flush(), DxfResult::Success);
    }
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    std::vector<std::string> lines;
    for (const QByteArray &l : bytes.split('\n')) {
        if (l.isEmpty())
            continue;
        EXPECT_TRUE(l.endsWith('\r')) << l.toStdString();
        lines.push_back(l.chopped(1).toStdString());
    }
    return lines;
}

using Lines = std::vector<std::string>;

} // namespace

// Each writeEntity call takes the entity record and a horizontal scale (500 or 2000 in these
// cases). The tests compare the exact text lines, because the group codes carry their own padding.
TEST(DxfWriter, GeneralEntityKinds)
{
    // A LINE's colour is printed as a bare number between blanks; no 31 line unless z2 is set.
    EXPECT_EQ(linesOf([](DxfStream &o) {
                  // x2 = 0 comes out as ".0000" and y2 = -3 as "-3.0000": the F5 form drops the
                  // leading zero before the point and keeps four decimals.
                  writeEntity(o, {.kind = EntityKind::Line, .layer = "BRIDGE", .colour = 1, .x = 12.5, .y = 0.25,
                                  .x2 = 0, .y2 = -3},
                              500);
              }),
              (Lines{"  0", "LINE", "  8", "BRIDGE", " 10", "12.5000", " 20", ".2500", " 11", ".0000", " 21",
                     "-3.0000", " 62", " 1 "}));
    // With z2 set, index 12 holds " 31", the place " 62" holds in the record above. So the z line
    // comes straight after the second point and before the colour.
    EXPECT_EQ(linesOf([](DxfStream &o) {
                  writeEntity(o, {.kind = EntityKind::Line, .layer = "L", .colour = 3, .z2 = 2}, 500);
              })[12],
              " 31");

    // An INSERT at hScale carries S(hScale) on 41, 42, 43; rotation only when not 0.
    EXPECT_EQ(linesOf([](DxfStream &o) {
                  // Here colour 0 is written as "0", not padded as the LINE colour is. The scale
                  // 500 fills all three scale pairs in the S form, " 500".
                  writeEntity(o, {.kind = EntityKind::Insert, .layer = "GRIDS", .colour = 0, .blockName = "BORDER",
                                  .x = 0, .y = 100},
                              500);
              }),
              (Lines{"  0", "INSERT", "  8", "GRIDS", "  2", "BORDER", " 10", ".0000", " 20", "100.0000", " 62", "0",
                     " 41", " 500", " 42", " 500", " 43", " 500"}));
    const Lines rock = linesOf([](DxfStream &o) {
        writeEntity(o, {.kind = EntityKind::Insert, .layer = "ROCK", .colour = 1, .rotation = 12.5, .blockName = "ROCK",
                        .x = 1, .y = 2},
                    2000);
    });
    // Index 13 is the value after " 41". At hScale 2000 it reads " 2000", so the scale follows the
    // argument and not a constant.
    EXPECT_EQ(rock[13], " 2000");
    // The rotation pair is written last, after the three scale pairs, and its value 12.5 uses the
    // S form with its leading blank.
    EXPECT_EQ((Lines{rock.end() - 2, rock.end()}), (Lines{" 50", " 12.5"}));
    // Without a block name the pair is left out.
    EXPECT_EQ(linesOf([](DxfStream &o) { writeEntity(o, {.kind = EntityKind::Insert, .layer = "X"}, 500); })[4],
              " 10");

    // TEXT: the caller's height text, rotation when set, the lone "0" colour, oblique when set.
    EXPECT_EQ(linesOf([](DxfStream &o) {
                  // The height string "60" is passed through unchanged, and the text keeps its
                  // leading blank, so neither is trimmed or reformatted.
                  writeEntity(o, {.kind = EntityKind::Text, .layer = "TEXT", .height = "60", .x = -175, .y = 130,
                                  .text = QStringLiteral(" 105")},
                              500);
              }),
              (Lines{"  0", "TEXT", "  8", "TEXT", " 10", "-175.0000", " 20", "130.0000", " 40", "60", "  1", " 105",
                     " 62", "0"}));
    const Lines slanted = linesOf([](DxfStream &o) {
        writeEntity(o, {.kind = EntityKind::Text, .layer = "TEXT", .height = "60", .oblique = 15, .rotation = 90,
                        .text = QStringLiteral("A")},
                    500);
    });
    EXPECT_EQ((Lines{slanted.begin() + 12, slanted.end()}), (Lines{" 50", " 90", " 62", "0", " 51", " 15"}));
}

TEST(DxfWriter, TextFamilyTailsAndZeroGuards)
{
    // writeText keeps an exact 0 as a lone point.
    EXPECT_EQ(linesOf([](DxfStream &o) {
                  // The arguments are the point, the 40 value, the text, the 50 value, the 72
                  // value and the second point. Coordinates use the F4 form, so 0 becomes "." and
                  // -25 becomes "-25.". The 30, 31 and 73 values are fixed.
                  writeText(o, {0, 12.5}, " 60", QStringLiteral("BR 1"), "90", "1", {-25, 0});
              }),
              (Lines{"  0", "TEXT", "  8", "TEXT", " 10", ".", " 20", "12.5", " 30", "0.0", " 40", " 60", "  1", "BR 1",
                     " 50", "90", " 72", "1", " 11", "-25.", " 21", ".", " 31", "0.0", " 73", "  0"}));
    // The centred writer moves zeros to .001 and takes the second point's y from the first.
    EXPECT_EQ(linesOf([](DxfStream &o) {
                  // Both zero coordinates become .001. The 72 value is a padded "    1", and the
                  // 21 value is copied from the first point's y, here 0 and so also .001.
                  writeCentredText(o, {0, 0}, " 100", QStringLiteral("01P"), "0", "0", 0);
              }),
              (Lines{"  0", "TEXT", "  8", "TEXT", " 10", ".001", " 20", ".001", " 30", "0.0", " 40", " 100", "  1",
                     "01P", " 50", "0", " 72", "    1", " 73", "0", " 11", ".001", " 21", ".001", " 31", "0.0"}));
    const Lines left = linesOf([](DxfStream &o) {
        writeLeftText(o, {10, 20}, " 60", QStringLiteral("X"), "90", "2", 30);
    });
    // The left writer writes 72 as "    0", puts its 73 argument "2" on 73, and takes 21 from the
    // first point's y (20), not from its last argument.
    EXPECT_EQ((Lines{left.begin() + 14, left.end()}),
              (Lines{" 50", "90", " 72", "    0", " 73", "2", " 11", "30.", " 21", "20.", " 31", "0.0"}));
    const Lines legend = linesOf([](DxfStream &o) {
        writeLegendText(o, {5275.5, 0}, " 50", QStringLiteral("STREAM BED"), "0", 0);
    });
    // Indices 4 to 7 hold the insertion point. 5275.5 keeps its digits, while the zero y becomes
    // .001.
    EXPECT_EQ((Lines{legend.begin() + 4, legend.begin() + 8}), (Lines{" 10", "5275.5", " 20", ".001"}));
    EXPECT_EQ((Lines{legend.begin() + 14, legend.end()}),
              (Lines{" 50", "    0", " 72", "0", " 73", "    0", " 11", ".001", " 21", ".001", " 31", "0.0"}));
}

TEST(DxfWriter, TextIsWrittenInTheSystemCodePage)
{
    // No flush is called in this block, so the bytes must reach the buffer by the time the stream
    // leaves its scope.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        DxfStream out(buffer);
        writeLegendText(out, {1, 1}, " 50", QString::fromUtf8("CAFÉ – €"), "0", 1);
    }
    // The expected bytes are one byte per character for É, the dash and the euro sign. The test
    // therefore holds only where the system code page maps them to these bytes.
    EXPECT_TRUE(bytes.contains("\r\nCAF\xc9 \x96 \x80\r\n"));

    // A text longer than the stream's buffer arrives whole, between the lines around it.
    const QString longText(100000, QLatin1Char('W'));
    const std::vector<std::string> lines = linesOf([&](DxfStream &o) {
        writeLegendText(o, {1, 1}, " 50", longText, "0", 1);
        writePolyline(o, {{1, 2}}, 1, "STREAM");
    });
    // The legend record's first twelve lines come before the "  1" code. Index 13 must be the
    // whole text, and index 14 the next code, with nothing split or lost.
    ASSERT_GT(lines.size(), 14u);
    EXPECT_EQ(lines[12], "  1");
    EXPECT_EQ(lines[13], longText.toStdString());
    EXPECT_EQ(lines[14], " 50");
    // The polyline written after the long text still ends intact with its layer, so the buffer
    // carried on correctly past the oversized write.
    EXPECT_EQ(lines.back(), "STREAM");
}

TEST(DxfWriter, PolylineRepeatsItsLastVertex)
{
    // Two points give three VERTEX records because the last one is repeated. The header uses its
    // own padded forms: "     1" for 66, "  62", and "  128" for 70.
    EXPECT_EQ(linesOf([](DxfStream &o) { writePolyline(o, {{0, 100}, {6500, 100.25}}, 1, "STREAM"); }),
              (Lines{"  0",    "POLYLINE",  "  8",    "STREAM",    " 66",    "     1", "  62",   "1",
                     "  70",   "  128",     "  0",    "VERTEX",    "  8",    "STREAM", " 10",    ".0000",
                     " 20",    "100.0000",  " 30",    " 0",        "  0",    "VERTEX", "  8",    "STREAM",
                     " 10",    "6500.0000", " 20",    "100.2500",  " 30",    " 0",     "  0",    "VERTEX",
                     "  8",    "STREAM",    " 10",    "6500.0000", " 20",    "100.2500", " 30",  " 0",
                     "  0",    "SEQEND",    "  8",    "STREAM"}));
    // An empty point list still writes the single vertex (0, 0).
    const Lines empty = linesOf([](DxfStream &o) { writePolyline(o, {}, 4, "WSother"); });
    // With no points, one (0, 0) vertex is written and then repeated as the closing copy, which
    // gives two VERTEX records.
    EXPECT_EQ(std::count(empty.begin(), empty.end(), "VERTEX"), 2);
    // Index 7 is the colour value, written bare as "4".
    EXPECT_EQ(empty[7], "4");
    // Index 15 is the first vertex's x, the zero of the empty list in the F5 form.
    EXPECT_EQ(empty[15], ".0000");
}

TEST(DxfWriter, OutlineHasFiveVerticesWithTheOddCodeLines)
{
    const Lines l = linesOf([](DxfStream &o) {
        writeOutline(o, "CULVERT", {DxfPoint{1, 2}, DxfPoint{1, 3}, DxfPoint{4, 3}, DxfPoint{4, 2}}, 252);
    });
    // The outline's 32-line header differs from writePolyline's: a 66 code with no leading blanks,
    // a zero base point, and a fixed run of extended data.
    const Lines head{"  0",    "POLYLINE", "100",  "AcDbEntity", "  8",  "CULVERT", " 62",  " 252",
                     "100",    "AcDb2dPolyline", "66", "  1",   " 10",  "0.0",    " 20",  "0.0",
                     " 30",    "0.0",      "1001", "VDEXTRAPARAM", "1071", "   1",  "1071", "   0",
                     "1071",   "   0",     "1040", "1.0",        "1000", " ",      "1040", "0.0"};
    ASSERT_GE(l.size(), head.size());
    EXPECT_EQ((Lines{l.begin(), l.begin() + long(head.size())}), head);
    // The first vertex starts at index 32. Its 0 code is "0" with no blanks, and it repeats the
    // colour line that plain polyline vertices do not have.
    EXPECT_EQ((Lines{l.begin() + 32, l.begin() + 44}),
              (Lines{"0", "VERTEX", "  8", "CULVERT", " 62", " 252", " 10", "1.0000", " 20", "2.0000", " 30", "0.0"}));
    // Four corners give five vertices, because the outline is closed by the first corner again.
    EXPECT_EQ(std::count(l.begin(), l.end(), "VERTEX"), 5);
    // The fifth vertex is the first corner again, then the end of the sequence.
    EXPECT_EQ((Lines{l.end() - 10, l.end()}),
              (Lines{" 10", "1.0000", " 20", "2.0000", " 30", "0.0", "  0", "SEQEND", "  8", "CULVERT"}));
}

TEST(DxfWriter, ClassesAndEnd)
{
    const Lines l = linesOf([](DxfStream &o) {
        beginEntities(o);
        endEntities(o);
    });
    // beginEntities first writes an ENDSEC, which closes a section the caller has already opened.
    // It then writes the CLASSES section and opens ENTITIES, and endEntities closes that and
    // writes EOF.
    const Lines expected{
        "  0", "ENDSEC", "  0", "SECTION", "  2", "CLASSES",
        "  0", "CLASS", "  1", "LWPOLYLINE", "  2", "AcDbPolyline", "  3", "\"AutoCAD\"", " 90", "    32768", "280",
        "     0", "281", "     1",
        "  0", "CLASS", "  1", "DICTIONARYVAR", "  2", "AcDbDictionaryVar", "  3", "\"AutoCAD\"", " 90", "    32768",
        "280", "     0", "281", "     0",
        "  0", "CLASS", "  1", "HATCH", "  2", "AcDbHatch", "  3", "\"ACAD_SEDONA\"", " 90", "    32768", "280",
        "     0", "281", "     1",
        "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"};
    EXPECT_EQ(l, expected);
}

TEST(DxfWriter, FailedDeviceIsReported)
{
    QByteArray bytes;
    // The buffer is never opened, so the stream must refuse the very first record and return
    // DeviceNotWritable from that call.
    QBuffer closed(&bytes);
    DxfStream notOpen(closed);
    EXPECT_EQ(writePolyline(notOpen, {{1, 1}}, 1, "STREAM"), DxfResult::DeviceNotWritable);

    // A full disk: writes stop being accepted part way.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "/dev/full is not available";
    QFile full(QStringLiteral("/dev/full"));
    // On Linux, /dev/full opens but fails every write for lack of space. Unbuffered makes QFile
    // pass each failure on at once instead of holding the data.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    DxfStream out(full);
    // The results of these 5000 calls are ignored. endEntities must still report WriteFailed with
    // an error text, so the stream keeps the failure from whichever write failed.
    for (int i = 0; i < 5000; ++i)
        writePolyline(out, {{double(i), 1}, {double(i + 1), 2}}, 1, "STREAM");
    EXPECT_EQ(endEntities(out), DxfResult::WriteFailed);
    EXPECT_FALSE(out.errorString().isEmpty());
}

TEST(DxfWriter, SegmentDirections)
{
    const double pi = 3.14159265;
    // Angles run counter-clockwise from the positive x axis. Two equal points give 90, and
    // down-right gives -45 while straight down gives 270, so the range is not a single 0 to 360
    // turn.
    const struct {
        double x1, y1, x2, y2, degrees;
    } cases[] = {
        {0, 0, 1, 0, 0},    {0, 0, 1, 1, 45},   {0, 0, 0, 1, 90},   {0, 0, 0, -1, 270},
        {0, 0, -1, 0, 180}, {0, 0, -1, -1, 225}, {0, 0, 0, 0, 90},
        // Down to the right comes out below zero, the direction of -45 degrees.
        {0, 0, 1, -1, -45},
    };
    for (const auto &c : cases) {
        const double r = radiansFrom2pts(c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(radiansToDegrees(r), c.degrees, 1e-6) << c.x2 << "," << c.y2;
    }
    // pi here is about 3.6e-9 short of the true value. A quarter of that gap is about 9e-10, which
    // still fits within the 1e-9 tolerance.
    EXPECT_NEAR(radiansFrom2pts(0, 0, 1, 1), 45 * pi / 180, 1e-9);
    QString pending;
    // A NaN coordinate gives 0, and the message is written into the optional pending string
    // instead.
    EXPECT_EQ(radiansFrom2pts(std::nan(""), 0, 1, 1, &pending), 0);
    EXPECT_EQ(pending, QStringLiteral("Error: convert radium (radiansFrom2pts)"));
}

TEST(PanelWindowFile, PathAndLine)
{
    const struct {
        const char *dxf, *pnl;
    } names[] = {
        {"/tmp/a.b/reach1.dxf", "/tmp/a.b/reach1.pnl"},
        {"/tmp/a.b/sheets", "/tmp/a.b/sheets.pnl"}, // no extension: added, in the DXF's own folder
        {"ab", "ab.pnl"},
        {"out/sheets.DXF", "out/sheets.pnl"},
        {"out/sheets.drawing", "out/sheets.pnl"},
    };
    for (const auto &n : names)
        EXPECT_EQ(panelWindowPath(QString::fromLatin1(n.dxf)), QString::fromLatin1(n.pnl)) << n.dxf;
    // The panel index and the two corners are joined by commas in their shortest form, so 0.1f
    // prints as 0.1, and the line ends in CR LF.
    EXPECT_EQ(panelWindowLine(3, {39500, 1200}, {47500, 6200}), QByteArray("3,39500,1200,47500,6200\r\n"));
    EXPECT_EQ(panelWindowLine(1, {-500, -400.25}, {1040000, 0.1f}), QByteArray("1,-500,-400.25,1040000,0.1\r\n"));
}
