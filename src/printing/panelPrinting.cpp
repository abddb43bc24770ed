#include "printing/panelPrinting.h"

#include "printing/pagePrint.h"

#include <QFile>
#include <cmath>
#include <optional>

namespace tambril::printing {

QString panelWindowFileOf(const QString &drawingPath)
{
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
    if (!file.exists())
        return read;
    if (!file.open(QIODevice::ReadOnly)) {
        read.ok = false;
        read.error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return read;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(',');
        bool ok = fields.size() == 5;
        int number = ok ? fields[0].trimmed().toInt(&ok) : 0;
        ok = ok && number >= -32768 && number <= 32767;
        double v[4] = {};
        for (int i = 0; ok && i < 4; ++i) {
            v[i] = fields[i + 1].trimmed().toDouble(&ok);
            ok = ok && std::isfinite(v[i]);
        }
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
        const auto found = std::find_if(windows.begin(), windows.end(), [number](const PanelWindow &w) { return w.number == number; });
        if (found != windows.end())
            out.push_back(*found);
    }
    return out;
}

double drawingScaleOf(const drawing::Document &doc)
{
    const double v = doc.headerNumber("$ELEVATION", 0);
    return std::isfinite(v) ? std::round(v * 12) : 0;
}

std::vector<PrintSettings> panelPages(const PrintSettings &settings, const std::vector<PanelWindow> &panels)
{
    std::vector<PrintSettings> pages;
    pages.reserve(panels.size());
    for (const PanelWindow &panel : panels) {
        PrintSettings page = settings;
        page.printWindow = panelPrintWindow(panel.window);
        page.windowPrint = true;
        pages.push_back(std::move(page));
    }
    return pages;
}

namespace {

// A page whose drawing runs off the paper at the plotted scale, fitted to the paper instead: the
// share of the plotted scale it is printed at. Nothing when it fits, or when fitting would not make
// it smaller (the page's origin put it off the paper: it prints as the settings say).
std::optional<double> fitToPaper(const drawing::Document &doc, PrintSettings &page, const Paper &paper)
{
    if (page.scaleToFit || drawnAreaFitsPaper(doc, page, paper))
        return std::nullopt;
    const double plotted = pageView(doc, page, paper).pixelsPerUnit();
    page.scaleToFit = true;
    const double scale = pageView(doc, page, paper).pixelsPerUnit() / plotted;
    if (scale < 1)
        return scale;
    page.scaleToFit = false;
    return std::nullopt;
}

} // namespace

QString fittedPanelsMessage(const std::vector<FittedPanel> &fitted, size_t pages)
{
    if (fitted.empty())
        return QString();
    // The panels by number, the first ten of a long list.
    QStringList numbers;
    double smallest = 1;
    for (const FittedPanel &f : fitted) {
        if (numbers.size() < 10)
            numbers << QString::number(f.number);
        smallest = std::min(smallest, f.scale);
    }
    if (qsizetype(fitted.size()) > numbers.size())
        numbers << QStringLiteral("...");
    return QStringLiteral("At the plotted scale the sheets run off the 11 x 17 inch paper (the panel window and its "
                          "margin of 10 drawing units outgrow the page at small horizontal scales): %1 of the %2 "
                          "pages (panels %3) are printed scaled to fit the page, at %4% of the plotted scale.")
        .arg(fitted.size())
        .arg(pages)
        .arg(numbers.join(QStringLiteral(", ")))
        .arg(smallest * 100, 0, 'f', 1);
}

bool printPanelsToPdf(drawing::Document &doc, const std::vector<PanelWindow> &panels, double drawingScale,
                      const PrintSettings &settings, PdfPrinter &printer, const QString &path, QString *error,
                      std::vector<FittedPanel> *fitted)
{
    if (panels.empty()) {
        if (error)
            *error = QStringLiteral("There is no panel to print.");
        return false;
    }
    PrintSettings scaled = settings;
    scaled.drawingScale = drawingScale;
    scaled.printScale = {kMillimetresPerFoot, drawingScale};
    std::vector<PrintSettings> pages = panelPages(scaled, panels);
    return writePdf(
        printer, path, defaultPageLayout(),
        [&](QPagedPaintDevice &device) {
            const Paper paper = paperOf(device);
            for (size_t i = 0; i < pages.size(); ++i)
                if (const std::optional<double> scale = fitToPaper(doc, pages[i], paper); scale && fitted)
                    fitted->push_back({panels[i].number, *scale});
            return printPages(doc, pages, device, true);
        },
        error);
}

} // namespace tambril::printing
