// The PDF printer device and printing panels through it, checked with poppler: the escapes kept,
// pages per chosen panel, paper, document information, texts as text, positions and pen widths
// measured on the rendered pages, and failures that leave nothing under the chosen name.
#include "printing/pagePrint.h"
#include "printing/panelPrinting.h"
#include "printing/pdfPrinter.h"
#include "printingFixture.h"
#include "support/pdfTools.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tambril;
using namespace tambril::printing;
using namespace tambril::test;

TEST(PdfPrinter, EscapesAreTakenInOrderAndKeptForTheNextDocument)
{
    RecordingViewer viewer;
    PdfPrinter printer(viewer);
    sendPdfEscapes(printer, QStringLiteral("/tmp/x/sheet \u00e9.pdf"));
    const PdfPrinter::Settings &s = printer.settings();
    EXPECT_EQ(s.fileName, QStringLiteral("/tmp/x/sheet \u00e9.pdf"));
    for (const QString &v : {s.author, s.title, s.subject})
        EXPECT_EQ(v, "TAMBRIL - PDF Document");
    EXPECT_EQ(s.keywords, "TAMBRIL");
    EXPECT_EQ(s.creator, "TAMBRIL PDF Printer Driver");
    EXPECT_EQ(s.compression, (std::array<qint32, 5>{1, 1, 0, 1, 2}));
    EXPECT_TRUE(s.runApp);
    EXPECT_EQ(s.application, "");

    // The blocks as a driver receives them.
    EXPECT_EQ(printer.escape(PdfCompression, QByteArray::fromHex("0000000001000000010000000700000009000000")), 1);
    EXPECT_EQ(printer.settings().compression, (std::array<qint32, 5>{0, 1, 1, 7, 9}));
    EXPECT_EQ(printer.escape(PdfCompression, QByteArray(12, '\0')), 0); // too short: refused
    EXPECT_EQ(printer.escape(PdfTitle, QByteArray("Two\0ignored", 11)), 1);
    EXPECT_EQ(printer.settings().title, "Two");
    EXPECT_EQ(printer.escape(-5503, QByteArray("x\0", 2)), 0);
    setPdfRunApp(printer, false, QStringLiteral("viewer"));
    EXPECT_FALSE(printer.settings().runApp);
    setPdfRunApp(printer, true, QStringLiteral("okular"));
    EXPECT_EQ(printer.settings().application, "okular");

    // Printer names that take the escapes.
    const struct {
        const char *name;
        bool pdf;
    } names[] = {{"TAMBRIL PDF", true},       {"PDF-XChange Developer 4", true}, {"pdf-xchange de printer", true},
                 {"PDF-XChange Standard", false}, {"Tambril pdf", false},       {"Office laser", false}};
    for (const auto &n : names)
        EXPECT_EQ(isPdfPrinterName(QString::fromLatin1(n.name)), n.pdf) << n.name;
    EXPECT_EQ(firstPdfPrinter({"Office laser", "PDF-XChange Standard", "PDF-XCHANGE DEVELOPER 5", "TAMBRIL PDF"}),
              "PDF-XCHANGE DEVELOPER 5");
    EXPECT_FALSE(pdfPrinterAvailable({"Office laser"}));
}

namespace {

struct Printed {
    QTemporaryDir dir;
    std::unique_ptr<drawing::Document> doc = fixtureDocument();
    RecordingViewer viewer;
    PdfPrinter printer{viewer};
    QString pdf = dir.filePath(QStringLiteral("panels.pdf"));
    QString error;
    bool ok = false;
    explicit Printed(const std::vector<int> &chosen)
    {
        const QString dxf = writeFixture(dir.path());
        const PanelWindowsRead windows = printPanelAll(dxf);
        EXPECT_TRUE(windows.ok) << windows.error.toStdString();
        ok = printPanelsToPdf(*doc, chosenPanels(windows.windows, chosen), drawingScaleOf(*doc), PrintSettings(), printer, pdf,
                              &error);
    }
};

} // namespace

