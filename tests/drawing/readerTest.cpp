// The DXF reader on small files of its own: damaged and hostile files give one message naming the
// line, or a drawing without the bad part; the tolerances real writers need; text in the code
// pages and escapes of the releases.
#include "drawing/drawingWriter.h"
#include "drawing/figure.h"
#include "drawing/painter.h"
#include "drawingTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::drawing;

namespace {

// DXF text from group codes and values: {"0", "SECTION", "2", "ENTITIES", ...}.
QByteArray dxf(std::initializer_list<const char *> lines, const char *end = "\n")
{
    // Appends end after each string, so dxf({"0", "EOF"}) is "0\nEOF\n". Each string becomes one
    // line of the file, group codes and values alike.
    QByteArray out;
    for (const char *l : lines)
        out += QByteArray(l) + end;
    return out;
}

QByteArray entities(const QByteArray &body)
{
    return dxf({"0", "SECTION", "2", "ENTITIES"}) + body + dxf({"0", "ENDSEC", "0", "EOF"});
}

const QByteArray aLine = dxf({"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "10", "21", "5"});

QImage paint(const Document &doc)
{
    // Paints doc fitted into a 200 by 120 image. A document with empty extents is fitted into a 10
    // by 10 box instead, so the view still has a size.
    QImage image(200, 120, QImage::Format_RGB32);
    QPainter p(&image);
    paintDrawing(p, doc, View::fit(doc.extents().isEmpty() ? Box(0, 0, 10, 10) : doc.extents(), QRectF(0, 0, 200, 120), 4));
    return image;
}

QString warningsOf(const Document &doc)
{
    // Puts each warning as "line: text" on its own line, so a test can look for a phrase and print
    // every warning when the phrase is missing.
    QStringList out;
    for (const ReadWarning &w : doc.warnings())
        out << QStringLiteral("%1: %2").arg(w.line).arg(w.text);
    return out.join(QLatin1Char('\n'));
}

} // namespace

TEST(DrawingReader, DamagedFilesGiveOneMessageWithTheLine)
{
    const struct {
        const char *what;
        QByteArray text;
        int line;
        const char *says;
    } cases[] = {
        {"empty", QByteArray(), 1, "empty"},
        {"not a DXF file", "hello world\nthis is text\n", 1, "group code"},
        {"binary DXF", QByteArray("AutoCAD Binary DXF\r\n\x1a\x00", 22) + "rest", 1, "binary DXF"},
        {"a DWG drawing", "AC1015\x00\x00\x00", 1, "DWG"},
        {"cut inside a record", dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10"}), 9,
         "ends inside a LINE record"},
        {"cut after the last record", entities(aLine).left(entities(aLine).indexOf("0\nENDSEC")), 16,
         "ends inside a LINE record"},
        {"cut inside the header", dxf({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009"}), 8,
         "ends inside the HEADER section"},
        {"a code that is no number", dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "x8", "0"}), 7, "group code"},
        {"only a comment", dxf({"999", "written by hand"}), 2, "no DXF section"},
        {"a block without ENDBLK", dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "0", "ENDSEC"}), 9,
         "not closed by ENDBLK"},
        {"a table without ENDTAB", dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "ENDSEC"}), 9,
         "no ENDTAB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const DrawingReadResult r = test::readText(c.text);
        EXPECT_FALSE(r.document);
        EXPECT_EQ(r.errorLine, c.line) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.says))) << r.error.toStdString();
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("line %1: ").arg(c.line))) << r.error.toStdString();
    }
}

