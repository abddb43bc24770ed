/*
 * Runs the print dialog: a page preview beside the plot area, unit, scale, origin and printer
 * controls, all working on the shared PrintContext c_. The constructor builds the boxes, then
 * loadStartingValues fills them while loading_ blocks applyPrintSettings. applyPrintSettings
 * copies c_.settings and the two checkboxes into applied_, and the preview and every print both
 * use that copy, so a button changes c_.settings first and then applies it. Print sends the pages
 * to a system printer or a PDF file; Pick closes the dialog so that showPrintDialog can let a
 * window be picked and open a fresh dialog. printAllPanels sets c_.panels for one run, so each
 * chosen panel prints as its own page.
 */
#include "gui/printing/FrmPrintDialog.h"

#include "gui/printing/FrmPenAssignment.h"
#include "gui/printing/FrmPrinterSetup.h"
#include "gui/printing/pagePreview.h"
#include "printing/pagePrint.h"
#include "platform/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tambril::gui {

using namespace printing;

QStringList installedPrinters()
{
    // The PDF printer's name comes first, then the installed printers, with any printer of that
    // same name left out, so it appears once.
    QStringList names{kPdfPrinterName};
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        if (name != kPdfPrinterName)
            names << name;
    return names;
}

QString currentPrinter(const QString &chosen, const QStringList &printers)
{
    return printerToUse(chosen, printers, QPrinterInfo::defaultPrinterName());
}

namespace {

QString numberText(double v)
{
    // Ten significant digits with trailing zeros dropped, e.g. 0.1 gives "0.1" and 12345.678901
    // gives "12345.6789".
    return QString::number(v, 'g', 10);
}

} // namespace

