// Starting other programs. The program never waits for what it starts; tests record the calls.
#pragma once

#include <QString>
#include <QStringList>

namespace tambril {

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
};

// The real thing: QProcess::startDetached.
class SystemProcesses : public Processes {
public:
    bool startDetached(const QString &program, const QStringList &arguments = {},
                       const QString &workingFolder = QString()) override;
    bool sendKeys(const QString &keys) override;

private:
    qint64 lastPid_ = 0;
};

// Remembers what would have been started, starts nothing.
class RecordingProcesses : public Processes {
public:
    bool startDetached(const QString &program, const QStringList &arguments = {},
                       const QString &workingFolder = QString()) override;
    bool sendKeys(const QString &keys) override;

    QStringList started;
    QStringList workingFolders; // the folder of each start, "" when none was given
    QStringList keystrokes;
    bool startResult = true;
};

} // namespace tambril
