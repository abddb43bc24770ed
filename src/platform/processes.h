// Starting other programs: started and left to run, or run and waited for with a time limit and a
// Cancel; tests record the calls.
#pragma once

#include "base/feedback.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tambril {

// How a program that was waited for ended.
struct WaitedRun {
    enum End {
        Finished,   // it ended by itself (exitCode is its code)
        Crashed,    // it ended on a signal or a crash
        Canceled,   // the person canceled: it was stopped
        TimedOut,   // it ran past the time limit: it was stopped
        NotStarted, // it could not be started (error says why)
    } end = NotStarted;
    int exitCode = 0;
    QString error;
};

class Processes {
public:
    virtual ~Processes() = default;
    // Starts a program in a normal window without waiting for it, in workingFolder when one is
    // given; false when it could not start.
    virtual bool startDetached(const QString &program, const QStringList &arguments = {},
                               const QString &workingFolder = QString()) = 0;
    // Brings the program started last to the front and sends it keystrokes in the notation of
    // the Windows desktop ("%{F}{x}" is Alt+F, then x). Only Windows has keystrokes; elsewhere
    // nothing is sent and the result is false.
    virtual bool sendKeys(const QString &keys) = 0;
    // Runs a program without a window of its own, its standard input and output the null device,
    // in workingFolder, and waits until it ends, limitSeconds pass (0: no limit) or feedback is
    // canceled; while it runs, feedback is asked at short intervals whether to go on. A program
    // stopped is ended together with every program it started.
    virtual WaitedRun runAndWait(const QString &program, const QStringList &arguments, const QString &workingFolder,
                                 int limitSeconds, Feedback &feedback) = 0;
};

// The real thing: QProcess::startDetached.
class SystemProcesses : public Processes {
public:
    bool startDetached(const QString &program, const QStringList &arguments = {},
                       const QString &workingFolder = QString()) override;
    bool sendKeys(const QString &keys) override;
    WaitedRun runAndWait(const QString &program, const QStringList &arguments, const QString &workingFolder,
                         int limitSeconds, Feedback &feedback) override;

private:
    qint64 lastPid_ = 0;
};

// Remembers what would have been started, starts nothing.
class RecordingProcesses : public Processes {
public:
    bool startDetached(const QString &program, const QStringList &arguments = {},
                       const QString &workingFolder = QString()) override;
    bool sendKeys(const QString &keys) override;
    // Records the start as startDetached does and answers `waited`.
    WaitedRun runAndWait(const QString &program, const QStringList &arguments, const QString &workingFolder,
                         int limitSeconds, Feedback &feedback) override;

    QStringList started;
    QStringList workingFolders; // the folder of each start, "" when none was given
    QStringList keystrokes;
    bool startResult = true;
    WaitedRun waited{WaitedRun::Finished, 0, QString()};
    std::vector<int> limits; // the time limit of each run waited for
};

} // namespace tambril
