// The prologue, byte for byte: a reviewed copy for hScale 500, the two values that follow the
// scale, the layer table and the composition of block BORDER.
#include "dxf/dxfWriter.h"
#include "dxf/sheetTemplate.h"
#include "support/testSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tambril;

namespace {

// Writes the sheet template into an in-memory buffer and returns the bytes. Both the write and the
// flush are checked with EXPECT, not ASSERT, so a failing step is recorded but the caller still
// gets whatever bytes were written.
QByteArray prologue(float hScale, double ltScale)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DxfStream out(buffer);
    EXPECT_EQ(writeSheetTemplate(out, hScale, ltScale), DxfResult::Success);
    EXPECT_EQ(out.flush(), DxfResult::Success);
    return bytes;
}

// Splits DXF text into lines, expecting CR LF endings. "  0\r\nSECTION\r\n" splits into "  0\r",
// "SECTION\r" and an empty piece. The empty piece after the final LF is dropped, and one
// character, the CR, is chopped from each line, leaving "  0" and "SECTION". A line that lacks the
// CR loses its last real character instead.
QList<QByteArray> linesOf(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines)
        l.chop(1); // the CR
    return lines;
}

// The lines from the first line equal to `from` (searching from `start`) up to the next `to`.
QList<QByteArray> section(const QList<QByteArray> &lines, const QByteArray &from, const QByteArray &to,
                          qsizetype start = 0)
{
    const qsizetype a = lines.indexOf(from, start);
    // The search for `to` starts at `from`'s own index. If `from` equals `to`, the result is that
    // single line.
    const qsizetype b = lines.indexOf(to, a);
    // If either line is missing, the result is empty. So a caller's isEmpty or size check catches
    // a wrong anchor.
    if (a < 0 || b < 0)
        return {};
    // The slice includes both ends. For lines A, HEADER, x, ENDSEC: a is 1, b is 3, and mid(1, 3)
    // gives HEADER, x, ENDSEC.
    return lines.mid(a, b - a + 1);
}

// Saves what was written beside the build for a person to compare, and says where.
std::string keep(const QByteArray &bytes, const QString &name)
{
    // If the file cannot be opened, nothing is written, but the path is still returned. The
    // failure message then names where the copy was meant to go.
    const QString path = QDir(tambril::test::buildPath()).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path.toStdString();
}

} // namespace

TEST(SheetTemplate, PrologueAtHScale500MatchesTheReviewedCopy)
{
    QFile expected(test::dataPath(QStringLiteral("dxf/prologue-500.dxf")));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << "missing tests/data/dxf/prologue-500.dxf";
    const QByteArray actual = prologue(500, ltScaleFor(500));
    const QByteArray want = expected.readAll();
    // A whole-file comparison says only that the files differ. So on a mismatch the test walks
    // both line lists to the first unequal line to report something a person can act on.
    if (actual != want) {
        const QList<QByteArray> a = linesOf(actual), w = linesOf(want);
        qsizetype i = 0;
        while (i < a.size() && i < w.size() && a[i] == w[i])
            ++i;
        FAIL() << "first difference at line " << i + 1 << ": \"" << (i < a.size() ? a[i].toStdString() : "<end>")
               << "\" instead of \"" << (i < w.size() ? w[i].toStdString() : "<end>") << "\"; written to "
               << keep(actual, QStringLiteral("prologue-500.actual.dxf"));
    }
}

TEST(SheetTemplate, OnlyElevationAndLinetypeScaleFollowTheScale)
{
    const QList<QByteArray> base = linesOf(prologue(500, ltScaleFor(500)));
    // The file opens with the code lines starting in column 3, $ELEVATION's 40 four characters long.
    ASSERT_GE(base.size(), 8);
    EXPECT_EQ(base.mid(0, 8), (QList<QByteArray>{"  0", "SECTION", "  2", "HEADER", "  9", "$ELEVATION", "  40", "500"}));

    const struct {
        float hScale;
        const char *elevation;
        const char *ltScale;
    } cases[] = {{1000, "1000", "300"}, {750, "750", "200"}, {500, "500", "200"}, {100, "100", "40"},
                 {2000, "2000", "600"}, {400, "400", "160"}, {200, "200", "80"}};
    for (const auto &c : cases) {
        const QList<QByteArray> lines = linesOf(prologue(c.hScale, ltScaleFor(c.hScale)));
        ASSERT_EQ(lines.size(), base.size());
        // The layout is the variable name at the found index, its group code at +1 and the value
        // at +2. The group codes differ in padding: "  40" for ELEVATION and " 40" for LTSCALE.
        const qsizetype elevation = lines.indexOf("$ELEVATION") + 2;
        const qsizetype lt = lines.indexOf("$LTSCALE") + 2;
        EXPECT_EQ(lines[elevation - 1], "  40");
        EXPECT_EQ(lines[elevation], c.elevation) << c.hScale;
        EXPECT_EQ(lines[lt - 1], " 40");
        EXPECT_EQ(lines[lt], c.ltScale) << c.hScale;
        // Every line except the two value lines must match the hScale 500 output at the same
        // index. ASSERT stops at the first difference.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i != elevation && i != lt) {
                ASSERT_EQ(lines[i], base[i]) << "line " << i + 1 << " at hScale " << c.hScale;
            }
        }
    }

    // The header holds 135 variables, then TABLES begins.
    const QList<QByteArray> header = section(base, "HEADER", "ENDSEC");
    // Each header variable is introduced by a "  9" group-code line, so counting those lines
    // inside HEADER..ENDSEC counts the variables.
    EXPECT_EQ(header.count("  9"), 135);
    // The first ENDSEC closes the header. The very next section must be TABLES.
    EXPECT_EQ(base.mid(base.indexOf("ENDSEC"), 5), (QList<QByteArray>{"ENDSEC", "  0", "SECTION", "  2", "TABLES"}));
}

