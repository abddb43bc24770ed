// The editor's printing: Print (the canvas's view), Print All (the panels of the drawing's panel
// window file chosen in Select Panel(s) to print, one page each, in one print dialog), Print All
// to PDF File(s) (the chosen panels as one PDF file, as tambril-sheets --pdf writes it) and
// Printer Setup. The print globals, the PDF printer and the printers are the program's.
#include "gui/editor/FrmVectorDraw.h"
#include "gui/printing/FrmPrinterSetup.h"
#include "gui/profile/frmPanelSelect.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>

namespace tambril::gui {

drawing::Box FrmVectorDraw::currentView() const
{
    const QPointF a = canvas_->toDrawing(QPointF(0, 0));
    const QPointF b = canvas_->toDrawing(QPointF(canvas_->width(), canvas_->height()));
    return drawing::Box(a.x(), a.y(), b.x(), b.y());
}

void FrmVectorDraw::readPanelWindows()
{
    panelWindows_.clear();
    const printing::PanelWindowsRead read = printing::printPanelAll(currentDrawing_);
    if (!read.ok)
        ui_->message(QStringLiteral("The panel window file %1 could not be read: Print All is not offered for this drawing.")
                         .arg(QDir::toNativeSeparators(printing::panelWindowFileOf(currentDrawing_))),
                     Icon::Warning, read.error);
    else
        panelWindows_ = read.windows;
    printAll_->setVisible(!panelWindows_.empty());
    printAllPdf_->setVisible(!panelWindows_.empty());
}

std::optional<PrintContext> FrmVectorDraw::printContext()
{
    if (currentDrawing_.isEmpty() || !printing_)
        return std::nullopt;
    std::optional<PrintContext> context = printing_(*this);
    if (!context)
        return std::nullopt;
    // "Pick <" takes the window's corners on this canvas while the dialog is away; the PDF file's
    // name is asked as this window asks every file name.
    const QPointer<FrmVectorDraw> self(this);
    context->pickWindow = [self](printing::PrintSettings &settings) {
        QPointF first, second;
        if (!self || !self->pickPrintWindow(first, second))
            return false;
        printing::selectDrawArea(settings, first, second);
        return true;
    };
    context->askPdfPath = [self](QWidget *) {
        return self ? self->chooseFile_(QStringLiteral("Save Printing to a PDF File"), QStringLiteral("Print File(*.pdf)"), true)
                    : QString();
    };
    return context;
}

void FrmVectorDraw::printCommand()
{
    std::optional<PrintContext> context = printContext();
    if (context)
        printDraw(*context, currentView(), drawingScale_, this);
}

void FrmVectorDraw::printAllCommand(bool toPdfFile)
{
    if (panelWindows_.empty())
        return;
    std::optional<PrintContext> context = printContext();
    if (!context)
        return;
    // The program's panel choice when there is one: the chosen panels are remembered there.
    PanelSetup own;
    PanelSetup &setup = state_ ? state_->panels : own;
    setup.selectedPanels.clear();
    setup.selectedPanelCount = 0;
    std::vector<int> numbers;
    for (const printing::PanelWindow &w : panelWindows_)
        numbers.push_back(w.number);
    frmPanelSelect chooser(numbers, setup, *ui_, this);
    if (chooser.exec() != QDialog::Accepted || setup.selectedPanels.empty())
        return;
    if (!toPdfFile) {
        printAllPanels(*context, panelWindows_, setup.selectedPanels, drawingScale_, this);
    } else {
        const std::vector<printing::PanelWindow> panels = printing::chosenPanels(panelWindows_, setup.selectedPanels);
        const QString path = context->askPdfPath(this);
        if (panels.empty() || path.isEmpty())
            return;
        // The print dialog's defaults, as the batch program prints: one plotted foot to the
        // sheet's scale, the default pens, the origin at the paper's corner.
        ui_->busy(true);
        QString error;
        std::vector<printing::FittedPanel> fitted;
        const bool written = printing::printPanelsToPdf(*canvas_->document(), panels, drawingScale_, printing::PrintSettings(),
                                                        context->pdfPrinter, path, &error, &fitted);
        ui_->busy(false);
        if (!written)
            ui_->message(printing::kPdfNotWrittenMessage, Icon::Error, error);
        else if (!fitted.empty())
            ui_->message(printing::fittedPanelsMessage(fitted, panels.size()), Icon::Warning);
    }
    canvas_->redraw();
}

void FrmVectorDraw::printerSetup()
{
    std::optional<PrintContext> context = printing_ ? printing_(*this) : std::nullopt;
    if (context) {
        const QStringList printers = context->printers ? context->printers() : installedPrinters();
        FrmPrinterSetup setup(printers, currentPrinter(context->settings.printerName, printers), context->settings.page, this,
                              false);
        if (setup.exec() == QDialog::Accepted)
            context->settings.printerName = setup.printer();
    }
    aFonts_ = QFontDatabase::families();
}

} // namespace tambril::gui
