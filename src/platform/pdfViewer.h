// The desktop's PDF viewer, and how to open a file at a page in it: the program the desktop opens
// PDF files with (its desktop entry), or a viewer known by name found on the PATH. The program
// never waits for the viewer.
#pragma once

#include <QString>
#include <QStringList>

namespace tambril {

class Processes;

// What starting the viewer did.
enum class ViewerStart {
    Started,
    NoViewer, // the desktop has no PDF viewer
    Failed,   // the viewer found did not start
};

// The command line (program first) that opens file at page with the viewer whose desktop entry
// runs exec ("evince %U"): the file takes the place of the entry's %f, %F, %u or %U (or goes last
// when it has none), the entry's other field codes are left out, and the page (1 for the first)
// is given by the viewer's own option when it is a viewer this knows: Evince, Atril and Xreader
// (--page-label), Okular (--page), Zathura (--page), MuPDF and Xpdf (the page after the file),
// qpdfview (file#page), and Firefox, Chromium and Chrome (the file's URL with #page=). Page 0,
// or a viewer this does not know, opens the file at its start. Empty for an empty exec.
QStringList pdfViewerCommand(const QString &exec, const QString &file, int page);

// The Exec line of the desktop's PDF viewer: the default application for application/pdf in the
// mimeapps.list files of the user's and the system's configuration and applications folders (the
// current desktop's own lists first), else an application those files add for the type, else one
// the desktop entries' cache (mimeinfo.cache) lists for it, else a known viewer found on the PATH.
// Only an entry whose program can be found counts. "" when there is none.
QString desktopPdfViewer();

// Opens file at page with the desktop's PDF viewer, started through processes.
ViewerStart openPdfAtPage(const QString &file, int page, Processes &processes);

} // namespace tambril