TEST(SheetTemplate, LayerTableHasThirteenEntries)
{
    const QList<QByteArray> lines = linesOf(prologue(500, 200));
    // Steps back from the first "LAYER" (the table's name) to the "  0" before "TABLE". This
    // anchors the section search on this table and not on an earlier one.
    const qsizetype start = lines.indexOf("LAYER") - 3; // "  0" / "TABLE" / "  2" / "LAYER"
    const QList<QByteArray> table = section(lines, "TABLE", "ENDTAB", start);
    const struct {
        const char *name, *flags, *colour, *linetype;
    } entries[] = {
        {"SYMBOL", "    64", "     3", "CONTINUOUS"}, {"WS10", "     0", "     4", "HIDDEN"},
        {"SYMBOL", "    64", "     5", "CONTINUOUS"}, {"SYMBOL", "    64", "     7", "CONTINUOUS"},
        {"SYMBOL", "    64", "     7", "DOT"},        {"SYMBOL", "    64", "     7", "CONTINUOUS"},
        {"SYMBOL", "    64", "     7", "CONTINUOUS"}, {"SYMBOL", "    64", "     7", "CONTINUOUS"},
        {"STREAM", "    64", "     5", "CONTINUOUS"}, {"WS100", "     0", "     5", "PHANTOM2"},
        {"WS500", "     0", "     1", "CONTINUOUS"}, {"STRUCTURE", "     0", "     3", "CONTINUOUS"},
        {"WS50", "     0", "     1", "CENTER2"},
    };
    // The entry count 13 follows the table's " 70" code. Each entry adds 10 lines, and layer names
    // such as SYMBOL repeat. So the expected list is 5 + 130 + 2 = 137 lines.
    QList<QByteArray> expected{"TABLE", "  2", "LAYER", " 70", "    13"};
    for (const auto &e : entries)
        expected << "  0" << "LAYER" << "  2" << e.name << " 70" << e.flags << " 62" << e.colour << "  6" << e.linetype;
    expected << "  0" << "ENDTAB";
    EXPECT_EQ(table, expected);
}

