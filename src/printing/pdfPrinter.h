// TAMBRIL's own PDF printer: a printer device, always there under the name "TAMBRIL PDF", that
// takes the PDF printer escapes (output file, document information, compression, the application
// that opens the finished file), keeps them for the documents printed after, and writes each
// document as a vector PDF through QPdfWriter: lines stay lines, texts stay texts with their fonts
// embedded. The file is written beside its target under another name and renamed when complete,
// so a failed print leaves nothing under the chosen name.
#pragma once

#include "base/ui.h"
#include "platform/documentViewer.h"

#include <QByteArray>
#include <QPageLayout>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QBuffer;

namespace tambril::printing {

inline const QString kPdfPrinterName = QStringLiteral("TAMBRIL PDF");

// The printer escapes of the PDF printer, signed 32-bit codes.
enum PdfEscape : qint32 {
    PdfFileName = -5500,
    PdfAuthor = -5501,
    PdfKeywords = -5502,
    PdfTitle = -5504,
    PdfSubject = -5505,
    PdfCreator = -5506,
    PdfCompression = -5507,
    PdfRunApp = -5509,
};

// A printer that takes the PDF escapes: TAMBRIL's own, or a system printer of the PDF-XChange
// developer editions (its name upper-cased holds "PDF-XCHANGE DE" or "PDF-XCHANGE DEVELOPER").
bool isPdfPrinterName(const QString &name);
// The first such printer of the list, "" when none.
QString firstPdfPrinter(const QStringList &printerNames);
bool pdfPrinterAvailable(const QStringList &printerNames);

// The PDF device.
class PdfPrinter {
public:
    explicit PdfPrinter(DocumentViewer &viewer);
    ~PdfPrinter();
    PdfPrinter(const PdfPrinter &) = delete;
    PdfPrinter &operator=(const PdfPrinter &) = delete;

    QString deviceName() const { return kPdfPrinterName; }

    // A printer escape with its input block, as a printer driver takes it: 1 when the code is
    // one of the device's, 0 when it is not (nothing changes then). Texts are in the system's
    // code page and end at their zero byte; compression is five little-endian 32-bit integers.
    int escape(qint32 code, const QByteArray &input);

    // What the escapes set, kept for every document until the next escape of the same code.
    struct Settings {
        QString fileName, author, keywords, title, subject, creator;
        std::array<qint32, 5> compression{};
        bool runApp = false;   // open the finished file
        QString application;   // with this program; "" the desktop's viewer
    };
    const Settings &settings() const { return settings_; }

    // A document to the file the escapes named, on pages of the given layout. False with the
    // reason when there is no file name or the file cannot be started; nothing is written then.
    bool beginDocument(const QPageLayout &layout, int resolution = 600, QString *error = nullptr);
    // The device the pages are painted on; null outside a document.
    QPagedPaintDevice *device();
    bool newPage();
    // Finishes the file and moves it into place; then opens it when the run-application setting
    // asks. False with the reason when the file could not be written: nothing is left under
    // the file's name then (a file that was there stays as it was).
    bool endDocument(QString *error = nullptr);
    // Drops the document; nothing is written.
    void abortDocument();

private:
    DocumentViewer &viewer_;
    Settings settings_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    QString target_;
};

// The escape senders, one per code; each sends the whole input block the code takes.
void setPdfFileName(PdfPrinter &device, const QString &path);
void setPdfAuthor(PdfPrinter &device, const QString &text);
void setPdfKeywords(PdfPrinter &device, const QString &text);
void setPdfTitle(PdfPrinter &device, const QString &text);
void setPdfSubject(PdfPrinter &device, const QString &text);
void setPdfCreator(PdfPrinter &device, const QString &text);
// The first integer is 1 when the first flag is true, the second and third 1 when their flags
// are set, the last two the numbers passed.
void setPdfCompression(PdfPrinter &device, bool first, bool second, bool third, qint32 fourth, qint32 fifth);
// With the flag set the text (" " when empty: the desktop's viewer), else an empty text.
void setPdfRunApp(PdfPrinter &device, bool run, const QString &application);

// Every escape of a PDF output, in the order it sends them: the chosen file, the document
// information, compression (true, true, false, 1, 2) and the run-application setting.
void sendPdfEscapes(PdfPrinter &device, const QString &path);

// The messages of Print to PDF File.
inline const QString kNoPdfPrinterMessage = QStringLiteral("ERROR: Can not find the PDF-XChange printer driver.");
inline const QString kPdfNotWrittenMessage = QStringLiteral("The PDF file was not written; nothing was saved under its name.");

// Print to PDF File with TAMBRIL's PDF printer, after the save dialog (chosenPath "" when it was
// cancelled: nothing is printed). Every escape is sent, then print paints the one document's
// pages on the device. Printed, Cancelled, or Failed after saying why.
enum class PdfPrintResult { Printed, Cancelled, Failed };
PdfPrintResult printToPdfFile(PdfPrinter &printer, const QString &chosenPath, const QPageLayout &layout,
                              const std::function<bool(QPagedPaintDevice &)> &print, Ui &ui);

// The document information dictionary as a PDF incremental update appended to a complete PDF
// (its trailer and cross-reference table as QPdfWriter writes them): Title, Author, Subject,
// Keywords, Creator and Producer. Empty when the bytes are not such a PDF.
QByteArray documentInfoUpdate(const QByteArray &pdf, const PdfPrinter::Settings &info);

} // namespace tambril::printing