TEST(DrawingReader, BadPartsAreKeptAndLeftUndrawn)
{
    // Each file holds aLine and one bad record. The reader must still give a document, warn with
    // the given phrase and leave the bad figure with an empty box. So exactly one figure draws,
    // and the extents stay those of aLine.
    const struct {
        const char *what;
        QByteArray text;
        const char *warning;
        int drawn; // figures that draw something
    } cases[] = {
        {"a huge coordinate", entities(aLine + dxf({"0", "LINE", "8", "0", "10", "1e300", "20", "0", "11", "1", "21", "1"})),
         "beyond the drawing's range", 1},
        {"a coordinate that is no number",
         entities(aLine + dxf({"0", "CIRCLE", "8", "0", "10", "abc", "20", "0", "40", "1"})), "not a number", 1},
        {"a negative count", entities(aLine + dxf({"0", "HATCH", "8", "0", "100", "AcDbEntity", "100", "AcDbHatch", "10",
                                                   "0", "20", "0", "2", "SOLID", "70", "1", "71", "0", "91", "-1"})),
         "HATCH layout", 1},
        {"an insert of a missing block", entities(aLine + dxf({"0", "INSERT", "8", "0", "2", "NOWHERE", "10", "0", "20", "0"})),
         "missing block \"NOWHERE\"", 1},
        {"a block that inserts itself",
         dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "SELF", "70", "0", "10", "0", "20", "0", "0", "LINE",
              "8", "0", "10", "0", "20", "0", "11", "1", "21", "1", "0", "INSERT", "8", "0", "2", "SELF", "10", "2", "20", "0",
              "0", "ENDBLK", "0", "ENDSEC"}) +
             entities(aLine + dxf({"0", "INSERT", "8", "0", "2", "SELF", "10", "0", "20", "0"})),
         "inserts itself", 1},
        {"blocks that insert each other",
         dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "A", "0", "INSERT", "2", "B", "10", "1", "20", "0", "0",
              "ENDBLK", "0", "BLOCK", "2", "B", "0", "INSERT", "2", "C", "10", "1", "20", "0", "0", "ENDBLK", "0", "BLOCK", "2",
              "C", "0", "INSERT", "2", "A", "10", "1", "20", "0", "0", "ENDBLK", "0", "ENDSEC"}) +
             entities(aLine + dxf({"0", "INSERT", "8", "0", "2", "A", "10", "0", "20", "0"})),
         "inserts itself (A > B > C)", 1},
    };
    // In the block cases the bad figure is the INSERT in ENTITIES. Although SELF holds a line, the
    // insert draws nothing, and the cycle A > B > C > A is named in the warning.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const DrawingReadResult r = test::readText(c.text);
        ASSERT_TRUE(r.document) << r.error.toStdString();
        const Document &doc = *r.document;
        EXPECT_TRUE(warningsOf(doc).contains(QLatin1String(c.warning))) << warningsOf(doc).toStdString();
        int drawn = 0;
        // A figure counts as drawn when its box is not empty.
        for (const Entity &e : doc.entities)
            drawn += doc.entityBox(e).isEmpty() ? 0 : 1;
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(doc.extents(), Box(0, 0, 10, 5));
        // Painting it ends, and the good line is there.
        const QImage image = paint(doc);
        EXPECT_EQ(image.pixelColor(100, 60), QColor(Qt::black)); // the line's middle
        // Saving keeps the bad part as it was read.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The document is written to memory and read back with readDrawing. Equal counts of kind
        // and layer show the bad record was written out, not dropped.
        ASSERT_TRUE(writeDrawing(doc, out));
        const DrawingReadResult again = readDrawing(out.data());
        ASSERT_TRUE(again.document) << again.error.toStdString();
        EXPECT_EQ(test::countsOf(*again.document), test::countsOf(doc));
    }
}

TEST(DrawingReader, UnknownSectionsAndKindsAreKeptAndCounted)
{
    // Two sections the reader has no use for, one of them carrying group 310 data, and a WIDGET
    // entity with extended data under groups 1001 and 1000. Only entities are counted, by kind and
    // layer joined with a tab.
    const QByteArray text = dxf({"0", "SECTION", "2", "THUMBNAILIMAGE", "90", "3", "310", "0A0B0C", "0", "ENDSEC", "0",
                                 "SECTION", "2", "FANCY", "1", "what this is nobody knows", "0", "ENDSEC"}) +
                            entities(aLine + dxf({"0", "WIDGET", "8", "GADGETS", "10", "3", "20", "4", "1001", "APP", "1000",
                                                  "keep me"}));
    const DrawingReadResult r = test::readText(text);
    ASSERT_TRUE(r.document) << r.error.toStdString();
    EXPECT_EQ(test::countsOf(*r.document), (std::map<QString, int>{{"LINE\t0", 1}, {"WIDGET\tGADGETS", 1}}));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeDrawing(*r.document, out));
    QByteArray lf = out.data();
    // The written file may end its lines in CR LF. Turning them into LF lets the LF text built by
    // dxf() be found in it.
    lf.replace("\r\n", "\n");
    // Each unknown part must come back with the same codes and values in the same order.
    EXPECT_TRUE(lf.contains(dxf({"0", "SECTION", "2", "FANCY", "1", "what this is nobody knows", "0", "ENDSEC"})));
    EXPECT_TRUE(lf.contains(dxf({"0", "WIDGET", "8", "GADGETS", "10", "3", "20", "4", "1001", "APP", "1000", "keep me"})));
    EXPECT_TRUE(lf.contains(dxf({"310", "0A0B0C"})));
}