TEST(SheetTemplate, BorderBlockComposition)
{
    const QList<QByteArray> lines = linesOf(prologue(500, 200));
    // Searching from "BLOCKS" skips any earlier "BORDER" text. The block record is laid out as
    // "BLOCK", "  8", "GRIDS", "  2", "BORDER", so the section search starts at name - 4.
    const qsizetype name = lines.indexOf("BORDER", lines.indexOf("BLOCKS"));
    ASSERT_GT(name, 0);
    const QList<QByteArray> block = section(lines, "BLOCK", "ENDBLK", name - 4);
    ASSERT_FALSE(block.isEmpty());
    EXPECT_EQ(block.mid(0, 3), (QList<QByteArray>{"BLOCK", "  8", "GRIDS"}));

    // The block's drawing records, each as "kind layer x1,y1 x2,y2" (POLYLINE: its first two vertices).
    QList<QByteArray> records;
    for (qsizetype i = 0; i < block.size(); ++i) {
        if (block[i] != "POLYLINE" && block[i] != "LINE")
            continue;
        const QByteArray kind = block[i];
        // The layer is the value after the "  8" code that directly follows the kind.
        const QByteArray layer = block[i + 2];
        QList<QByteArray> xy;
        qsizetype j = i + 1;
        if (kind == "POLYLINE")
            j = block.indexOf("VERTEX", i);
        // Collects at most four coordinate values, stopping early at SEQEND. Any missing value
        // prints as empty, through value().
        for (; j < block.size() && xy.size() < 4; ++j) {
            if (block[j] == "SEQEND")
                break;
            if (block[j] == " 10" || block[j] == " 20" || block[j] == " 11" || block[j] == " 21")
                xy << block[j + 1];
        }
        records << kind + ' ' + layer + ' ' + xy.value(0) + ',' + xy.value(1) + ' ' + xy.value(2) + ',' + xy.value(3);
    }
    int minor = 0, major = 0, border = 0;
    for (const QByteArray &r : records) {
        // The layer name is wrapped in spaces so that only the layer field of "kind layer x,y x,y"
        // can match.
        minor += r.contains(" GRID_MINOR ");
        major += r.contains(" GRID_MAJOR ");
        border += r.contains(" BORDERLINE ");
    }
    EXPECT_EQ(minor, 198);
    EXPECT_EQ(major, 24);
    EXPECT_EQ(border, 5);
    // 198 + 24 + 5 = 227, so every record must be on one of the three layers.
    ASSERT_EQ(records.size(), 227);

    // Landmarks of the order: the frame, the major lines at 2, 1, 0, then the minor ones from 0.1.
    EXPECT_EQ(records.mid(0, 5), (QList<QByteArray>{"POLYLINE BORDERLINE -0.999833,-0.75 14.500167,-0.75",
                                                    "POLYLINE GRID_MAJOR 2.0,0.0 2.0,9.0",
                                                    "POLYLINE GRID_MAJOR 1.0,0.0 1.0,9.0",
                                                    "POLYLINE GRID_MAJOR 0.0,0.0 0.0,9.0",
                                                    "POLYLINE GRID_MINOR 0.1,0.0 0.1,9.0"}));
    const QByteArray titleStrip = "POLYLINE BORDERLINE 13.5,-0.75 13.5,9.25";
    const qsizetype strip = records.indexOf(titleStrip);
    ASSERT_GT(strip, 0);
    // The title-strip line sits after the minor line at x 7.5. It is followed by the border line
    // at x 14 and then the major line at x 13.
    EXPECT_EQ(records[strip - 1], "POLYLINE GRID_MINOR 7.5,0.0 7.5,9.0");
    EXPECT_EQ(records[strip + 1], "LINE BORDERLINE 14.0,3.4 14.0,9.25");
    EXPECT_EQ(records[strip + 2], "POLYLINE GRID_MAJOR 13.0,0.0 13.0,9.0");
    EXPECT_TRUE(records.contains("LINE GRID_MAJOR 11.0,2.0 11.0,9.0"));
    EXPECT_TRUE(records.contains("LINE GRID_MAJOR 0.0,1.0 10.0,1.0"));
    EXPECT_TRUE(records.contains("POLYLINE GRID_MINOR 10.1,2.0 10.1,9.0"));
    EXPECT_TRUE(records.contains("POLYLINE GRID_MINOR 0.0,1.9 10.0,1.9"));
    EXPECT_TRUE(records.contains("POLYLINE BORDERLINE 13.5,-0.35 14.5,-0.35"));
    // At x 11 from y 2 there is a major LINE, and the test expects no minor line to repeat it.
    EXPECT_FALSE(records.contains("POLYLINE GRID_MINOR 11.0,2.0 11.0,9.0"));
    EXPECT_EQ(records.last(), "POLYLINE GRID_MINOR 0.0,8.9 13.0,8.9");

    // Minor lines carry linetype and colour 8 on POLYLINE, VERTEX and SEQEND; the frame is closed.
    const qsizetype m = block.indexOf("GRID_MINOR") - 2;
    EXPECT_EQ(block.mid(m, 16), (QList<QByteArray>{"POLYLINE", "  8", "GRID_MINOR", "  6", "CONTINUOUS", " 62", "     8",
                                                   " 66", "     1", " 10", "0.0", " 20", "0.0", " 30", "0.0", "  0"}));
    EXPECT_EQ(block.mid(block.indexOf("SEQEND", m), 8),
              (QList<QByteArray>{"SEQEND", "  8", "GRID_MINOR", "  6", "CONTINUOUS", " 62", "     8", "  0"}));
    const qsizetype frame = block.indexOf("BORDERLINE") - 2;
    // The frame's POLYLINE has group 39 set to 10.0 and group 70 set to 1. In DXF, group 70 bit 1
    // marks a polyline as closed.
    EXPECT_EQ(block.mid(frame, 15), (QList<QByteArray>{"POLYLINE", "  8", "BORDERLINE", " 39", "10.0", " 66", "     1",
                                                       " 10", "0.0", " 20", "0.0", " 30", "0.0", " 70", "     1"}));
    EXPECT_EQ(section(block, "POLYLINE", "SEQEND", frame).count("VERTEX"), 5);
    // The major line at y 8 carries the linetype after its layer.
    qsizetype eight = -1;
    // The loop keeps overwriting, so the last POLYLINE on GRID_MAJOR that carries a CONTINUOUS
    // linetype wins.
    for (qsizetype i = 0; i + 8 < block.size(); ++i)
        if (block[i] == "POLYLINE" && block[i + 4] == "CONTINUOUS" && block[i + 2] == "GRID_MAJOR")
            eight = i;
    ASSERT_GT(eight, 0);
    EXPECT_EQ(block.mid(eight, 9),
              (QList<QByteArray>{"POLYLINE", "  8", "GRID_MAJOR", "  6", "CONTINUOUS", " 39", "2.0", " 66", "     1"}));
    EXPECT_EQ(block.mid(block.indexOf("VERTEX", eight), 11),
              (QList<QByteArray>{"VERTEX", "  8", "GRID_MAJOR", "  6", "CONTINUOUS", " 39", "2.0", " 10", "0.0", " 20",
                                 "8.0"}));
}
