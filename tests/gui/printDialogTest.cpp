// The print dialog and the pen assignment over the sample project's sheets: loading, the boxes,
// Print to PDF File through TAMBRIL's PDF printer, cancelling, a printer that is gone, Print All
// in the order chosen; and their screenshots.
#include "drawing/dxfReader.h"
#include "drawing/palette.h"
#include "database/database.h"
#include "database/dialect.h"
#include "gui/printing/FrmPenAssignment.h"
#include "gui/printing/FrmPrintDialog.h"
#include "gui/printing/dataPrinting.h"
#include "guiSupport.h"
#include "platform/settingsStore.h"
#include "platform/settings.h"
#include "support/pdfTools.h"
#include "support/testSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::gui;
using namespace tambril::test;

namespace {

// The sample project's sheets, made once for the whole test program.
struct SampleSheets {
    // The directory lives as long as the static that owns it, so the generated DXF stays on disk
    // for the whole test program; dxf is declared after dir because its initialiser uses dir.
    QTemporaryDir dir;
    QString dxf = dir.filePath(QStringLiteral("sample.dxf"));
    SampleSheets()
    {
        // Runs the sheets program on the sample project to write the DXF; a non-zero exit is
        // reported with its error output but does not stop the tests.
        const ProgramOutcome r = runProgram(binaryPath(QStringLiteral("tambril-sheets")),
                                            {tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj")),
                                             QStringLiteral("--dxf"), dxf, QStringLiteral("--quiet")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
    }
};
const SampleSheets &sampleSheets()
{
    // Built on the first call only, so the external program runs once however many tests use it,
    // and never for tests that do not ask.
    static const SampleSheets sheets;
    return sheets;
}

// Holds one print setup per test; the members are initialised in declaration order, which matters
// because store needs dir, pdfPrinter needs viewer and context binds to *doc and the others.
struct Desk {
    QTemporaryDir dir;
    std::unique_ptr<drawing::Document> doc;
    printing::PrintSettings settings;
    Settings programSettings;
    QSettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
    RecordingViewer viewer;
    printing::PdfPrinter pdfPrinter{viewer};
    RecordingUi ui;
    // The four trailing braces leave the remaining context members value-initialised; the
    // constructor then fills in the printer list.
    PrintContext context{*doc, settings, programSettings, store, pdfPrinter, ui, {}, {}, {}, {}};
    std::vector<printing::PanelWindow> panels;
    double drawingScale = 0;

    Desk() : doc(drawing::readDrawingFile(sampleSheets().dxf).document)
    {
        EXPECT_TRUE(doc);
        // A fixed list of printers, so the dialog never asks the system which printers are
        // installed.
        context.printers = [] { return QStringList{printing::kPdfPrinterName, QStringLiteral("Office Laser")}; };
        panels = printing::printPanelAll(sampleSheets().dxf).windows;
        drawingScale = printing::drawingScaleOf(*doc);
        // Puts the first panel's window into settings, so a dialog opened on a Desk previews panel
        // 1.
        printing::printSelectedPanel(settings, panels.at(0).window, drawingScale);
    }
};

} // namespace

TEST(PrintDialog, LoadsBoxesAndWritesThePdfOfItsPanel)
{
    Desk d;
    // Stored before the dialog is built, because the dialog reads origin X from the settings store
    // when it loads.
    d.store.write(kAppName, kEditorSection, QStringLiteral("xOFF"), QStringLiteral("0.5"));
    FrmPrintDialog dialog(d.context);
    EXPECT_EQ(dialog.windowTitle(), "Print Dialog");
    EXPECT_EQ(dialog.plotted->text(), "12");
    EXPECT_EQ(dialog.drawing->text(), "6000"); // 12 x the sheets' 500 feet an inch
    EXPECT_EQ(dialog.originX->text(), "0.5");
    EXPECT_EQ(dialog.originY->text(), "0");
    EXPECT_TRUE(dialog.windowOption->isChecked());
    EXPECT_TRUE(dialog.inches->isChecked());
    // The 0.5 inch origin is applied in millimetres: 0.5 x 25.4 = 12.7.
    EXPECT_DOUBLE_EQ(dialog.applied().printOffsetX, 12.7);
    // The page is 17 by 11 inches, landscape.
    EXPECT_EQ(dialog.applied().page.fullRect(QPageLayout::Inch).size(), QSizeF(17, 11));

    // Millimetres: Plotted and the origin converted, the label changed; back again.
    dialog.millimetres->setChecked(true);
    EXPECT_EQ(dialog.plottedLabel->text(), "Plotted MM");
    // Switching units converts the plotted value: 12 x 25.4 = 304.8.
    EXPECT_EQ(dialog.plotted->text(), "304.8");
    EXPECT_EQ(dialog.originX->text(), "12.7");
    // The drawing scale is in drawing units, so the unit switch leaves it unchanged.
    EXPECT_EQ(dialog.drawing->text(), "6000");
    dialog.inches->setChecked(true);
    EXPECT_EQ(dialog.plotted->text(), "12");

    // Update View without numbers.
    dialog.originY->setText(QStringLiteral("abc"));
    // A non-numeric origin gives one warning; the origin is reset afterwards so that later steps
    // are not stopped by it.
    dialog.updateView();
    ASSERT_EQ(d.ui.messages.size(), 1u);
    EXPECT_EQ(d.ui.messages[0].text, "Please input required data.");
    EXPECT_EQ(d.ui.messages[0].icon, Icon::Warning);
    dialog.originY->setText(QStringLiteral("0"));

    // Print to PDF File: cancelled, then written.
    QStringList answers{QString(), d.dir.filePath(QStringLiteral("panel.pdf"))};
    // Each call takes the next answer: first an empty path, which counts as cancelling, then the
    // real file.
    d.context.askPdfPath = [&](QWidget *) { return answers.takeFirst(); };
    dialog.printToPdfFile();
    EXPECT_TRUE(QDir(d.dir.path()).entryList({"*.pdf"}).isEmpty());
    // Cancelling the file prompt leaves the PDF printer selected.
    EXPECT_EQ(d.settings.printerName, printing::kPdfPrinterName) << "the PDF printer stays the current one";
    dialog.printToPdfFile();
    // Still one message, so the successful write added none.
    EXPECT_EQ(d.ui.messages.size(), 1u);
    ASSERT_TRUE(QFile::exists(d.dir.filePath(QStringLiteral("panel.pdf"))));
    EXPECT_EQ(d.viewer.opened, QStringList{"|" + d.dir.filePath(QStringLiteral("panel.pdf"))});
    if (havePoppler()) {
        const PdfInfo info = pdfInfo(d.dir.filePath(QStringLiteral("panel.pdf")));
        EXPECT_EQ(info.pages, 1);
        // 1224 by 792 points is 17 by 11 inches at 72 points an inch, the page size checked above.
        EXPECT_EQ(info.pageSize, QSizeF(1224, 792));
        EXPECT_TRUE(pdfText(d.dir.filePath(QStringLiteral("panel.pdf"))).contains("01P"));
    }

    // A printer that is gone: said, nothing printed.
    d.settings.printerName = QStringLiteral("Office Laser");
    dialog.printClicked();
    ASSERT_EQ(d.ui.messages.size(), 2u);
    EXPECT_EQ(d.ui.messages[1].text, "The printer \"Office Laser\" is not installed any more; nothing was printed.");
    // Nothing was printed, so the window-print flag stays off.
    EXPECT_FALSE(d.settings.windowPrint);

    // Exit keeps the origin as shown.
    dialog.originX->setText(QStringLiteral("1.25"));
    dialog.exitClicked();
    // Exit writes origin X back to the store as it is shown in the box.
    EXPECT_EQ(d.store.read(kAppName, kEditorSection, QStringLiteral("xOFF")).value_or(QString()), "1.25");
}

TEST(PrintDialog, PickKeepsBlackAndScaleToFit)
{
    Desk d;
    int picks = 0;
    std::vector<drawing::Box> shown;
    // Every pick selects the same corners, (100, 200) and (-50, 0); the first call returns true
    // and the second returns false.
    d.context.pickWindow = [&](printing::PrintSettings &s) {
        printing::selectDrawArea(s, QPointF(100, 200), QPointF(-50, 0));
        return ++picks < 2; // the second pick is cancelled
    };
    // The first showing picks with Black and Scale to Fit ticked, the second picks again; the
    // cancelled pick brings no third.
    const auto act = [&] {
        // printDraw blocks in the dialog's modal loop, so the test acts from a timer that polls
        // for the active dialog every 20 ms.
        auto *dialog = qobject_cast<FrmPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("seen").toBool())
            return;
        // Marks this dialog instance so that later ticks do nothing until a new dialog is shown.
        dialog->setProperty("seen", true);
        shown.push_back(dialog->applied().printWindow);
        if (shown.size() == 1) {
            dialog->black->setChecked(true);
            dialog->scaleToFit->setChecked(true);
        } else {
            EXPECT_TRUE(dialog->black->isChecked());
            EXPECT_TRUE(dialog->scaleToFit->isChecked());
            // With Scale to Fit ticked, the Plotted box is disabled.
            EXPECT_FALSE(dialog->plotted->isEnabled());
        }
        QTest::mouseClick(dialog->pickButton, Qt::LeftButton);
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, act);
    timer.start(20);
    // Returns only once no dialog is left; a successful pick shows the dialog again, and a
    // cancelled one ends the loop.
    printDraw(d.context, d.panels[1].window, d.drawingScale);
    timer.stop();
    ASSERT_EQ(shown.size(), 2u);
    // The first showing uses panel 2's window unchanged; Print All below uses windows expanded by
    // 10.
    EXPECT_EQ(shown[0].rect(), d.panels[1].window.rect());
    // The corners are normalised: x from -50 to 100 and y from 0 to 200 give a width of 150 and a
    // height of 200.
    EXPECT_EQ(shown[1].rect(), QRectF(-50, 0, 150, 200));
    EXPECT_EQ(picks, 2);
}

// Print All: one dialog over the chosen panels in the order chosen (a number without a window
// skipped), showing the first; its Print to PDF File writes every panel as a page of one PDF,
// through "TAMBRIL PDF" by Print as well; "Pick <" is not offered (a picked window is no panel).
TEST(PrintDialog, PrintAllIsOneDialogAndOneDocumentInTheChosenOrder)
{
    Desk d;
    const QString pdf = d.dir.filePath(QStringLiteral("panels.pdf"));
    d.context.askPdfPath = [&](QWidget *) { return pdf; };
    d.settings.printerName = printing::kPdfPrinterName;
    int dialogs = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<FrmPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("seen").toBool())
            return;
        dialog->setProperty("seen", true);
        ++dialogs;
        // Panel numbers are 1-based, so the chosen panel 2 is panels[1].
        EXPECT_EQ(dialog->applied().printWindow.rect(), d.panels[1].window.expanded(10).rect()) << "the first chosen";
        EXPECT_FALSE(dialog->pickButton->isEnabled());
        EXPECT_TRUE(dialog->panelsLabel->isVisible());
        EXPECT_EQ(dialog->panelsLabel->text(), "Print All: panels 2, 1, one page each. The preview shows panel 2.");
        const std::vector<printing::PrintSettings> pages = dialog->pages();
        EXPECT_EQ(pages.size(), 2u);
        if (pages.size() == 2) {
            EXPECT_EQ(pages[0].printWindow.rect(), d.panels[1].window.expanded(10).rect());
            EXPECT_EQ(pages[1].printWindow.rect(), d.panels[0].window.expanded(10).rect());
        }
        // Print is found by its text; with the PDF printer selected and askPdfPath fixed, it
        // writes every page to panels.pdf.
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Print"))
                QTest::mouseClick(b, Qt::LeftButton);
        dialog->exitClicked();
    });
    timer.start(20);
    // Order {2, 7, 1}: panel 7 has no window and is skipped, so the pages are panel 2 and then
    // panel 1.
    printAllPanels(d.context, d.panels, {2, 7, 1}, d.drawingScale);
    timer.stop();
    EXPECT_EQ(dialogs, 1);
    // Print All clears the context's panel list when it ends.
    EXPECT_TRUE(d.context.panels.empty()) << "the next Print prints one window again";
    EXPECT_TRUE(d.ui.messages.empty()) << d.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFile::exists(pdf));
    if (havePoppler()) {
        EXPECT_EQ(pdfInfo(pdf).pages, 2);
        // Page 1 is panel 2 and page 2 is panel 1, following the chosen order rather than the
        // panel numbers.
        EXPECT_TRUE(pdfText(pdf, 1).contains("02P"));
        EXPECT_TRUE(pdfText(pdf, 2).contains("01P"));
    }

    // Nothing chosen that has a window: no dialog.
    dialogs = 0;
    timer.start(20);
    // With only panel 7 chosen there is no page, so no dialog is shown and the timer finds none.
    printAllPanels(d.context, d.panels, {7}, d.drawingScale);
    timer.stop();
    EXPECT_EQ(dialogs, 0);
}

