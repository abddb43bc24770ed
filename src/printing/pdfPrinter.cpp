/*
 * Implements the PDF printer device: escapes fill its Settings, beginDocument points a QPdfWriter
 * at an in-memory buffer, the caller paints pages on device(), and endDocument appends a
 * document-information incremental update to the finished bytes and saves them through QSaveFile.
 * The set* helpers pack each value into the input block that escape reads, and sendPdfEscapes
 * sends the whole set. printToPdfFile calls them in the needed order: escapes, beginDocument,
 * painting, then endDocument. Settings persist across documents, while the writer, buffer and
 * target exist only between beginDocument and endDocument or abortDocument.
 */
#include "printing/pdfPrinter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

namespace tambril::printing {

// The device's own name must match exactly; any other name passes only through the upper-cased
// substring test, so both "pdf-xchange Developer" and "PDF-XChange De" count.
bool isPdfPrinterName(const QString &name)
{
    if (name == kPdfPrinterName)
        return true;
    const QString upper = name.toUpper();
    return upper.contains(QLatin1String("PDF-XCHANGE DE")) || upper.contains(QLatin1String("PDF-XCHANGE DEVELOPER"));
}

// Checks in list order and returns the first match; an empty list or no match gives the empty
// string that pdfPrinterAvailable tests for.
QString firstPdfPrinter(const QStringList &printerNames)
{
    for (const QString &name : printerNames)
        if (isPdfPrinterName(name))
            return name;
    return QString();
}

bool pdfPrinterAvailable(const QStringList &printerNames)
{
    return !firstPdfPrinter(printerNames).isEmpty();
}

namespace {

// A text payload: the system's code page, one zero byte at the end.
QByteArray textPayload(const QString &text)
{
    QByteArray bytes = text.toLocal8Bit();
    // The terminator lets payloadText stop here even when the block carries more bytes; "a.pdf",
    // for example, becomes six bytes.
    bytes.append('\0');
    return bytes;
}

QString payloadText(const QByteArray &input)
{
    // Text ends at the first zero byte; a block without one is read whole, and an empty block
    // gives an empty string.
    const qsizetype end = input.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? input : input.left(end));
}

} // namespace

PdfPrinter::PdfPrinter(DocumentViewer &viewer) : viewer_(viewer) {}

PdfPrinter::~PdfPrinter()
{
    // Destruction drops any unfinished document, so nothing reaches the disk unless endDocument
    // ran.
    abortDocument();
}

// Each text code replaces its field with the payload as it is, even an empty text; an unknown code
// returns 0 and changes nothing.
int PdfPrinter::escape(qint32 code, const QByteArray &input)
{
    switch (code) {
    case PdfFileName:
        settings_.fileName = payloadText(input);
        return 1;
    case PdfAuthor:
        settings_.author = payloadText(input);
        return 1;
    case PdfKeywords:
        settings_.keywords = payloadText(input);
        return 1;
    case PdfTitle:
        settings_.title = payloadText(input);
        return 1;
    case PdfSubject:
        settings_.subject = payloadText(input);
        return 1;
    case PdfCreator:
        settings_.creator = payloadText(input);
        return 1;
    case PdfCompression:
        // The five 32-bit values need 20 bytes; a shorter block is refused and keeps the earlier
        // values, while extra bytes past 20 are ignored.
        if (input.size() < 20)
            return 0;
        for (int i = 0; i < 5; ++i)
            settings_.compression[size_t(i)] = qFromLittleEndian<qint32>(input.constData() + 4 * i);
        return 1;
    case PdfRunApp: {
        const QString text = payloadText(input);
        // runApp follows the untrimmed text, so the " " that setPdfRunApp sends for an empty
        // application turns running on while application trims to "", the desktop's viewer; an
        // empty text turns it off.
        settings_.runApp = !text.isEmpty();
        settings_.application = text.trimmed();
        return 1;
    }
    default:
        return 0;
    }
}

