/*
 * Reads a drawing's panel window file, one record per line of a panel number and four coordinates
 * separated by commas. It selects the panels chosen in the chooser's order and prints them, one
 * page each, into one PDF through a PdfPrinter. The order of use is panelWindowFileOf, then
 * readPanelWindowFile, then panelNumbers and chosenPanels for the chooser, then printPanelsToPdf
 * with drawingScaleOf's scale.
 */
#include "printing/panelPrinting.h"

#include "printing/pagePrint.h"

#include <QFile>
#include <cmath>

namespace tambril::printing {

QString panelWindowFileOf(const QString &drawingPath)
{
    // The last three characters are replaced whatever they are: "plan.dxf" gives "plan.pnl".
    return drawingPath.size() <= 3 ? QStringLiteral("pnl") : drawingPath.left(drawingPath.size() - 3) + QStringLiteral("pnl");
}

PanelWindowsRead printPanelAll(const QString &drawingPath)
{
    return readPanelWindowFile(panelWindowFileOf(drawingPath));
}

PanelWindowsRead readPanelWindowFile(const QString &path)
{
    PanelWindowsRead read;
    QFile file(path);
    // A missing file leaves ok true and the list empty.
    if (!file.exists())
        return read;
    if (!file.open(QIODevice::ReadOnly)) {
        read.ok = false;
        read.error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return read;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        // Blank lines are skipped but still counted, so the error names the line's real number in
        // the file.
        const QByteArray line = file.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(',');
        // Exactly five fields: "7, 0, 0, 120, 80" reads panel 7.
        bool ok = fields.size() == 5;
        int number = ok ? fields[0].trimmed().toInt(&ok) : 0;
        // Limited to the range of qint16 so that the cast when storing keeps the value.
        ok = ok && number >= -32768 && number <= 32767;
        double v[4] = {};
        for (int i = 0; ok && i < 4; ++i) {
            v[i] = fields[i + 1].trimmed().toDouble(&ok);
            ok = ok && std::isfinite(v[i]);
        }
        // Reading stops at the first bad record; the records before it stay in read.windows.
        if (!ok) {
            read.ok = false;
            read.error = QStringLiteral("%1, line %2: not a panel number and four coordinates").arg(file.fileName()).arg(lineNumber);
            return read;
        }
        read.windows.push_back({qint16(number), drawing::Box(v[0], v[1], v[2], v[3])});
    }
    return read;
}

QStringList panelNumbers(const std::vector<PanelWindow> &windows)
{
    QStringList numbers;
    for (const PanelWindow &w : windows)
        numbers << QString::number(w.number);
    return numbers;
}

std::vector<PanelWindow> chosenPanels(const std::vector<PanelWindow> &windows, const std::vector<int> &chosen)
{
    std::vector<PanelWindow> out;
    for (const int number : chosen) {
        // Only the first window with the number is used; a number chosen twice prints twice.
        const auto found = std::find_if(windows.begin(), windows.end(), [number](const PanelWindow &w) { return w.number == number; });
        if (found != windows.end())
            out.push_back(*found);
    }
    return out;
}

double drawingScaleOf(const drawing::Document &doc)
{
    const double v = doc.headerNumber("$ELEVATION", 0);
    // Example: $ELEVATION 0.25 gives round(3) = 3; a missing header value gives its default 0, and
    // a non-finite one also gives 0.
    return std::isfinite(v) ? std::round(v * 12) : 0;
}

bool printPanelsToPdf(drawing::Document &doc, const std::vector<PanelWindow> &panels, double drawingScale,
                      const PrintSettings &settings, PdfPrinter &printer, const QString &path, QString *error,
                      std::vector<FittedPanel> *fitted)
{
    // An empty list fails before any escape is sent or the document begins, so nothing is written.
    if (panels.empty()) {
        if (error)
            *error = QStringLiteral("There is no panel to print.");
        return false;
    }
    sendPdfEscapes(printer, path);
    if (!printer.beginDocument(defaultPageLayout(), 600, error))
        return false;
    QPainter painter;
    if (!painter.begin(printer.device())) {
        // The document is aborted when its painter cannot start, so no partial file is kept.
        printer.abortDocument();
        if (error)
            *error = QStringLiteral("The PDF could not be started.");
        return false;
    }
    const Paper paper = paperOf(*printer.device());
    for (size_t i = 0; i < panels.size(); ++i) {
        // The first page comes with the document; later pages each need newPage.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            printer.abortDocument();
            if (error)
                *error = QStringLiteral("The PDF could not take another page.");
            return false;
        }
        // A copy for each page, so that one panel's window and fitting do not carry over to the
        // next.
        PrintSettings page = settings;
        printSelectedPanel(page, panels[i].window, drawingScale);
        if (!page.scaleToFit && !drawnAreaFitsPaper(doc, page, paper)) {
            const double plotted = pageView(doc, page, paper).pixelsPerUnit();
            page.scaleToFit = true;
            // Example: 20 pixels per unit as plotted and 12 when fitted give a share of 0.6, which
            // is recorded for the panel.
            const double scale = pageView(doc, page, paper).pixelsPerUnit() / plotted;
            // A share of 1 or more means fitting would not shrink the page, so the panel prints at
            // the plotted scale instead.
            if (scale < 1) {
                if (fitted)
                    fitted->push_back({panels[i].number, scale});
            } else {
                page.scaleToFit = false; // the page's origin put it off the paper: as the settings say
            }
        }
        paintPage(painter, doc, page, paper, true);
    }
    painter.end();
    // The painter is ended before endDocument, whose result and error are returned.
    return printer.endDocument(error);
}

} // namespace tambril::printing
