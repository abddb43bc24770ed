/*
 * Implements the out-of-line methods of the program-wide state: where the system database is
 * found, where the program's folder is, and resetting an opened project's data or an extraction's
 * error.
 */
#include "shell/appState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tambril {

QString ProgramPaths::systemDatabase() const
{
    // A system database file set explicitly is used as it is; otherwise it is tambril.mdb in the
    // program folder.
    if (!systemDatabaseFile.isEmpty())
        return systemDatabaseFile;
    return QDir(programFolder).filePath(QStringLiteral("tambril.mdb"));
}

ProgramPaths ProgramPaths::ofExecutable()
{
    ProgramPaths p;
    // Without a QCoreApplication instance the folder is taken from the link to the running
    // executable under /proc.
    p.programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                   : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return p;
}

void OpenModel::clearProject()
{
    projectTitle.clear();
    projectDescription.clear();
    planFile.clear();
    planTitle.clear();
    geometryFile.clear();
    geometryTitle.clear();
    flowFile.clear();
    flowTitle.clear();
    reportFile.clear();
    resultsFile.clear();
    profileCount = 0;
    profileNames.clear();
}

void Extraction::fail(const QString &text, const QString &detail, ExtractFailure kind)
{
    // The text, detail and kind are set together here and cleared together by clearError, which
    // returns the kind to None.
    extractError = text;
    extractErrorDetail = detail;
    extractFailure = kind;
}

void Extraction::clearError()
{
    extractError.clear();
    extractErrorDetail.clear();
    extractFailure = ExtractFailure::None;
}

} // namespace tambril