FrmPrintDialog::FrmPrintDialog(PrintContext &context, QWidget *parent) : QDialog(parent), c_(context)
{
    setWindowTitle(QStringLiteral("Print Dialog"));
    setModal(true);
    // Without a printer source in the context, the installed printers are listed.
    if (!c_.printers)
        c_.printers = installedPrinters;

    preview = new PagePreview(c_.doc);
    auto *side = new QVBoxLayout;
    side->addWidget(plotAreaBox());
    side->addWidget(parametersBox());
    side->addWidget(panelsLabelMade());
    printerLabel = new QLabel;
    printerLabel->setWordWrap(true);
    side->addWidget(printerLabel);
    side->addStretch();
    side->addLayout(commandButtons());
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(preview, 1);
    layout->addLayout(side);
    // The two unit buttons share a group and exclude each other, so the millimetres toggle fires
    // on every change of unit.
    connect(millimetres, &QRadioButton::toggled, this, &FrmPrintDialog::changeUnit);
    // Scale to Fit greys the length boxes; turning it off reads them back into the settings before
    // the preview is redrawn.
    connect(scaleToFit, &QCheckBox::toggled, this, [this](bool on) {
        plotted->setEnabled(!on);
        drawing->setEnabled(!on);
        if (!on)
            setScale(c_.settings, plotted->text(), drawing->text(), unit());
        applyPrintSettings();
    });
    connect(black, &QCheckBox::toggled, this, [this] { applyPrintSettings(); });
    loadStartingValues();

    resize(900, 560);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// "Select Plot Area": the pen assignments, and the window or the extents.
QGroupBox *FrmPrintDialog::plotAreaBox()
{
    auto *area = new QGroupBox(QStringLiteral("Select Plot Area"));
    auto *pens = new QPushButton(QStringLiteral("Pen Assignments"));
    windowOption = new QRadioButton(QStringLiteral("Window"));
    extentsOption = new QRadioButton(QStringLiteral("Extents"));
    // Kept as a member so that panelsLabelMade, which runs later, can disable it.
    auto *pick = pickButton = new QPushButton(QStringLiteral("Pick <"));
    auto *areaLayout = new QGridLayout(area);
    areaLayout->addWidget(pens, 0, 0, 1, 2);
    areaLayout->addWidget(windowOption, 1, 0);
    areaLayout->addWidget(pick, 1, 1);
    areaLayout->addWidget(extentsOption, 2, 0);
    connect(pens, &QPushButton::clicked, this, &FrmPrintDialog::penAssignments);
    connect(pick, &QPushButton::clicked, this, &FrmPrintDialog::pickClicked);
    return area;
}

// "Addtional Parameters": the unit, scale to fit and black, the origin and the scale.
QGroupBox *FrmPrintDialog::parametersBox()
{
    auto *more = new QGroupBox(QStringLiteral("Addtional Parameters"));
    inches = new QRadioButton(QStringLiteral("Inches"));
    millimetres = new QRadioButton(QStringLiteral("MM"));
    scaleToFit = new QCheckBox(QStringLiteral("Scale to Fit"));
    black = new QCheckBox(QStringLiteral("Black "));
    originX = new QLineEdit;
    originY = new QLineEdit;
    plotted = new QLineEdit;
    drawing = new QLineEdit;
    // The label starts in inches, the unit loadStartingValues checks.
    plottedLabel = new QLabel(printing::plottedLabel(LengthUnit::Inches));
    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(inches);
    unitRow->addWidget(millimetres);
    unitRow->addStretch();
    auto *checks = new QHBoxLayout;
    checks->addWidget(scaleToFit);
    checks->addWidget(black);
    checks->addStretch();
    auto *moreLayout = new QGridLayout(more);
    moreLayout->addLayout(unitRow, 0, 0, 1, 4);
    moreLayout->addLayout(checks, 1, 0, 1, 4);
    moreLayout->addWidget(new QLabel(QStringLiteral("Origin X:")), 2, 0);
    moreLayout->addWidget(originX, 2, 1);
    moreLayout->addWidget(new QLabel(QStringLiteral("Origin Y:")), 2, 2);
    moreLayout->addWidget(originY, 2, 3);
    moreLayout->addWidget(plottedLabel, 3, 0, 1, 2);
    moreLayout->addWidget(new QLabel(QStringLiteral("Drawing")), 3, 3);
    moreLayout->addWidget(plotted, 4, 0, 1, 2);
    auto *equals = new QLabel(QStringLiteral("="));
    equals->setAlignment(Qt::AlignCenter);
    moreLayout->addWidget(equals, 4, 2);
    moreLayout->addWidget(drawing, 4, 3);
    return more;
}

// The panels of a Print All, said above the printer.
QLabel *FrmPrintDialog::panelsLabelMade()
{
    panelsLabel = new QLabel;
    panelsLabel->setWordWrap(true);
    // Shown only for a Print All, when panels were passed in.
    panelsLabel->setVisible(!c_.panels.empty());
    if (!c_.panels.empty()) {
        // Print All: every chosen panel is a page of its own; a window picked is no panel.
        panelsLabel->setText(
            QStringLiteral("Print All: panel%1 %2, one page each. The preview shows panel %3.")
                .arg(c_.panels.size() == 1 ? QString() : QStringLiteral("s"),
                     printing::panelNumbers(c_.panels).join(QStringLiteral(", ")),
                     QString::number(c_.panels.front().number)));
        // In Print All the pages are the panels, so picking a window is disabled.
        pickButton->setEnabled(false);
    }
    return panelsLabel;
}

// Update View, Select Printer, Print, Exit and Print to PDF File.
QGridLayout *FrmPrintDialog::commandButtons()
{
    auto *update = new QPushButton(QStringLiteral("Update View"));
    auto *setup = new QPushButton(QStringLiteral("Select Printer"));
    auto *print = new QPushButton(QStringLiteral("Print"));
    auto *exit = new QPushButton(QStringLiteral("Exit"));
    auto *pdf = new QPushButton(QStringLiteral("Print to PDF File"));
    auto *buttons = new QGridLayout;
    buttons->addWidget(update, 0, 0);
    buttons->addWidget(setup, 0, 1);
    buttons->addWidget(print, 1, 0);
    buttons->addWidget(exit, 1, 1);
    buttons->addWidget(pdf, 2, 0, 1, 2);
    connect(update, &QPushButton::clicked, this, &FrmPrintDialog::updateView);
    connect(setup, &QPushButton::clicked, this, &FrmPrintDialog::selectPrinter);
    connect(print, &QPushButton::clicked, this, &FrmPrintDialog::printClicked);
    connect(exit, &QPushButton::clicked, this, &FrmPrintDialog::exitClicked);
    connect(pdf, &QPushButton::clicked, this, &FrmPrintDialog::printToPdfFile);
    return buttons;
}

// Loading: the settings read again, the boxes at their starting values.
void FrmPrintDialog::loadStartingValues()
{
    // Every opening reloads the stored program settings, so the origin boxes start from what
    // storeOrigin last wrote.
    readSettings(c_.programSettings, c_.store);
    windowOption->setChecked(true);
    inches->setChecked(true);
    // The plotted length always starts at 12, in inches.
    plotted->setText(QStringLiteral("12"));
    drawing->setText(numberText(c_.settings.printScale.drawingUnits));
    originX->setText(numberText(c_.programSettings.printOffsetX));
    originY->setText(numberText(c_.programSettings.printOffsetY));
    // Pen widths are reset to their defaults on each opening, so edits last only while this dialog
    // is open.
    c_.settings.penWidths = defaultPenWidths();
    // These toggles fire while loading_ is still set, so the preview is not drawn yet.
    scaleToFit->setChecked(c_.settings.rememberScaleToFit);
    black->setChecked(c_.settings.rememberBlack);
    for (QLineEdit *origin : {originX, originY})
        if (!numberOf(origin->text()))
            origin->setText(QStringLiteral("0"));
    setOrigin(c_.settings, originX->text(), originY->text(), unit());
    // A drawing length that is no number, or none at all (a drawing without its scale), is 1.
    if (!numberOf(drawing->text()) || *numberOf(drawing->text()) <= 0)
        drawing->setText(QStringLiteral("1"));
    setScale(c_.settings, plotted->text(), drawing->text(), unit());
    c_.settings.printerName = currentPrinter(c_.settings.printerName, c_.printers());
    c_.settings.page = defaultPageLayout();
    // Cleared only now, so the preview is drawn once, from complete settings.
    loading_ = false;
    applyPrintSettings();

}

FrmPrintDialog::~FrmPrintDialog() = default;

LengthUnit FrmPrintDialog::unit() const
{
    return millimetres->isChecked() ? LengthUnit::Millimetres : LengthUnit::Inches;
}

void FrmPrintDialog::changeUnit()
{
    const LengthUnit to = unit();
    // Returns when the unit has not changed, so each switch converts the lengths only once.
    if (to == shownUnit_)
        return;
    // Only the paper lengths are converted; the drawing length is in drawing units and stays as it
    // is.
    for (QLineEdit *box : {plotted, originX, originY})
        box->setText(convertLength(box->text(), shownUnit_, to));
    shownUnit_ = to;
    plottedLabel->setText(printing::plottedLabel(to));
}

void FrmPrintDialog::applyPrintSettings(bool alwaysScale)
{
    if (loading_)
        return;
    applied_ = c_.settings;
    // Passing true turns scaling off in this copy only; c_.settings and the checkbox keep their
    // values.
    applied_.scaleToFit = scaleToFit->isChecked() && !alwaysScale;
    applied_.black = black->isChecked();
    printerLabel->setText(QStringLiteral("Printer: %1\n%2, %3").arg(
        c_.settings.printerName, c_.settings.page.pageSize().name(),
        c_.settings.page.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")));
    // The preview is drawn from applied_, the same copy that pages() prints.
    preview->show(applied_);
}

void FrmPrintDialog::updateView()
{
    // All three boxes must be numbers before anything is stored; setScale below also rejects
    // lengths that are not above zero.
    if (!numberOf(originX->text()) || !numberOf(originY->text()) || !numberOf(drawing->text())) {
        c_.ui.message(QStringLiteral("Please input required data."), Icon::Warning);
        return;
    }
    setOrigin(c_.settings, originX->text(), originY->text(), unit());
    if (!setScale(c_.settings, plotted->text(), drawing->text(), unit())) {
        c_.ui.message(QStringLiteral("Please input required data."), Icon::Warning,
                      QStringLiteral("The plotted and drawing lengths must be numbers above zero."));
        return;
    }
    applyPrintSettings();
}

void FrmPrintDialog::selectPrinter()
{
    FrmPrinterSetup setup(c_.printers(), c_.settings.printerName, c_.settings.page, this);
    if (setup.exec() == QDialog::Accepted) {
        c_.settings.printerName = setup.printer();
        c_.settings.page = setup.page();
    }
    // Applied even after Cancel, so the preview shows whatever printer and page the settings now
    // hold.
    applyPrintSettings(true);
}

void FrmPrintDialog::penAssignments()
{
    FrmPenAssignment pens(c_.settings.penWidths, c_.doc.palette, this);
    // The pen dialog writes c_.settings.penWidths only on OK; the preview is redrawn either way.
    pens.exec();
    applyPrintSettings();
}

std::vector<PrintSettings> FrmPrintDialog::pages() const
{
    // One page from applied_ normally, or one page for each chosen panel in Print All.
    if (c_.panels.empty())
        return {applied_};
    return panelPages(applied_, c_.panels);
}

bool FrmPrintDialog::printToSystemPrinter(const QString &name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // The name may be stale if the printer was removed after the list was read, so it is checked
    // here first.
    if (info.isNull()) {
        c_.ui.message(QStringLiteral("The printer \"%1\" is not installed any more; nothing was printed.").arg(name), Icon::Error);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(applied_.page);
    // An unsaved drawing prints under the product name.
    printer.setDocName(c_.doc.path().isEmpty() ? QStringLiteral("TAMBRIL") : c_.doc.path());
    return printPages(c_.doc, pages(), printer, false);
}

void FrmPrintDialog::printClicked()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    c_.settings.windowPrint = false;
    // Lets the wait cursor show before the print starts.
    QApplication::processEvents();
    // The PDF printer's name sends the job down the file route, which asks for a file name instead
    // of printing.
    if (c_.settings.printerName == kPdfPrinterName) {
        // TAMBRIL's PDF printer writes a file: its name is asked as for Print to PDF File.
        QApplication::restoreOverrideCursor();
        printToPdfFile();
        return;
    }
    printToSystemPrinter(c_.settings.printerName);
    QApplication::processEvents();
    QApplication::restoreOverrideCursor();
}

void FrmPrintDialog::printToPdfFile()
{
    // With no PDF printer listed, an error is shown and nothing changes.
    const QString pdfPrinter = firstPdfPrinter(c_.printers());
    if (pdfPrinter.isEmpty()) {
        c_.ui.message(kNoPdfPrinterMessage, Icon::Error);
        return;
    }
    c_.settings.printerName = pdfPrinter;
    // Choosing the PDF route resets the printer and page layout in the settings, and the preview
    // is redrawn with them before printing.
    c_.settings.page = defaultPageLayout();
    applyPrintSettings();
    if (pdfPrinter != kPdfPrinterName) {
        // A system printer of the PDF driver's name prints like any other; it takes no escapes.
        printToSystemPrinter(pdfPrinter);
        return;
    }
    // The context may supply the file name, otherwise a save dialog asks for it.
    const QString path = c_.askPdfPath ? c_.askPdfPath(this)
                                       : QFileDialog::getSaveFileName(this, QStringLiteral("Save Printing to a PDF File"),
                                                                      QString(), QStringLiteral("Print File(*.pdf)"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    printing::printToPdfFile(c_.pdfPrinter, path, applied_.page,
                             [this](QPagedPaintDevice &device) { return printPages(c_.doc, pages(), device, true); }, c_.ui);
    QApplication::restoreOverrideCursor();
}

void FrmPrintDialog::storeOrigin()
{
    // Each offset is stored only when its box holds a number, so a bad box keeps the stored value.
    const QString keys[2] = {QStringLiteral("xOFF"), QStringLiteral("yOFF")};
    const QLineEdit *boxes[2] = {originX, originY};
    for (int i = 0; i < 2; ++i)
        if (numberOf(boxes[i]->text()))
            c_.store.write(kAppName, kEditorSection, keys[i], boxes[i]->text().trimmed());
}

void FrmPrintDialog::exitClicked()
{
    storeOrigin();
    c_.settings.windowPrint = false;
    // Exit is not a pick, so showPrintDialog will not reopen the dialog.
    QDialog::accept();
}

void FrmPrintDialog::pickClicked()
{
    storeOrigin();
    c_.settings.rememberBlack = black->isChecked();
    c_.settings.rememberScaleToFit = scaleToFit->isChecked();
    c_.settings.windowPrint = true;
    pick_ = true;
    // pick_ tells showPrintDialog that a window is to be picked; the remembered checkboxes carry
    // into the next dialog.
    QDialog::accept();
}

void FrmPrintDialog::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar is not a window pick either.
    c_.settings.windowPrint = false;
    QDialog::closeEvent(event);
}

void showPrintDialog(PrintContext &context, QWidget *parent)
{
    // Each pass opens a fresh dialog. It ends when the dialog closed without Pick, when there is
    // no pickWindow callback, or when the callback returns false; otherwise the picked window is
    // in the settings and the dialog opens again.
    for (;;) {
        FrmPrintDialog dialog(context, parent);
        dialog.exec();
        if (!dialog.pickRequested() || !context.pickWindow || !context.pickWindow(context.settings))
            return;
    }
}

void printDraw(PrintContext &context, const drawing::Box &currentView, double drawingScale, QWidget *parent)
{
    // The settings are set from the current view and drawing scale before the dialog opens.
    printing::printDraw(context.settings, currentView, drawingScale);
    showPrintDialog(context, parent);
}

void printAllPanels(PrintContext &context, const std::vector<printing::PanelWindow> &panelWindows,
                    const std::vector<int> &chosen, double drawingScale, QWidget *parent)
{
    std::vector<printing::PanelWindow> panels = chosenPanels(panelWindows, chosen);
    // When no chosen panel is found, nothing opens.
    if (panels.empty())
        return;
    // The settings start from the first panel's window, the panel the preview shows.
    printing::printSelectedPanel(context.settings, panels.front().window, drawingScale);
    context.panels = std::move(panels);
    FrmPrintDialog dialog(context, parent);
    dialog.exec();
    // Cleared after the dialog, so later print dialogs print a single page again.
    context.panels.clear();
}

} // namespace tambril::gui