TEST(PenAssignment, RowsApplyAndOk)
{
    std::array<double, printing::kPenCount> widths = printing::defaultPenWidths();
    const std::array<QRgb, 256> palette = drawing::standardPalette();
    FrmPenAssignment pens(widths, palette);
    EXPECT_EQ(pens.windowTitle(), "Pen Assignments");
    // One row for each of the 256 palette colours.
    ASSERT_EQ(pens.list()->count(), 256);
    pens.list()->setCurrentRow(9);
    // The default assignment for colour 9 is pen 7 with width 0.254.
    EXPECT_EQ(pens.penNumber()->text(), "7");
    EXPECT_EQ(pens.penWidth()->text(), "0.254");
    pens.penWidth()->setText(QStringLiteral("0.35"));
    pens.penNumber()->setText(QStringLiteral("2"));
    pens.apply();
    // Each column is right-aligned in ten characters: colour, pen, width.
    EXPECT_EQ(pens.list()->item(9)->text(), "         9         2      0.35");
    pens.accept();
    EXPECT_EQ(pens.result(), QDialog::Accepted);
    // Accepting writes the edited width into the caller's array; row 0 keeps its default of 0.508.
    EXPECT_DOUBLE_EQ(widths[9], 0.35);
    EXPECT_DOUBLE_EQ(widths[0], 0.508);
}

