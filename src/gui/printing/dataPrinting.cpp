/*
 * Prints the rows of a database table or query either into a PDF file through the program's PDF
 * printer or on an installed system printer, on one fixed landscape layout with no margins. The
 * PDF path asks for a file, hands the path to the PDF printer, then runs printDataCommand between
 * beginDocument and endDocument. The system path builds a high resolution QPrinter from the
 * printer's info.
 */
#include "gui/printing/dataPrinting.h"

#include "printing/dataPrint.h"
#include "printing/printSettings.h"

#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace tambril::gui {

bool printGridData(const QString &databasePath, const QString &rowSource, const QString &printerName,
                   printing::PdfPrinter &pdfPrinter, Ui &ui, const std::function<QString(QWidget *)> &askPdfPath,
                   QWidget *parent)
{
    const QPageLayout page(printing::paperOfCode(1), QPageLayout::Landscape, QMarginsF());
    if (printerName == printing::kPdfPrinterName) {
        // When set, the injected askPdfPath answers in place of the save dialog.
        const QString path = askPdfPath ? askPdfPath(parent)
                                        : QFileDialog::getSaveFileName(parent, QStringLiteral("Save Printing to a PDF File"),
                                                                       QString(), QStringLiteral("Print File(*.pdf)"));
        if (path.isEmpty())
            return false;
        // The path reaches the PDF printer before the document begins.
        printing::sendPdfEscapes(pdfPrinter, path);
        QString error;
        if (!pdfPrinter.beginDocument(page, 600, &error)) {
            ui.message(QStringLiteral("Printing error..."), Icon::Warning, error);
            return false;
        }
        if (!printing::printDataCommand(databasePath, rowSource, *pdfPrinter.device(), ui)) {
            // A failed data print aborts the open document instead of ending it, and no further
            // message is shown here.
            pdfPrinter.abortDocument();
            return false;
        }
        if (!pdfPrinter.endDocument(&error)) {
            ui.message(QStringLiteral("Printing error..."), Icon::Warning, error);
            return false;
        }
        return true;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    // A name with no installed printer behind it is reported and prints nothing.
    if (info.isNull()) {
        ui.message(QStringLiteral("Printing error..."), Icon::Warning,
                   QStringLiteral("The printer \"%1\" is not installed any more.").arg(printerName));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageLayout(page);
    printer.setDocName(rowSource);
    // The result is printDataCommand's own; this path shows no message of its own for a failed
    // print.
    return printing::printDataCommand(databasePath, rowSource, printer, ui);
}

} // namespace tambril::gui
