/*
 * Resets the project fields read from a model while keeping which file is open, and opens the
 * shown database as a scratch or as a durable file depending on where it lies.
 */
#include "model/openModel.h"

#include <QFileInfo>

namespace tambril {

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

db::Database openShownDatabase(const OpenModel &model, const ProgramPaths &paths)
{
    const QString &path = model.databaseName;
    const QString &scratch = paths.scratchFolder;
    // Only a file directly inside the scratch folder counts; a file in a subfolder of it opens as
    // durable.
    if (!scratch.isEmpty() && QFileInfo(path).absolutePath() == QFileInfo(scratch).absoluteFilePath())
        return db::Database::openScratch(path);
    return db::Database::open(path);
}

} // namespace tambril
