// A stand-in for the DWG converter's node: a shell script that records its own process and a child
// it starts, says it is reading, and then does what it is told (hang, fail, write). Tests of the
// roads out of a conversion use it, and see whether both processes are gone.
#pragma once

#include "drawing/dwgFile.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tambril::test {

struct ConverterDouble {
    QTemporaryDir dir;
    drawing::DwgConverter converter; // node is the script; the package folder exists
    QString drawing;                 // a file that starts as a DWG does

    // rest: shell lines run after the stage line ("while :; do :; done" hangs, busy).
    explicit ConverterDouble(const QByteArray &rest);
    // The process of the stand-in ("node.pid") or of its child ("child.pid"); 0 before it wrote it.
    qint64 pid(const char *file) const;
    // Waits up to five seconds for both to have started.
    bool started() const;
};

// True once the process has ended (gone, or a zombie nobody has reaped yet), waiting up to 2 s.
bool processGone(qint64 pid);

} // namespace tambril::test
