#include "platform/processes.h"

#include <QElapsedTimer>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace tambril {

namespace {

// Ends a program waited for, and every program it started: on Unix it runs in a process group of
// its own (a Windows program's wine and its helpers with it), asked to end, then killed.
void stopGroup(QProcess &p)
{
#ifdef Q_OS_UNIX
    const pid_t group = pid_t(p.processId());
    if (group > 0) {
        ::kill(-group, SIGTERM);
        if (!p.waitForFinished(2000))
            ::kill(-group, SIGKILL);
        p.waitForFinished(2000);
        // What it started may outlive it.
        ::kill(-group, SIGKILL);
        return;
    }
#endif
    p.kill();
    p.waitForFinished(2000);
}

} // namespace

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

WaitedRun SystemProcesses::runAndWait(const QString &program, const QStringList &arguments, const QString &workingFolder,
                                      int limitSeconds, Feedback &feedback)
{
    WaitedRun run;
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    p.start();
    if (!p.waitForStarted()) {
        run.error = p.errorString();
        return run;
    }
    QElapsedTimer clock;
    clock.start();
    while (!p.waitForFinished(50) && p.state() != QProcess::NotRunning) {
        const bool canceled = !feedback.keepGoing();
        const bool late = limitSeconds > 0 && clock.elapsed() >= qint64(limitSeconds) * 1000;
        if (canceled || late) {
            stopGroup(p);
            run.end = canceled ? WaitedRun::Canceled : WaitedRun::TimedOut;
            return run;
        }
    }
    if (p.exitStatus() == QProcess::CrashExit) {
        run.end = WaitedRun::Crashed;
        run.error = p.errorString();
    } else {
        run.end = WaitedRun::Finished;
        run.exitCode = p.exitCode();
    }
    return run;
}

WaitedRun RecordingProcesses::runAndWait(const QString &program, const QStringList &arguments, const QString &workingFolder,
                                         int limitSeconds, Feedback &)
{
    limits.push_back(limitSeconds);
    if (!startDetached(program, arguments, workingFolder))
        return WaitedRun{WaitedRun::NotStarted, 0, QStringLiteral("not started")};
    return waited;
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
