// Named destinations: those the update writes are read by poppler at the pages asked for; those
// another writer (Ghostscript's pdfmark) made are read back at their pages; a damaged file gives
// none and no crash.
#include "printing/pdfDestinations.h"
#include "support/pdfTools.h"
#include "support/testSupport.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::printing;
using namespace tambril::test;

namespace {

// A PDF of `pages` pages made by Qt, as the manual's tool makes its book.
QByteArray qtPdf(int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        QPainter p(&pdf);
        for (int i = 1; i <= pages; ++i) {
            if (i > 1)
                pdf.newPage();
            p.drawText(100, 100, QStringLiteral("Page %1").arg(i));
        }
    }
    return buffer.data();
}

QString saved(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

TEST(PdfDestinations, TheUpdateGivesEachNameItsPage)
{
    QTemporaryDir dir;
    const QByteArray pdf = qtPdf(4);
    const std::vector<PdfDestination> wanted = {{"the-drawing-editor", 4}, {"backwater", 2}, {"a-b", 2}, {"first", 1}};
    const QByteArray update = namedDestinationsUpdate(pdf, wanted);
    ASSERT_FALSE(update.isEmpty());
    const QByteArray book = pdf + update;
    const QMap<QString, int> expected = {{"the-drawing-editor", 4}, {"backwater", 2}, {"a-b", 2}, {"first", 1}};
    EXPECT_EQ(pdfNamedDestinations(book), expected);
    // The file read before the update has none.
    EXPECT_TRUE(pdfNamedDestinations(pdf).isEmpty());

    const QString path = saved(dir, QStringLiteral("book.pdf"), book);
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed: the update was not checked by another reader";
    EXPECT_EQ(pdfDestinations(path), expected);
    const PdfInfo info = pdfInfo(path);
    EXPECT_EQ(info.pages, 4);

    // A second update replaces the names of the first.
    const QByteArray again = book + namedDestinationsUpdate(book, {{"landmarks", 3}});
    EXPECT_EQ(pdfNamedDestinations(again), (QMap<QString, int>{{"landmarks", 3}}));
    EXPECT_EQ(pdfDestinations(saved(dir, QStringLiteral("again.pdf"), again)), (QMap<QString, int>{{"landmarks", 3}}));
    // A page the file does not have is no update.
    EXPECT_TRUE(namedDestinationsUpdate(pdf, {{"beyond", 5}}).isEmpty());
}

// Ghostscript writes a name tree whose values are dictionaries with /D, in a file of its own
// layout.
TEST(PdfDestinations, ReadsTheNamesAnotherWriterMade)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    QTemporaryDir dir;
    const QString ps = saved(dir, QStringLiteral("marks.ps"),
                             "%!PS\n/Times-Roman findfont 20 scalefont setfont\n"
                             "[ /Dest /first /View [/XYZ null null null] /DEST pdfmark\n"
                             "72 700 moveto (One) show showpage\n"
                             "72 700 moveto (Two) show showpage\n"
                             "[ /Dest /landmarks /View [/XYZ null null null] /DEST pdfmark\n"
                             "[ /Dest /second-on-three /View [/Fit] /DEST pdfmark\n"
                             "72 700 moveto (Three) show showpage\n");
    const QString pdf = dir.filePath(QStringLiteral("marks.pdf"));
    const ProgramOutcome r = runProgram(gs, {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                            QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-sOutputFile=") + pdf, ps});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdfNamedDestinations(f.readAll()),
              (QMap<QString, int>{{"first", 1}, {"landmarks", 3}, {"second-on-three", 3}}));
}

// The catalog's /Dests dictionary, the older form: names to arrays, to dictionaries with /D, or to
// objects holding either; a page tree that lists itself among its kids is walked once.
TEST(PdfDestinations, ReadsTheCatalogsDestsDictionary)
{
    const QByteArray pdf = builtPdf({
        "<< /Type /Catalog /Pages 2 0 R /Dests << /a [4 0 R /Fit] /b 5 0 R /c << /D [3 0 R /XYZ 0 0 0] >> "
        "/nowhere [9 0 R /Fit] >> >>",
        "<< /Type /Pages /Kids [2 0 R 3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R >>",
        "<< /Type /Page /Parent 2 0 R >>",
        "[4 0 R /FitH 700]",
    });
    EXPECT_EQ(pdfNamedDestinations(pdf), (QMap<QString, int>{{"a", 2}, {"b", 2}, {"c", 1}}));
}

TEST(PdfDestinations, ADamagedFileHasNone)
{
    const QByteArray pdf = qtPdf(2);
    const QByteArray book = pdf + namedDestinationsUpdate(pdf, {{"a", 2}});
    ASSERT_EQ(pdfNamedDestinations(book).value(QStringLiteral("a")), 2);
    QByteArray badOffset = book;
    badOffset.replace(book.lastIndexOf("startxref") + 10, 3, "999");
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("%PDF-1.4\n"),
        book.left(book.size() / 2),
        badOffset,
        QByteArray("%PDF-1.4\nxref\n0 1\n0000000000 65535 f \ntrailer\n<< /Root 1 0 R >>\nstartxref\n9\n%%EOF\n"),
        QByteArray("%PDF-1.4\ntrailer << /Root [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[ >>\n"
                   "startxref\n9\n"),
        // A file without pages: no destination to read, none to write.
        builtPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}),
    };
    for (const QByteArray &c : cases) {
        SCOPED_TRACE(c.left(40).toStdString());
        EXPECT_TRUE(pdfNamedDestinations(c).isEmpty());
        EXPECT_TRUE(namedDestinationsUpdate(c, {{"a", 1}}).isEmpty());
    }
    // A file whose last update was cut off reads as it was before that update, as viewers read it.
    const QByteArray cut = book.left(book.size() - 30);
    EXPECT_TRUE(pdfNamedDestinations(cut).isEmpty());
    EXPECT_EQ(pdfNamedDestinations(cut + namedDestinationsUpdate(cut, {{"b", 1}})), (QMap<QString, int>{{"b", 1}}));
}
