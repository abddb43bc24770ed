// prninst run as a process in a temporary program folder of its own, against the recording spooler
// (PRNINST_RECORDING_SPOOLER) or the system's CUPS scheduler.
#pragma once

#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace tambril::test {

struct InstallerOutcome {
    int status = -1;     // the process's exit status (the result modulo 256)
    QStringList messages; // the lines on standard error
    QStringList calls;    // the recorded calls, folders shown as <program>/ and <drivers>/
};

// A message's line on standard error: icon is "", " (error)", " (warning)" or " (information)".
inline QString line(const char *icon, const QString &text)
{
    return QStringLiteral("Print Installer Win 9x/2k%1: %2").arg(QLatin1String(icon), text);
}

class InstallerFolder {
public:
    InstallerFolder()
    {
        EXPECT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath(QStringLiteral("program"));
        QDir(dir_.path()).mkpath(QStringLiteral("drivers"));
        EXPECT_TRUE(QFile::copy(binaryPath(QStringLiteral("prninst")), programFile()));
    }
    QString root() const { return dir_.path(); }
    QString program() const { return dir_.filePath(QStringLiteral("program")); }
    QString drivers() const { return dir_.filePath(QStringLiteral("drivers")); }
    QString programFile() const { return dir_.filePath(QStringLiteral("program/prninst")); }
    QString controlFile() const { return dir_.filePath(QStringLiteral("spooler.ini")); }

    void write(const QString &path, const QByteArray &content) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(content);
    }
    // A file of the program's folder.
    void put(const QString &name, const QByteArray &content = "x") const { write(QDir(program()).filePath(name), content); }
    void information(const QByteArray &text) const { put(QStringLiteral("PrnInst.inf"), text); }
    // The recording spooler's control file: the lines given, and the driver folder unless they
    // name another (the first of repeated keys counts).
    void spooler(const QByteArray &spoolerLines = {}, const QByteArray &errorLines = {}) const
    {
        write(controlFile(), "[Spooler]\n" + spoolerLines + "DriverFolder=" + drivers().toUtf8() + "\n[Errors]\n" + errorLines);
    }

    InstallerOutcome run(const QStringList &arguments, const QProcessEnvironment &environment = recording()) const
    {
        QFile::remove(controlFile() + QStringLiteral(".log"));
        QProcess p;
        QProcessEnvironment env = environment;
        if (env.contains(QStringLiteral("PRNINST_RECORDING_SPOOLER")))
            env.insert(QStringLiteral("PRNINST_RECORDING_SPOOLER"), controlFile());
        p.setProcessEnvironment(env);
        p.start(programFile(), arguments);
        EXPECT_TRUE(p.waitForFinished(120000));
        InstallerOutcome r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.messages = QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QFile log(controlFile() + QStringLiteral(".log"));
        if (log.open(QIODevice::ReadOnly)) {
            QString text = QString::fromUtf8(log.readAll());
            text.replace(program() + QLatin1Char('/'), QStringLiteral("<program>/"));
            text.replace(drivers() + QLatin1Char('/'), QStringLiteral("<drivers>/"));
            r.calls = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        return r;
    }

    static QProcessEnvironment recording()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PRNINST_RECORDING_SPOOLER"), QStringLiteral("set by run"));
        return env;
    }

private:
    QTemporaryDir dir_;
};

} // namespace tambril::test
