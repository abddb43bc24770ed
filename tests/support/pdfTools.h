// Poppler's programs as the independent reader of the PDF files the program writes: pdfinfo for
// the pages, the document information and the named destinations, pdftotext for the texts, pdffonts for the fonts and
// pdftoppm for the rendered pages.
#pragma once

#include <QImage>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace tambril::test {

// Whether poppler's programs are installed.
bool havePoppler();

struct PdfInfo {
    int pages = 0;
    QSizeF pageSize;              // points, of the first page
    QMap<QString, QString> field; // "Title", "Author", "Subject", "Keywords", "Creator", "Producer" ...
};
// What pdfinfo says of a file; pages 0 when it could not read it.
PdfInfo pdfInfo(const QString &path);
// The named destinations pdfinfo lists ("pdfinfo -dests") and the page of each; empty when it
// could not read the file.
QMap<QString, int> pdfDestinations(const QString &path);
// A small PDF written by hand: the given objects, numbered from 1 (object 1 the catalog), and
// its cross-reference table.
QByteArray builtPdf(const std::vector<QByteArray> &objects);
// A PDF of `pages` empty pages, built so.
QByteArray blankPdf(int pages);
// The text of one page (1-based), or of every page for 0, pages ending in a form feed.
QString pdfText(const QString &path, int page = 0);
// The font lines of pdffonts (after its two heading lines).
QStringList pdfFonts(const QString &path);
// One page rendered at dpi.
QImage pdfPage(const QString &path, int page, int dpi);

// The inked (grey below 200) runs of pixels along row y of an image: their first pixel and length.
struct DarkRun {
    int start = 0, length = 0;
    double centre() const { return start + (length - 1) / 2.0; }
};
std::vector<DarkRun> darkRuns(const QImage &image, int y);

} // namespace tambril::test
