// Print Data of the main window: the grid's table on the current printer, or through TAMBRIL's
// PDF printer into a file named in its save dialog.
#pragma once

#include "base/ui.h"
#include "printing/pdfPrinter.h"

#include <QString>
#include <functional>

class QWidget;

namespace tambril::gui {

// The rows of rowSource (the grid's table or query) of the database at databasePath on the
// printer named (landscape letter paper). A failure says "Printing error..." with its cause; a
// cancelled save dialog prints nothing. askPdfPath answers the save dialog ("" cancelled); unset,
// the dialog is shown. True when printed.
bool printGridData(const QString &databasePath, const QString &rowSource, const QString &printerName,
                   printing::PdfPrinter &pdfPrinter, Ui &ui, const std::function<QString(QWidget *)> &askPdfPath = {},
                   QWidget *parent = nullptr);

} // namespace tambril::gui