bool PdfPrinter::beginDocument(const QPageLayout &layout, int resolution, QString *error)
{
    // Starting again first discards any document still in progress.
    abortDocument();
    // A name of only blanks is refused like an empty one.
    if (settings_.fileName.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("No PDF file name was given to the printer.");
        return false;
    }
    // A relative name resolves against the current directory; only the folder must exist, because
    // the file itself is created at endDocument.
    const QFileInfo target(settings_.fileName);
    if (!target.absoluteDir().exists()) {
        if (error)
            *error = QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(target.absolutePath()));
        return false;
    }
    target_ = target.absoluteFilePath();
    // Pages go to memory and not to the target, so a failed or aborted print never touches the
    // disk.
    buffer_ = std::make_unique<QBuffer>();
    buffer_->open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(buffer_.get());
    writer_->setResolution(resolution);
    writer_->setPageLayout(layout);
    // Only title and creator go to the writer; documentInfoUpdate writes all six information
    // fields at endDocument.
    writer_->setTitle(settings_.title);
    writer_->setCreator(settings_.creator);
    return true;
}

QPagedPaintDevice *PdfPrinter::device()
{
    return writer_.get();
}

bool PdfPrinter::newPage()
{
    // False outside a document, when there is no writer.
    return writer_ && writer_->newPage();
}

bool PdfPrinter::endDocument(QString *error)
{
    if (!writer_) {
        if (error)
            *error = QStringLiteral("No document was started.");
        return false;
    }
    // The writer finishes the file when it goes.
    writer_.reset();
    // The bytes are taken only after the writer is gone, when the PDF is complete.
    QByteArray pdf = std::move(buffer_->buffer());
    buffer_.reset();
    // An empty update means the bytes lacked a trailer and startxref that the parser accepts; that
    // case is reported as no document.
    const QByteArray update = documentInfoUpdate(pdf, settings_);
    pdf += update;
    QSaveFile file(target_);
    // The target is copied before clearing so the messages and the viewer still have it.
    const QString target = target_;
    target_.clear();
    // Every failure cancels the save file, so its copy is discarded and a file already under the
    // name stays as it was.
    const auto failed = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), reason);
        file.cancelWriting();
        return false;
    };
    if (update.isEmpty())
        return failed(QStringLiteral("the PDF writer produced no document"));
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    // A write the disk takes only part of returns short without a reason; the next one fails with
    // the system's (no space left, the file-size limit).
    for (qint64 done = 0; done < pdf.size();) {
        const qint64 n = file.write(pdf.constData() + done, pdf.size() - done);
        if (n <= 0)
            return failed(file.errorString());
        done += n;
    }
    // Only commit replaces the target with the written copy.
    if (!file.commit())
        return failed(file.errorString());
    // The viewer opens the file only once it is in place under its name.
    if (settings_.runApp)
        viewer_.open(target, settings_.application);
    return true;
}

void PdfPrinter::abortDocument()
{
    // The writer goes before the buffer it writes into; the function works whether or not a
    // document is in progress.
    writer_.reset();
    buffer_.reset();
    target_.clear();
}

void setPdfFileName(PdfPrinter &device, const QString &path)
{
    device.escape(PdfFileName, textPayload(path));
}
void setPdfAuthor(PdfPrinter &device, const QString &text)
{
    device.escape(PdfAuthor, textPayload(text));
}
void setPdfKeywords(PdfPrinter &device, const QString &text)
{
    device.escape(PdfKeywords, textPayload(text));
}
void setPdfTitle(PdfPrinter &device, const QString &text)
{
    device.escape(PdfTitle, textPayload(text));
}
void setPdfSubject(PdfPrinter &device, const QString &text)
{
    device.escape(PdfSubject, textPayload(text));
}
void setPdfCreator(PdfPrinter &device, const QString &text)
{
    device.escape(PdfCreator, textPayload(text));
}

void setPdfCompression(PdfPrinter &device, bool first, bool second, bool third, qint32 fourth, qint32 fifth)
{
    // Five little-endian 32-bit values at offsets 0, 4, 8, 12 and 16, as escape reads them; (true,
    // true, false, 1, 2) gives 1, 1, 0, 1, 2.
    QByteArray block(20, '\0');
    const qint32 values[5] = {first ? 1 : 0, second ? 1 : 0, third ? 1 : 0, fourth, fifth};
    for (int i = 0; i < 5; ++i)
        qToLittleEndian<qint32>(values[i], block.data() + 4 * i);
    device.escape(PdfCompression, block);
}

void setPdfRunApp(PdfPrinter &device, bool run, const QString &application)
{
    // An empty application becomes " " so runApp is still set on the device; run false sends an
    // empty text, which turns it off.
    device.escape(PdfRunApp, textPayload(run ? (application.isEmpty() ? QStringLiteral(" ") : application) : QString()));
}

