// tambril-sheets --pdf: the sheets of the sample project printed one panel a page, checked with
// poppler; the subset of --pdf-panels in its order; failures that leave no PDF.
#include "support/pdfTools.h"
#include "support/modelNotes.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tambril::test;

namespace {

ProgramOutcome sheets(const QStringList &arguments)
{
    return runProgram(binaryPath(QStringLiteral("tambril-sheets")), arguments);
}

const QString sample = tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj"));

// The panel window file's records: number and lower left corner.
QList<QStringList> panelWindows(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QStringList> out;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            out << QString::fromLatin1(line.trimmed()).split(QLatin1Char(','));
    return out;
}

} // namespace

TEST(SheetsPdf, EveryPanelAPageAtThePlottedScale)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("s.pdf")), dxf = dir.filePath(QStringLiteral("s.dxf"));
    const ProgramOutcome r = sheets({sample, QStringLiteral("--dxf"), dxf, QStringLiteral("--pdf"), pdf, QStringLiteral("--quiet")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(withoutModelNotes(r.err).isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("s.pdf")));
    const QList<QStringList> windows = panelWindows(dir.filePath(QStringLiteral("s.pnl")));
    ASSERT_GE(windows.size(), 2);

    const PdfInfo info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, windows.size());
    EXPECT_EQ(info.pageSize, QSizeF(1224, 792));
    EXPECT_EQ(info.field.value("Title"), "TAMBRIL - PDF Document");
    const QString first = pdfText(pdf, 1);
    for (const char *text : {"FLOOD PROFILES", "STREAM DISTANCE IN FEET", "LEGEND", "1% ANNUAL CHANCE FLOOD"})
        EXPECT_TRUE(first.contains(QLatin1String(text))) << text;

    // The grid's left edge is one plotted inch (hScale 500 units) right of the panel window's
    // corner, and the window is widened by 10 units: (500 + 10) / 500 = 1.02 inches from the
    // paper's left edge, a line running up the page.
    const int dpi = 200;
    const QImage page = pdfPage(pdf, 1, dpi);
    ASSERT_FALSE(page.isNull());
    int found = 0;
    for (const double heightInches : {3.0, 5.0, 7.0}) {
        for (const DarkRun &run : darkRuns(page, int(page.height() - heightInches * dpi)))
            if (std::abs(run.centre() / dpi - 1.02) <= 0.01)
                ++found;
    }
    EXPECT_EQ(found, 3);
}

TEST(SheetsPdf, PanelsOfTheListInItsOrderAndFailures)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("two.pdf"));
    const ProgramOutcome r = sheets({sample, QStringLiteral("--pdf"), pdf, QStringLiteral("--pdf-panels"), QStringLiteral("2,1"),
                                     QStringLiteral("--quiet")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"two.pdf"}) << "no sheets without --dxf";
    EXPECT_EQ(pdfInfo(pdf).pages, 2);
    // The panel number in the title strip: 02P first, then 01P.
    EXPECT_TRUE(pdfText(pdf, 1).contains("02P"));
    EXPECT_TRUE(pdfText(pdf, 2).contains("01P"));

    // Failures: exit code, message, and nothing under the name.
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool lockHolds = ::access(QFile::encodeName(locked).constData(), W_OK) != 0;
    const struct {
        QStringList args;
        int code;
        const char *says;
        QString target;
    } cases[] = {
        {{"--pdf", dir.filePath("x.pdf"), "--pdf-panels", "1,9"}, 2, "--pdf-panels: the run has no panel 9", dir.filePath("x.pdf")},
        {{"--pdf-panels", "1"}, 2, "--pdf-panels needs --pdf", QString()},
        {{"--pdf", dir.filePath("x.pdf"), "--pdf-panels", "1,a"}, 2, "--pdf-panels takes panel numbers", dir.filePath("x.pdf")},
        {{"--pdf", dir.filePath("no/x.pdf")}, 1, "The PDF was not written", dir.filePath("no/x.pdf")},
        {{"--pdf", lockHolds ? QDir(locked).filePath("x.pdf") : QStringLiteral("/proc/tambril-sheets.pdf")}, 1, "The PDF was not written",
         lockHolds ? QDir(locked).filePath("x.pdf") : QStringLiteral("/proc/tambril-sheets.pdf")},
        {{"--pdf", pdf}, 1, "exists; --force replaces it", QString()},
    };
    for (const auto &c : cases) {
        const ProgramOutcome f = sheets(QStringList{sample, "--quiet"} + c.args);
        EXPECT_EQ(f.code, c.code) << c.says << ": " << f.err.toStdString();
        EXPECT_TRUE(f.err.contains(QLatin1String(c.says))) << f.err.toStdString();
        if (!c.target.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.target)) << c.says;
        }
    }
    if (lockHolds) {
        EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"two.pdf"});
}

namespace {

// The words of a page as pdftotext -bbox places them: text and box in points from the page's top
// left corner.
struct PlacedWord {
    QString text;
    QRectF box;
};
QList<PlacedWord> pageWords(const QString &pdf, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<PlacedWord> words;
    for (auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

} // namespace

// At small horizontal scales the panel window and its margin of 10 drawing units outgrow the
// 11 x 17 inch page (10 units are an inch at a scale of 10): such pages are printed scaled to fit,
// and the run says so. Before, the top of every page was cut off (the axis number "95" above the
// grid, 10.96 inches above the paper's lower edge at scale 10). At the usual scales, and at 20
// where the drawing still fits, nothing changes and nothing is said.
TEST(SheetsPdf, PagesThatOutgrowThePaperAreFittedAndSaid)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    const struct {
        const char *hscale;
        bool fitted;
    } cases[] = {{"500", false}, {"20", false}, {"10", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hscale);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
        const ProgramOutcome r = sheets({sample, QStringLiteral("--pdf"), pdf, QStringLiteral("--hscale"), QLatin1String(c.hscale),
                                         QStringLiteral("--pdf-panels"), QStringLiteral("1,2"), QStringLiteral("--quiet")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        if (c.fitted) {
            EXPECT_TRUE(withoutModelNotes(r.err).startsWith(QStringLiteral("tambril-sheets: warning: At the plotted scale the sheets run off the "
                                                        "11 x 17 inch paper")))
                << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("2 of the 2 pages (panels 1, 2) are printed scaled to fit the page, at 81.2% "
                                                      "of the plotted scale.")))
                << r.err.toStdString();
        } else {
            EXPECT_TRUE(withoutModelNotes(r.err).isEmpty()) << r.err.toStdString();
        }
        const PdfInfo info = pdfInfo(pdf);
        ASSERT_EQ(info.pages, 2);
        EXPECT_EQ(info.pageSize, QSizeF(1224, 792));
        for (int page = 1; page <= 2; ++page) {
            const QList<PlacedWord> words = pageWords(pdf, page);
            EXPECT_GT(words.size(), 20);
            for (const PlacedWord &w : words)
                EXPECT_TRUE(QRectF(0, 0, 1224, 792).contains(w.box))
                    << "page " << page << ": \"" << w.text.toStdString() << "\" at " << w.box.top() << " pt from the top";
        }
    }
}
