// Opening a finished file with the desktop's viewer for its type, or with a named program. The
// program never waits for the viewer; tests record the calls.
#pragma once

#include <QString>
#include <QStringList>

namespace tambril {

class DocumentViewer {
public:
    virtual ~DocumentViewer() = default;
    // application "" is the desktop's viewer for the file's type. False when nothing started.
    virtual bool open(const QString &path, const QString &application = QString()) = 0;
};

// QDesktopServices for the desktop's viewer, QProcess::startDetached for a named program.
class DesktopViewer : public DocumentViewer {
public:
    bool open(const QString &path, const QString &application = QString()) override;
};

// Opens nothing (a batch run leaves the files it writes to the person).
class NoViewer : public DocumentViewer {
public:
    bool open(const QString &, const QString & = QString()) override { return false; }
};

// Remembers what would have been opened: "application|path" per call.
class RecordingViewer : public DocumentViewer {
public:
    bool open(const QString &path, const QString &application = QString()) override;
    QStringList opened;
};

} // namespace tambril
