// The print dialog: a preview of the page, the plot scale as a plotted length equal to a drawing
// length, the origin, black and white, scale to fit, the pens, the printer, printing to the
// current printer and to a PDF file. Reloaded at every showing.
//
// The editor opens it through printDraw (its Print command), coming back here after "Pick <" when
// the editor gives the context a way to pick the window, and through printAllPanels (Print All,
// with the panels chosen in the panel chooser): then the dialog shows the first panel and prints
// every chosen panel, one page each, as one document (one PDF file through "TAMBRIL PDF").
#pragma once

#include "base/ui.h"
#include "drawing/document.h"
#include "platform/settingsStore.h"
#include "printing/panelPrinting.h"
#include "printing/pdfPrinter.h"
#include "printing/printSettings.h"
#include "shell/appState.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tambril::gui {

class PagePreview;

// What the dialog works with; the caller owns every part for the life of the program.
struct PrintContext {
    drawing::Document &doc;
    printing::PrintSettings &settings; // the print globals
    Settings &programSettings;         // the origin read again at every showing
    SettingsStore &store;              // where the origin is kept ("xOFF", "yOFF")
    printing::PdfPrinter &pdfPrinter;
    Ui &ui;
    // "Pick <": the two corners picked on the drawing into the settings (selectDrawArea); false
    // when the pick was cancelled. Unset, "Pick <" only closes the dialog.
    std::function<bool(printing::PrintSettings &)> pickWindow;
    // The PDF file's name from the save dialog, "" when cancelled (tests answer here).
    std::function<QString(QWidget *)> askPdfPath;
    // The printers by name: "TAMBRIL PDF" first, then the system's.
    std::function<QStringList()> printers;
    // Print All: the panels printed, one page each, in this order; empty: the one window.
    std::vector<printing::PanelWindow> panels;
};

// "TAMBRIL PDF" and the printers of the system (QPrinterInfo).
QStringList installedPrinters();
// The printer prints go to: the one chosen while it is among the printers ("no" or nothing is none
// chosen), else the system's
// default printer, else "TAMBRIL PDF".
QString currentPrinter(const QString &chosen, const QStringList &printers);

class FrmPrintDialog : public QDialog {
    Q_OBJECT
public:
    FrmPrintDialog(PrintContext &context, QWidget *parent = nullptr);
    ~FrmPrintDialog() override;

    // Closed by "Pick <": the caller picks the window and shows the dialog again.
    bool pickRequested() const { return pick_; }
    // The settings in force for the preview and the print.
    const printing::PrintSettings &applied() const { return applied_; }
    // The pages Print and Print to PDF File print: the window applied, or one per panel of Print All.
    std::vector<printing::PrintSettings> pages() const;

    // The buttons' actions.
    void updateView();
    void selectPrinter();
    void penAssignments();
    void printClicked();
    void printToPdfFile();
    void exitClicked();
    void pickClicked();

    QLineEdit *plotted, *drawing, *originX, *originY;
    QRadioButton *windowOption, *extentsOption, *inches, *millimetres;
    QCheckBox *scaleToFit, *black;
    QLabel *plottedLabel, *printerLabel, *panelsLabel;
    QPushButton *pickButton;
    PagePreview *preview;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QGroupBox *plotAreaBox();
    QGroupBox *parametersBox();
    QLabel *panelsLabelMade();
    QGridLayout *commandButtons();
    void loadStartingValues();
    printing::LengthUnit unit() const;
    void changeUnit();
    void applyPrintSettings(bool alwaysScale = false);
    void storeOrigin();
    bool printToSystemPrinter(const QString &name);

    PrintContext &c_;
    printing::PrintSettings applied_;
    printing::LengthUnit shownUnit_ = printing::LengthUnit::Inches;
    bool pick_ = false;
    bool loading_ = true;
};

// Shows the dialog, and again after each "Pick <" whose pick was not cancelled.
void showPrintDialog(PrintContext &context, QWidget *parent = nullptr);
// The editor's Print: the canvas's current view at one plotted foot to drawingScale units.
void printDraw(PrintContext &context, const drawing::Box &currentView, double drawingScale, QWidget *parent = nullptr);
// Print All after the panel chooser: one print dialog over the chosen panels, in the order chosen
// (numbers without a window are skipped), showing the first; it prints each as a page of one
// document. Nothing when no chosen number has a window.
void printAllPanels(PrintContext &context, const std::vector<printing::PanelWindow> &panelWindows,
                    const std::vector<int> &chosen, double drawingScale, QWidget *parent = nullptr);

} // namespace tambril::gui
