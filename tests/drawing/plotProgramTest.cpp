// tambril-plot as a person runs it: the counts, the PNG and the one-page PDF of a drawing; wrong
// usage and damaged drawings with their exit codes, and never a partial output file.
#include "drawingTestSupport.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;

namespace {

QString plot()
{
    return test::binaryPath(QStringLiteral("tambril-plot"));
}

// Puts the bytes into a file called name inside dir and returns its full path, which the tests
// hand to the program as its drawing argument.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A LINE from (0, 0) to (100, 50) and a CIRCLE at (50, 25) of radius 10, both on layer EDGE, and a
// WIDGET on layer OTHER with no coordinates. The circle lies inside the line's box, so the drawing
// is 100 units wide and 50 high.
const QByteArray small = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nEDGE\n10\n0\n20\n0\n11\n100\n21\n50\n0\nCIRCLE\n8\nEDGE\n10\n50\n"
                         "20\n25\n40\n10\n0\nWIDGET\n8\nOTHER\n0\nENDSEC\n0\nEOF\n";

} // namespace

TEST(PlotProgram, CountsPaintsAndPrints)
{
    QTemporaryDir dir;
    const QString drawing = writeFile(dir, QStringLiteral("small.dxf"), small);
    int code = 0;
    // --info prints one line per kind and layer with its count, in sorted order. The WIDGET, a
    // kind the program cannot draw, is still counted.
    QString out = test::runProgram(plot(), {drawing, QStringLiteral("--info")}, 30000, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_EQ(out, QStringLiteral("CIRCLE EDGE 1\nLINE EDGE 1\nWIDGET OTHER 1\n"));

    const QString png = dir.filePath(QStringLiteral("small.png"));
    out = test::runProgram(plot(), {drawing, QStringLiteral("--png"), png, QStringLiteral("--width"), QStringLiteral("500")},
                           30000, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 500);
    // The test expects 8 pixels of margin on each side, so 484 pixels span the 100 units at 4.84
    // pixels a unit. The 50 units then make 242 pixels and the image 258 rows, and rounding may
    // move that by one.
    EXPECT_NEAR(image.height(), 8 + (500 - 16) * 50 / 100 + 8, 1);
    // The corner lies in the margin, so it shows the white paper.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    // The circle's top at (50, 35), 10 units above the middle at 4.84 pixels a unit: black on
    // white paper.
    const int top = image.height() / 2 - 48;
    // With 258 rows the middle is row 129, so the circle's top is near row 81. The column 250 is 8
    // + 50 × 4.84, which is x = 50 units. Four rows are searched to allow for rounding and
    // antialiasing.
    int ink = 0;
    for (int y = top - 1; y <= top + 2; ++y)
        ink += image.pixelColor(250, y) == QColor(Qt::black);
    EXPECT_GE(ink, 1);
    // Four rows above the top is outside the stroke, so it must still be paper white.
    EXPECT_EQ(image.pixelColor(250, top - 4), QColor(Qt::white));

    // The default width is 4000 pixels.
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    // The comma operator runs the program first and then yields its exit code. ASSERT stops the
    // test here because the next line opens the file that run should have written.
    ASSERT_EQ((test::runProgram(plot(), {drawing, QStringLiteral("--png"), wide}, 30000, &code), code), 0);
    EXPECT_EQ(QImage(wide).width(), 4000);

    const QString pdf = dir.filePath(QStringLiteral("small.pdf"));
    out = test::runProgram(plot(), {drawing, QStringLiteral("--pdf"), pdf}, 30000, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // pdfinfo is optional: without it on the path, only the PDF signature is checked.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!pdfinfo.isEmpty()) {
        const QString info = test::runProgram(pdfinfo, {pdf}, 30000, &code);
        // 420 mm is 420 / 25.4 × 72 ≈ 1190.55 points, and half that, for the drawing's 2:1 shape,
        // is about 595.28 points. That is why the pattern takes 1190 or 1191 wide and 595 high.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        // The page has the drawing's shape, 420 mm wide.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+119[01](\\.\\d+)? x 595(\\.\\d+)? pts"))))
            << info.toStdString();
    }
}

TEST(PlotProgram, WrongUsageAndBadDrawings)
{
    QTemporaryDir dir;
    const QString good = writeFile(dir, QStringLiteral("good.dxf"), small);
    const QString cut = writeFile(dir, QStringLiteral("cut.dxf"), small.left(small.indexOf("0\nCIRCLE") + 20));
    // A well-formed file whose ENTITIES section holds nothing.
    const QString empty = writeFile(dir, QStringLiteral("empty.dxf"), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    const QString png = dir.filePath(QStringLiteral("out.png"));
    // Exit code 2 is for a command line the program refuses. Code 1 is for a drawing it cannot
    // find or read, or an output it cannot write. The field says holds a piece of the message that
    // must appear in the output.
    const struct {
        QStringList args;
        int code;
        const char *says;
    } cases[] = {
        {{}, 2, "no drawing named"},
        {{good}, 2, "choose one of --png, --pdf and --info"},
        {{good, QStringLiteral("--png"), png, QStringLiteral("--info")}, 2, "choose one of"},
        {{good, QStringLiteral("--png")}, 2, "--png needs a file name"},
        {{good, QStringLiteral("--png"), png, QStringLiteral("--width"), QStringLiteral("wide")}, 2, "--width takes"},
        {{good, QStringLiteral("--colour")}, 2, "unknown option --colour"},
        {{dir.filePath(QStringLiteral("nowhere.dxf")), QStringLiteral("--info")}, 1, "cannot find"},
        {{cut, QStringLiteral("--png"), png}, 1, "cut.dxf: line 22: the file ends inside a CIRCLE record"},
        {{empty, QStringLiteral("--png"), png}, 1, "has nothing drawn in model space"},
        {{good, QStringLiteral("--png"), dir.filePath(QStringLiteral("no/such/folder/out.png"))}, 1, "cannot write"},
        // An output named like a folder is refused before the drawing is read; the folder stays.
        {{good, QStringLiteral("--png"), dir.filePath(QStringLiteral("folder.png"))}, 2, "folder.png is a folder"},
        {{good, QStringLiteral("--pdf"), dir.filePath(QStringLiteral("folder.pdf"))}, 2, "folder.pdf is a folder"},
    };
    // The two folders must exist before the loop, so that the cases naming folder.png and
    // folder.pdf meet a folder where a file is expected.
    QDir(dir.path()).mkdir(QStringLiteral("folder.png"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.pdf"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        int code = 0;
        const QString out = test::runProgram(plot(), c.args, 30000, &code);
        EXPECT_EQ(code, c.code) << out.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String(c.says))) << out.toStdString();
        // Every case is a failed run, so out.png must not exist after any of them, including the
        // cases that name it as output.
        EXPECT_FALSE(QFile::exists(png)) << "no output file from a failed run";
    }
    // Hidden entries are listed too, so a leftover temporary file from a half-written output would
    // show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"cut.dxf", "empty.dxf", "folder.pdf", "folder.png", "good.dxf"}));
    // The refused run left nothing inside the folder it was given as output.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("folder.png"))).isEmpty());
}

// A drawing far taller than wide cannot have the width asked for within the image's height
// limit: the width is reduced, and the program says so (before, a 17 x 20000 image came without a
// word). A drawing of ordinary shape says nothing.
TEST(PlotProgram, AReducedWidthIsSaid)
{
    QTemporaryDir dir;
    // A single line from (0, 0) to (1, 5000): one unit wide and 5000 high, so keeping the asked
    // width would need an image far taller than 20000 pixels.
    const QString tall = writeFile(dir, QStringLiteral("tall.dxf"),
                                   "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nEDGE\n10\n0\n20\n0\n11\n1\n21\n5000\n0\nENDSEC\n0\nEOF\n");
    const QString good = writeFile(dir, QStringLiteral("good.dxf"), small);
    const struct {
        QString drawing;
        QString width;
        bool reduced;
    } cases[] = {{tall, QStringLiteral("4000"), true}, {tall, QStringLiteral("40"), true}, {good, QStringLiteral("4000"), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE((c.drawing + " " + c.width).toStdString());
        const QString png = dir.filePath(QStringLiteral("out.png"));
        // Removing the image first keeps a failed case from passing on the image left by the case
        // before.
        QFile::remove(png);
        int code = 0;
        const QString out = test::runProgram(plot(), {c.drawing, QStringLiteral("--png"), png, QStringLiteral("--width"), c.width},
                                             60000, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        const QImage image(png);
        ASSERT_FALSE(image.isNull());
        if (c.reduced) {
            EXPECT_LT(image.width(), c.width.toInt());
            EXPECT_EQ(image.height(), 20000);
            // The message gives the width actually used, read from the image, and the width that
            // was asked for.
            EXPECT_EQ(out.trimmed(), QStringLiteral("tambril-plot: warning: the image is %1 x 20000 pixels: for the drawing's "
                                                    "shape its width was reduced from %2, so that its height stays within "
                                                    "20000 pixels")
                                         .arg(image.width())
                                         .arg(c.width));
        } else {
            EXPECT_EQ(image.width(), c.width.toInt());
            // A width that fits brings no warning at all.
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        }
    }
}