TEST(DrawingReader, WhatRealWritersDoIsRead)
{
    // Section order of the sheet writer (CLASSES after BLOCKS), blank and missing handles, no EOF,
    // blanks around codes, a point after a whole number, R14 records in an R12 file.
    const QByteArray text =
        dxf({"  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1009", "  0", "ENDSEC", "0", "SECTION", "2",
             "BLOCKS", "0", "BLOCK", "5", "", "8", "0", "2", "B", "70", "0.0", "10", "0", "20", "0", "0", "LWPOLYLINE", "5",
             "3004", "100", "AcDbEntity", "8", "0", "100", "AcDbPolyline", "90", "4", "70", "0", "10", "0", "20", "0", "10",
             "1", "20", "1", "0", "ENDBLK", "0", "ENDSEC", "0", "SECTION", "2", "CLASSES", "0", "ENDSEC", "0", "SECTION", "2",
             "ENTITIES", " 0 ", "INSERT", "8", "0", "2", "B", "10", "5", "20", "5", "0", "ENDSEC"});
    // The same file is read once with LF and once with every line ending turned into CR LF.
    for (const char *end : {"\n", "\r\n"}) {
        QByteArray t = text;
        if (QByteArray(end) == "\r\n")
            t.replace("\n", "\r\n");
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        const DrawingReadResult r = test::readText(t);
        ASSERT_TRUE(r.document) << r.error.toStdString();
        EXPECT_EQ(r.document->release(), "AC1009");
        // Block B's polyline from (0, 0) to (1, 1), inserted at (5, 5), gives the extents Box(5,
        // 5, 6, 6). The blank handle and the "0.0" flags of the block must not stop the read.
        EXPECT_EQ(r.document->extents(), Box(5, 5, 6, 6));
        EXPECT_EQ(test::blocksOf(*r.document), QStringList{QStringLiteral("B")});
    }
}

