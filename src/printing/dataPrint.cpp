/*
 * Prints the rows of a table, or of a SELECT statement, as a paged grid on a paint device.
 * readTable reads every cell as text. printData measures each column with font metrics bound to
 * the device. It then groups the columns into bands that fit the printable width. For each band it
 * prints pages of rowsPerPage rows, each with the page header, a page number, bold column headers
 * and grid lines. Page numbers run on across bands, so every row of the first band prints before
 * the second band starts. printDataCommand opens the database and turns any failure into one
 * warning.
 */
#include "printing/dataPrint.h"

#include "database/dialect.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace tambril::printing {

QString printDataHeader(const QString &databasePath, const QString &rowSource)
{
    // Plain concatenation with no escaping: a path C:\a.db and table T give "Database Name:
    // C:\a.db - Table: T".
    return QStringLiteral("Database Name: ") + databasePath + QStringLiteral(" - Table: ") + rowSource;
}

namespace {

// Each row holds one text per header, in the statement's column order.
struct Table {
    QStringList headers;
    std::vector<QStringList> rows;
};

Table readTable(db::Database &database, const QString &rowSource)
{
    const QString source = rowSource.trimmed();
    // Only a leading SELECT, in any case, marks a query; any other text is taken as a table name
    // and passed through db::bracket.
    const bool query = source.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
    db::Statement s = database.prepare(query ? source : QStringLiteral("SELECT * FROM %1").arg(db::bracket(source)));
    Table t;
    // Headers come from the statement before any step, so a source with no rows still prints its
    // column headers.
    for (int c = 0; c < s.columnCount(); ++c)
        t.headers << s.columnName(c);
    while (s.step()) {
        QStringList row;
        for (int c = 0; c < s.columnCount(); ++c)
            row << s.text(c);
        t.rows.push_back(row);
    }
    return t;
}

} // namespace

