// Named destinations of a PDF file: the places a viewer can be asked to open it at, each the top
// of one page. The manual's tool gives every chapter and section one; the program reads them back
// to open the manual at a dialog's chapter.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <vector>

namespace tambril::printing {

struct PdfDestination {
    QString name; // ASCII letters, digits and "-"
    int page = 0; // 1 for the first page
};

// The incremental update, appended to a complete PDF, that gives it these named destinations (a
// name tree under the catalog's /Names, each the top of its page) and keeps everything else the
// file held. Empty when the file's catalog or page tree cannot be read, or a page is out of range.
QByteArray namedDestinationsUpdate(const QByteArray &pdf, const std::vector<PdfDestination> &destinations);

// The named destinations of a PDF and the page (1 for the first) each shows: those of the
// catalog's /Dests dictionary and of its /Names name tree, latest update first. Empty when the
// file has none, or when its cross-reference tables, catalog or page tree cannot be read.
QMap<QString, int> pdfNamedDestinations(const QByteArray &pdf);

} // namespace tambril::printing
