#include "support/converterDouble.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>

namespace tambril::test {

ConverterDouble::ConverterDouble(const QByteArray &rest)
{
    const QString node = dir.filePath(QStringLiteral("node"));
    const QByteArray folder = dir.path().toUtf8();
    QFile script(node);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\n"
                 "echo $$ > '" + folder + "/node.pid'\n"
                 "sleep 600 &\n"
                 "echo $! > '" + folder + "/child.pid'\n"
                 "echo 'dwg2dxf: stage read' >&2\n" + rest);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dir.path()).mkpath(QStringLiteral("modules/@mlightcad/libredwg-web"));
    QFile package(dir.filePath(QStringLiteral("modules/@mlightcad/libredwg-web/package.json")));
    package.open(QIODevice::WriteOnly);
    package.write("{}");
    converter.node = node;
    converter.script = dir.filePath(QStringLiteral("dwg2dxf.mjs"));
    converter.modules = dir.filePath(QStringLiteral("modules"));
    drawing = dir.filePath(QStringLiteral("drawing.dwg"));
    QFile dwg(drawing);
    dwg.open(QIODevice::WriteOnly);
    dwg.write(QByteArray("AC1015") + QByteArray(200, '\0'));
}

qint64 ConverterDouble::pid(const char *file) const
{
    QFile f(dir.filePath(QString::fromLatin1(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

bool ConverterDouble::started() const
{
    for (int i = 0; i < 500 && (pid("node.pid") <= 0 || pid("child.pid") <= 0); ++i)
        QThread::msleep(10);
    return pid("node.pid") > 0 && pid("child.pid") > 0;
}

bool processGone(qint64 pid)
{
    if (pid <= 0)
        return false;
    for (int i = 0; i < 200; ++i) {
        if (::kill(pid_t(pid), 0) != 0)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const qsizetype at = line.lastIndexOf(')');
            if (at >= 0 && line.mid(at + 2, 1) == "Z")
                return true;
        }
        QThread::msleep(10);
    }
    return false;
}

} // namespace tambril::test