void sendPdfEscapes(PdfPrinter &device, const QString &path)
{
    const QString document = QStringLiteral("TAMBRIL - PDF Document");
    setPdfFileName(device, path);
    setPdfAuthor(device, document);
    setPdfKeywords(device, QStringLiteral("TAMBRIL"));
    setPdfTitle(device, document);
    setPdfSubject(device, document);
    // The creator becomes "TAMBRIL PDF Printer Driver".
    setPdfCreator(device, device.deviceName() + QStringLiteral(" Printer Driver"));
    setPdfCompression(device, true, true, false, 1, 2);
    setPdfRunApp(device, true, QString());
}

PdfPrintResult printToPdfFile(PdfPrinter &printer, const QString &chosenPath, const QPageLayout &layout,
                              const std::function<bool(QPagedPaintDevice &)> &print, Ui &ui)
{
    // A cancelled dialog sends no escapes, so the settings stay as they were.
    if (chosenPath.isEmpty())
        return PdfPrintResult::Cancelled;
    sendPdfEscapes(printer, chosenPath);
    QString error;
    if (!printer.beginDocument(layout, 600, &error)) {
        ui.message(kPdfNotWrittenMessage, Icon::Error, error);
        return PdfPrintResult::Failed;
    }
    // A failed paint drops the document, so nothing reaches the file and the next beginDocument
    // starts afresh.
    if (!print(*printer.device())) {
        printer.abortDocument();
        ui.message(kPdfNotWrittenMessage, Icon::Error, QStringLiteral("the document could not be printed"));
        return PdfPrintResult::Failed;
    }
    if (!printer.endDocument(&error)) {
        ui.message(kPdfNotWrittenMessage, Icon::Error, error);
        return PdfPrintResult::Failed;
    }
    return PdfPrintResult::Printed;
}

namespace {

// A PDF text string: UTF-16BE with its byte order mark, in hexadecimal.
QByteArray pdfText(const QString &text)
{
    // Each QChar is one UTF-16 unit, so "Ab" becomes <FEFF00410062> and a character outside the
    // basic plane comes out as its two surrogates.
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

} // namespace

QByteArray documentInfoUpdate(const QByteArray &pdf, const PdfPrinter::Settings &info)
{
    // The last cross-reference table and its trailer.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    if (startxref < 0 || trailer < 0 || trailer > startxref)
        return {};
    static const QRegularExpression offsetForm(QStringLiteral("^startxref\\s+(\\d+)"));
    // The offset must follow startxref within 40 bytes.
    const auto offset = offsetForm.match(QString::fromLatin1(pdf.mid(startxref, 40)));
    const QString trailerText = QString::fromLatin1(pdf.mid(trailer, startxref - trailer));
    static const QRegularExpression sizeForm(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootForm(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    const auto size = sizeForm.match(trailerText);
    const auto root = rootForm.match(trailerText);
    if (!offset.hasMatch() || !size.hasMatch() || !root.hasMatch())
        return {};
    // /Size is one past the highest object number, so it numbers the new object: /Size 12 gives
    // object 12 and a new /Size of 13.
    const int object = size.captured(1).toInt();

    // The new object must start on a line of its own; objectAt is its byte offset in the final
    // file, the original bytes plus any added newline.
    QByteArray update = pdf.endsWith('\n') ? QByteArray() : QByteArray("\n");
    const qsizetype objectAt = pdf.size() + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<\n";
    const std::pair<const char *, QString> entries[] = {
        {"Title", info.title},     {"Author", info.author},   {"Subject", info.subject},
        {"Keywords", info.keywords}, {"Creator", info.creator}, {"Producer", kPdfPrinterName},
    };
    for (const auto &[key, value] : entries)
        update += '/' + QByteArray(key) + ' ' + pdfText(value) + '\n';
    // UTC time, marked with Z.
    update += "/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)\n";
    update += ">>\nendobj\n";
    const qsizetype xrefAt = pdf.size() + update.size();
    // One subsection of one entry: 20 bytes each, the offset in ten digits.
    update += "xref\n" + QByteArray::number(object) + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') +
              " 00000 n \n";
    // /Prev links back to the earlier cross-reference table so readers still find every older
    // object; /Root is copied unchanged.
    update += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + root.captured(1).toLatin1() +
              "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " + offset.captured(1).toLatin1() + "\n>>\n";
    update += "startxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return update;
}

} // namespace tambril::printing