TEST(DrawingReader, TextInTheReleasesCodePages)
{
    // Each case pairs a $ACADVER release with the raw bytes of a TEXT's code 1 value and the
    // string the reader must make of them. In these cases valid UTF-8 is read as UTF-8 in both
    // releases, other bytes as Windows-1252, and a \U+ escape as the code point it names.
    const struct {
        const char *release;
        QByteArray value;
        QString text;
    } cases[] = {
        {"AC1009", "Caf\xe9 25\xb0", QStringLiteral("Café 25°")},                      // Windows-1252
        {"AC1015", "Caf\xc3\xa9", QStringLiteral("Café")},                             // UTF-8 in an older release
        {"AC1015", "\\U+03A9mega \\U+00E9", QStringLiteral("Ωmega é")},                // escapes
        {"AC1021", "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1", QStringLiteral("Ωμέγα")}, // UTF-8 from AC1021 on
        {"AC1021", "\x80 euro", QStringLiteral("€ euro")},                            // not UTF-8: Windows-1252
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The header sets $ACADVER to the case's release. The TEXT's code 1 value, on the file's
        // last line before ENDSEC, is the case's bytes.
        const QByteArray text = dxf({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1"}) + c.release + "\n" +
                                dxf({"0", "ENDSEC"}) +
                                entities(dxf({"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1"}) + c.value + "\n");
        const DrawingReadResult r = test::readText(text);
        ASSERT_TRUE(r.document) << r.error.toStdString();
        EXPECT_EQ(r.document->entities.at(0).as<TextGeom>().text, c.text);
        // Written back in the release's own form, it reads the same.
        Figure(*r.document, r.document->entities[0].id).setText(c.text);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(writeDrawing(*r.document, out));
        const DrawingReadResult again = readDrawing(out.data());
        ASSERT_TRUE(again.document);
        EXPECT_EQ(again.document->entities.at(0).as<TextGeom>().text, c.text);
        // The UTF-8 bytes of Ω may appear in the written file only for AC1021 and later, so the
        // AC1015 escape case must write Ω in another form. The releases are compared as byte
        // strings, in which "AC1015" sorts before "AC1021".
        EXPECT_EQ(out.data().contains("\xce\xa9"), QByteArray(c.release) >= "AC1021" && c.text.contains(QChar(0x3A9)));
    }
}

TEST(DrawingReader, HostileSizesEndQuickly)
{
    // An array of a trillion copies and a chain of blocks that multiply each other are drawn
    // within bounds: painting returns.
    QByteArray blocks = dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "L0", "0", "LINE", "10", "0", "20", "0", "11",
                             "1", "21", "0", "0", "ENDBLK"});
    // L0 is a line one unit long. Each level Lk holds ten inserts of L(k-1), each shifted 0.01 in
    // x and set 0.01 apart in y. So L12 stands for 10^12 lines.
    for (int level = 1; level <= 12; ++level) {
        blocks += dxf({"0", "BLOCK", "2"}) + "L" + QByteArray::number(level) + "\n";
        for (int k = 0; k < 10; ++k)
            blocks += dxf({"0", "INSERT", "2"}) + "L" + QByteArray::number(level - 1) + "\n" +
                      dxf({"10", "0.01", "20"}) + QByteArray::number(k * 0.01) + "\n";
        blocks += dxf({"0", "ENDBLK"});
    }
    blocks += dxf({"0", "ENDSEC"});
    // The second INSERT places L0 in an array of 1,000,000 columns by 1,000,000 rows (codes 70 and
    // 71) set 0.001 apart (codes 44 and 45), a trillion copies.
    const QByteArray text =
        blocks + entities(aLine + dxf({"0", "INSERT", "8", "0", "2", "L12", "10", "1", "20", "1"}) +
                          dxf({"0", "INSERT", "8", "0", "2", "L0", "10", "0", "20", "0", "70", "1000000", "71", "1000000",
                               "44", "0.001", "45", "0.001"}));
    const DrawingReadResult r = test::readText(text);
    ASSERT_TRUE(r.document) << r.error.toStdString();
    // Both the whole extents and a 3 by 3 window near the origin are painted. For the whole
    // extents, only that painting returns is tested.
    for (const Box &window : {r.document->extents(), Box(0, 0, 3, 3)}) {
        QImage image(200, 200, QImage::Format_RGB32);
        QPainter p(&image);
        paintDrawing(p, *r.document, View::fit(window, QRectF(0, 0, 200, 200)));
        p.end();
        if (window == Box(0, 0, 3, 3)) {
            // Across the 3-unit window, 1.5 units is column 100 of 200. Going up from the bottom,
            // 0.75 units is row 200 − 0.75 × 200 / 3 = 150.
            EXPECT_EQ(image.pixelColor(100, 150), QColor(Qt::black)) << "the line (0, 0) to (10, 5) at (1.5, 0.75)";
            EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)) << "nothing near (0, 3)";
        }
    }
}

TEST(DrawingReader, RepeatedSectionsAreJoinedAndWrittenOnce)
{
    // Found by fuzzing: a file that repeats its TABLES and ENTITIES sections.
    const QByteArray tables = dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "A", "62",
                                   "1", "0", "ENDTAB", "0", "ENDSEC"});
    const QByteArray text = tables + dxf({"0", "SECTION", "2", "ENTITIES"}) + aLine + dxf({"0", "ENDSEC"}) + tables +
                            entities(dxf({"0", "POINT", "8", "A", "10", "1", "20", "1"}));
    const DrawingReadResult r = test::readText(text);
    ASSERT_TRUE(r.document) << r.error.toStdString();
    // The two ENTITIES sections are joined into one document holding both figures.
    EXPECT_EQ(test::countsOf(*r.document), (std::map<QString, int>{{"LINE\t0", 1}, {"POINT\tA", 1}}));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeDrawing(*r.document, out));
    const DrawingReadResult again = readDrawing(out.data());
    ASSERT_TRUE(again.document) << again.error.toStdString();
    EXPECT_EQ(test::countsOf(*again.document), test::countsOf(*r.document));
    // "ENTITIES" may occur only once in the written file: one section, and the word nowhere else.
    EXPECT_EQ(out.data().count("ENTITIES"), 1);
}
