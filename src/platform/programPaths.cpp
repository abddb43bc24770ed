#include "platform/programPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tambril {

QString ProgramPaths::systemDatabase() const
{
    if (!systemDatabaseFile.isEmpty())
        return systemDatabaseFile;
    return QDir(programFolder).filePath(QStringLiteral("tambril.mdb"));
}

ProgramPaths ProgramPaths::ofExecutable()
{
    ProgramPaths p;
    p.programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                   : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return p;
}

} // namespace tambril
