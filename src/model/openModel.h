// The model file opened and what was read of its project.
#pragma once

#include "database/database.h"
#include "platform/programPaths.h"

#include <QString>
#include <QStringList>

namespace tambril {

enum ModelKind { HecRasProject = 0, Hec2DataFile = 1, ProjectDatabase = 2, NoModel = 99 };

// The opened file and what was read of it.
struct OpenModel {
    QString currentFile;
    int modelKind = NoModel;
    QString modelKindName;
    QString hecrasProjectFile;
    QString databaseName;
    QString projectTitle, projectDescription;
    QString planFile, planTitle;
    QString geometryFile, geometryTitle;
    QString flowFile, flowTitle;
    QString reportFile;
    // The plan results file (NAME.pNN.hdf) extraction reads in place of the report and geometry
    // files: the file opened, or the project's current plan's when its report lacks the program's
    // table. "" when the report is read.
    QString resultsFile;
    int profileCount = 0;
    // A project database is shown from a private copy (databaseName), so that nothing is written
    // into the file opened (currentFile) until the person saves; readOnly when that file cannot be
    // written.
    bool readOnly = false;
    // The names the model gives its profiles, in order (the flow file's "Profile Names=", or the
    // plan results file's); empty when they are not known (a project database, HEC-2).
    QStringList profileNames;

    // Empties the titles, the description, the plan's files and the profile count.
    void clearProject();
};

// The database the program shows (model.databaseName), open. One in the running program's own
// temporary folder (paths.scratchFolder: the session's copy, a project database shown from a
// private copy) is a scratch, rebuilt from its inputs whenever it is lost, and is opened as one:
// nothing waits for the disk. Any other file, a person's own project database, is opened as a
// durable file. Throws db::DbError.
db::Database openShownDatabase(const OpenModel &model, const ProgramPaths &paths);

} // namespace tambril