int printData(db::Database &database, const QString &rowSource, const QString &pageHeader, QPagedPaintDevice &device,
              QString *error)
{
    // Stores the reason only when the caller passed somewhere to put it, and returns -1 so that
    // every failure path can end with return failed(...).
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return -1;
    };
    Table table;
    try {
        table = readTable(database, rowSource);
    } catch (const db::DbError &e) {
        // A read failure returns before the painter begins, so the device receives nothing.
        return failed(e.text());
    }
    QPainter painter;
    if (!painter.begin(&device))
        return failed(QStringLiteral("the printer could not start the document"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(font);
    // Metrics tied to the device measure in device pixels, the same units the painter draws in.
    const QFontMetricsF metrics(font, &device), boldMetrics(bold, &device);
    const QRectF page(QPointF(0, 0), QSizeF(device.width(), device.height()));
    // The margin is 0.4 inch in device pixels: at 600 dpi that is 240 pixels on each side.
    const double margin = device.logicalDpiX() * 0.4;
    const QRectF area = page.adjusted(margin, margin, -margin, -margin);
    // One average character width of padding on each side of every cell's text.
    const double pad = metrics.averageCharWidth();
    const double rowHeight = metrics.height() * 1.35;

    // Each column as wide as its widest text, at most the page's width.
    std::vector<double> widths;
    for (qsizetype c = 0; c < table.headers.size(); ++c) {
        double w = boldMetrics.horizontalAdvance(table.headers[c]);
        for (const QStringList &row : table.rows)
            w = std::max(w, metrics.horizontalAdvance(row[c]));
        // Example: a header 50 wide, widest cell 120 and pad 10 give a column 140 wide; a column
        // wider than the area is capped at its width and its texts are elided.
        widths.push_back(std::min(w + 2 * pad, area.width()));
    }
    // Bands of columns that fit a page's width, printed one after the other.
    std::vector<std::pair<size_t, size_t>> bands;
    // Greedy banding: a band takes the following columns while their sum stays within the area.
    // With widths 300, 400, 500 and an area 800 wide, the bands are {0,1} and {2,2}. Each band
    // holds at least one column.
    for (size_t first = 0; first < widths.size();) {
        size_t last = first;
        double w = widths[first];
        while (last + 1 < widths.size() && w + widths[last + 1] <= area.width())
            w += widths[++last];
        bands.push_back({first, last});
        first = last + 1;
    }
    // With no columns, one empty band still prints a page with the page header; the column loops
    // skip it because c < widths.size() fails.
    if (bands.empty())
        bands.push_back({0, 0});
    // The column header row starts half a row below the page header row.
    const double top = area.top() + rowHeight * 1.5; // below the page header
    // One row is taken off for the column headers. Example: room for 40.7 rows gives 40 - 1 = 39
    // data rows; the floor of 1 keeps pages advancing on a tiny page.
    const int rowsPerPage = std::max(1, int((area.bottom() - top) / rowHeight) - 1);

    int pages = 0;
    for (const auto &[first, last] : bands) {
        // The floor of 1 gives an empty table one page per band.
        for (size_t start = 0; start < std::max<size_t>(table.rows.size(), 1); start += size_t(rowsPerPage)) {
            // The first page is already open after begin, so newPage is asked for only from the
            // second page on; the painter is ended before the failure is returned.
            if (pages > 0 && !device.newPage()) {
                painter.end();
                return failed(QStringLiteral("the printer refused a new page"));
            }
            ++pages;
            painter.setPen(Qt::black);
            painter.setFont(font);
            // Eliding to 85% of the width leaves the right side of the same row for the page
            // number.
            painter.drawText(QRectF(area.left(), area.top(), area.width(), rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(pageHeader, Qt::ElideMiddle, area.width() * 0.85));
            painter.drawText(QRectF(area.left(), area.top(), area.width(), rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Page %1").arg(pages));
            // The last page of a band holds only the rows left over.
            const size_t end = std::min(table.rows.size(), start + size_t(rowsPerPage));
            double x = area.left();
            // The bound on widths.size() keeps the {0,0} band of a table with no columns from
            // indexing past the end.
            for (size_t c = first; c <= last && c < widths.size(); ++c) {
                const double w = widths[c];
                painter.setFont(bold);
                painter.drawText(QRectF(x + pad, top, w - 2 * pad, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 boldMetrics.elidedText(table.headers[qsizetype(c)], Qt::ElideRight, w - 2 * pad));
                painter.setFont(font);
                for (size_t r = start; r < end; ++r) {
                    // Row r sits r - start + 1 rows below top, because row 0 of each page is the
                    // column header row.
                    const QRectF cell(x + pad, top + rowHeight * double(r - start + 1), w - 2 * pad, rowHeight);
                    painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                                     metrics.elidedText(table.rows[r][qsizetype(c)], Qt::ElideRight, cell.width()));
                }
                x += w;
            }
            // The grid: a line under the headers and between the columns.
            const double bottom = top + rowHeight * double(end - start + 1);
            // A pen width of 0 draws cosmetic lines, one device pixel wide at any resolution.
            painter.setPen(QPen(Qt::black, 0));
            // The horizontal lines run from the left margin to x, the right edge of the band's
            // last column.
            painter.drawLine(QPointF(area.left(), top), QPointF(x, top));
            painter.drawLine(QPointF(area.left(), top + rowHeight), QPointF(x, top + rowHeight));
            painter.drawLine(QPointF(area.left(), bottom), QPointF(x, bottom));
            double cx = area.left();
            painter.drawLine(QPointF(cx, top), QPointF(cx, bottom));
            for (size_t c = first; c <= last && c < widths.size(); ++c) {
                cx += widths[c];
                painter.drawLine(QPointF(cx, top), QPointF(cx, bottom));
            }
        }
    }
    // A device that fails while finishing the document makes the whole print fail, even after
    // every page was drawn.
    if (!painter.end())
        return failed(QStringLiteral("the printer could not finish the document"));
    // Counts pages across all bands.
    return pages;
}

bool printDataCommand(const QString &databasePath, const QString &rowSource, QPagedPaintDevice &device, Ui &ui)
{
    QString why;
    int pages = -1;
    try {
        db::Database d = db::Database::open(databasePath);
        // The native separators appear only in the printed header; the database is opened with the
        // path as given. A DbError from opening the database is caught below together with one
        // from printing.
        pages = printData(d, rowSource, printDataHeader(QDir::toNativeSeparators(databasePath), rowSource), device, &why);
    } catch (const db::DbError &e) {
        why = e.text();
    }
    // Every failure, whether thrown or returned by printData, ends in the same warning with its
    // reason.
    if (pages < 0) {
        ui.message(QStringLiteral("Printing error..."), Icon::Warning, why);
        return false;
    }
    return true;
}

} // namespace tambril::printing