TEST(PrintDialogScreens, PreviewOfOnePanel)
{
    Desk d;
    FrmPrintDialog dialog(d.context);
    saveScreen(dialog, QStringLiteral("print-dialog-panel"));
}

TEST(PrintDialogScreens, PenAssignment)
{
    std::array<double, printing::kPenCount> widths = printing::defaultPenWidths();
    const std::array<QRgb, 256> palette = drawing::standardPalette();
    FrmPenAssignment pens(widths, palette);
    // A row is selected so that the pen boxes are filled in the screenshot.
    pens.list()->setCurrentRow(1);
    saveScreen(pens, QStringLiteral("pen-assignment"));
}

TEST(PrintGridData, ToThePdfPrinterOrSaysPrintingError)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("grid.mdb"));
    {
        // The inner scope closes the database before printGridData opens it.
        db::Database d = db::Database::create(database);
        d.createTable(QStringLiteral("Working"), {{QStringLiteral("River"), db::FieldType::Text, 20}, {QStringLiteral("Cum Dist"), db::FieldType::Single, 0}});
        d.execute(QStringLiteral("INSERT INTO [Working] VALUES (?, ?)"), {QStringLiteral("Willow Creek"), 1250.5});
    }
    RecordingViewer viewer;
    printing::PdfPrinter pdfPrinter(viewer);
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    // Each case passes a PDF path; the file must exist only after the last case, so the earlier
    // cases must not create it, and the order matters.
    const struct {
        QString printer, answer, table;
        bool printed;
        const char *says;
    } cases[] = {
        {printing::kPdfPrinterName, QString(), QStringLiteral("Working"), false, nullptr},
        {printing::kPdfPrinterName, dir.filePath(QStringLiteral("none/x.pdf")), QStringLiteral("Working"), false, "Printing error..."},
        {printing::kPdfPrinterName, pdf, QStringLiteral("Missing"), false, "Printing error..."},
        {QStringLiteral("Printer That Went Away"), pdf, QStringLiteral("Working"), false, "Printing error..."},
        {printing::kPdfPrinterName, pdf, QStringLiteral("Working"), true, nullptr},
    };
    for (const auto &c : cases) {
        RecordingUi ui;
        EXPECT_EQ(printGridData(database, c.table, c.printer, pdfPrinter, ui, [&](QWidget *) { return c.answer; }), c.printed)
            << c.table.toStdString();
        EXPECT_EQ(ui.messageTexts(), c.says ? QStringList{QLatin1String(c.says)} : QStringList()) << c.answer.toStdString();
        EXPECT_EQ(QFile::exists(pdf), c.printed);
    }
    if (havePoppler()) {
        const QString text = pdfText(pdf);
        // The printed grid holds the database label, both column names and the row's values.
        for (const char *t : {"Database Name: ", "River", "Cum Dist", "Willow Creek", "1250.5"})
            EXPECT_TRUE(text.contains(QLatin1String(t))) << t;
    }
}
