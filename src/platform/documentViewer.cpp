/*
 * Opens a file in a viewer without waiting: the desktop's default for its type, or a named
 * program. The recording variant only logs each request.
 */
#include "platform/documentViewer.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace tambril {

bool DesktopViewer::open(const QString &path, const QString &application)
{
    // An application of only blanks counts as none, and a named program has its blanks trimmed
    // before it is started.
    if (application.trimmed().isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return QProcess::startDetached(application.trimmed(), {path});
}

bool RecordingViewer::open(const QString &path, const QString &application)
{
    opened << application + QLatin1Char('|') + path;
    return true;
}

} // namespace tambril
