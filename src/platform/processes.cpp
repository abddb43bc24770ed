#include "platform/processes.h"

#include <QProcess>

namespace tambril {

bool SystemProcesses::startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    qint64 pid = 0;
    const bool ok = QProcess::startDetached(program, arguments, workingFolder, &pid);
    if (ok)
        lastPid_ = pid;
    return ok;
}

bool SystemProcesses::sendKeys(const QString &keys)
{
    // Keystrokes to another program's window exist on the Windows desktop only, and this build
    // has no window-activation layer for them.
    (void)keys;
    return false;
}

bool RecordingProcesses::startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    workingFolders << workingFolder;
    started << (arguments.isEmpty() ? program : program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    return startResult;
}

bool RecordingProcesses::sendKeys(const QString &keys)
{
    keystrokes << keys;
    return true;
}

} // namespace tambril