TEST(PanelPdf, ChosenPanelsArePagesAtTrueScaleWithTextsFontsAndPens)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdffonts, pdftoppm) is not installed";
    Printed p({3, 1, 7}); // 7 has no window: skipped
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(QDir(p.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "the DXF, its panel file, the PDF";
    EXPECT_EQ(p.viewer.opened, QStringList{"|" + p.pdf}); // the desktop's viewer opens the finished file

    const PdfInfo info = pdfInfo(p.pdf);
    EXPECT_EQ(info.pages, 2);
    EXPECT_EQ(info.pageSize, QSizeF(1224, 792)); // 17 x 11 inches, landscape
    for (const char *key : {"Title", "Author", "Subject"})
        EXPECT_EQ(info.field.value(QLatin1String(key)), "TAMBRIL - PDF Document") << key;
    EXPECT_EQ(info.field.value("Keywords"), "TAMBRIL");
    EXPECT_EQ(info.field.value("Creator"), "TAMBRIL PDF Printer Driver");

    // Panel 3 first, then panel 1; every text selectable, every font embedded.
    EXPECT_TRUE(pdfText(p.pdf, 1).contains("PANEL THREE"));
    EXPECT_FALSE(pdfText(p.pdf, 1).contains("PANEL ONE"));
    const QString second = pdfText(p.pdf, 2);
    EXPECT_TRUE(second.contains("PANEL ONE OUTLINE")) << second.toStdString();
    EXPECT_TRUE(second.contains("ROMAN STROKES")) << second.toStdString();
    // Vector output: no picture of the page, every line and text drawn as such.
    const QStringList images = runProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), p.pdf})
                                   .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 2) << "only pdfimages' two heading lines";
    const QStringList fonts = pdfFonts(p.pdf);
    EXPECT_FALSE(fonts.isEmpty());
    for (const QString &f : fonts)
        EXPECT_TRUE(f.contains(QRegularExpression(QStringLiteral(" yes +(yes|no) +yes ")))) << f.toStdString();

    // Panel 1 on paper: its window (widened by 10 units) from the paper's lower left corner at
    // 500 units an inch, so the red line at x 1000 lies 1010 / 500 = 2.02 inches from the left
    // edge, the grey one at 3000 6.02 inches; half way up the page both are there.
    const int dpi = 300;
    const QImage page = pdfPage(p.pdf, 2, dpi);
    ASSERT_EQ(page.size(), QSize(17 * dpi, 11 * dpi));
    const std::vector<DarkRun> runs = darkRuns(page, page.height() / 2);
    const auto runNear = [&](double inches) -> const DarkRun * {
        for (const DarkRun &r : runs)
            if (std::abs(r.centre() / dpi - inches) < 0.05)
                return &r;
        return nullptr;
    };
    const DarkRun *red = runNear(2.02), *grey = runNear(6.02);
    ASSERT_TRUE(red && grey) << runs.size() << " dark runs";
    EXPECT_NEAR(red->centre() / dpi, 2.02, 0.01);
    EXPECT_NEAR(grey->centre() / dpi, 6.02, 0.01);
    // Pens by colour: 0.508 mm (6 pixels at 300 dpi) for colour 1, 0.05 mm for colour 8.
    EXPECT_NEAR(red->length, 0.508 / 25.4 * dpi, 1.5);
    EXPECT_LE(grey->length, 2);
    // Colours 1 to 6 print black.
    const QColor c = page.pixelColor(int(red->centre()), page.height() / 2);
    EXPECT_LT(std::max({c.red(), c.green(), c.blue()}), 60) << c.name().toStdString();
    // The line's ends: from 510 / 500 = 1.02 to 5010 / 500 = 10.02 inches above the paper's bottom.
    int top = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        if (qGray(page.pixel(int(red->centre()), y)) < 200) {
            bottom = y;
            if (top < 0)
                top = y;
        }
    EXPECT_NEAR(11 - double(bottom) / dpi, 1.02, 0.01 + 0.508 / 25.4 / 2);
    EXPECT_NEAR(11 - double(top) / dpi, 10.02, 0.01 + 0.508 / 25.4 / 2);
    // The palette is the drawing's own again.
    EXPECT_EQ(p.doc->palette[1], qRgb(255, 0, 0));
}

TEST(PanelPdf, FailuresLeaveNothingUnderTheChosenName)
{
    RecordingViewer viewer;
    PdfPrinter printer(viewer);
    std::unique_ptr<drawing::Document> doc = fixtureDocument();
    const auto printOnePage = [&](QPagedPaintDevice &device) { return printIt(*doc, PrintSettings(), device, true); };
    QTemporaryDir dir;

    // Cancelled save dialog: nothing printed, nothing said.
    RecordingUi ui;
    EXPECT_EQ(printToPdfFile(printer, QString(), defaultPageLayout(), printOnePage, ui), PdfPrintResult::Cancelled);
    EXPECT_TRUE(ui.messages.empty());

    // A folder that cannot be written (the system's own when this user may write anywhere), a
    // folder that does not exist: the message, and no file.
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool lockHolds = ::access(QFile::encodeName(locked).constData(), W_OK) != 0;
    const QString unwritable = lockHolds ? QDir(locked).filePath(QStringLiteral("a.pdf")) : QStringLiteral("/proc/tambril-print.pdf");
    for (const QString &target : {unwritable, dir.filePath(QStringLiteral("missing/b.pdf"))}) {
        RecordingUi said;
        EXPECT_EQ(printToPdfFile(printer, target, defaultPageLayout(), printOnePage, said), PdfPrintResult::Failed);
        ASSERT_EQ(said.messages.size(), 1u) << target.toStdString();
        EXPECT_EQ(said.messages[0].text, kPdfNotWrittenMessage);
        EXPECT_EQ(said.messages[0].icon, Icon::Error);
        EXPECT_FALSE(said.messages[0].detail.isEmpty());
        EXPECT_FALSE(QFile::exists(target));
    }
    if (lockHolds) {
        EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A page the device refuses: the file that was there stays as it was.
    const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    RecordingUi said;
    EXPECT_EQ(printToPdfFile(printer, kept, defaultPageLayout(), [](QPagedPaintDevice &) { return false; }, said),
              PdfPrintResult::Failed);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
    EXPECT_TRUE(viewer.opened.isEmpty());
}
