// Reading a HEC-RAS project: the project, plan and flow files give the titles, the derived file
// names and the number of profiles that extraction needs. Checking that a database is a project
// database saved by this program.
#pragma once

#include "base/ui.h"
#include "model/openModel.h"

#include <QString>

namespace tambril {

// The project path without its last three characters followed by the given extension
// ("p01", "g01", "f01", "rep").
QString projectSiblingFile(const QString &projectPath, const QString &extension);

// How reading a HEC-RAS project ended. Every outcome but Ok has told the person why.
enum class HecRasOpenResult {
    Ok,              // titles, files and profileCount read; profileCount > 0
    PlanMissing,     // "The current Plan File is missing."
    UnsteadyFlow,    // the steady-flow warning; the project globals are emptied again
    FlowMissing,     // "The current Flow File is missing."
    GeometryMissing, // "The current Geometry File is missing."
    OldFlowFile,     // no profile count found: "You may have used old version of HECRAS flow file."
    TooManyProfiles, // more profiles than the tables can hold (schema::mostProfiles); profileCount keeps them
    FileUnusable,    // the project, plan, flow or geometry file is a folder, unreadable, empty or not text
};

// Reads the HEC-RAS project model.currentFile: project title and description, plan, geometry and
// flow files and titles, the report file name and profileCount. Messages go through ui. A file the
// project names is looked up without regard to letter case when its exact name is not there, as
// on Windows; a file that is there but a folder, unreadable, empty or not text is named and said so.
HecRasOpenResult OpenHecRasFile(OpenModel &model, Ui &ui);

// The number of profiles of a steady flow file: "Number of Profiles=" (the number in the 8
// characters from position 20) or the third of exactly four blank-separated parts after
// "Number of Flows and Profiles and Boundary="; 0 when neither is found or the file is unreadable.
int readProfileCount(const QString &flowFile);
// The names the flow file gives its profiles ("Profile Names=NAME,NAME,..."), in order; empty when
// it has no such line.
QStringList readProfileNames(const QString &flowFile);
// What is said beside "The current Plan File is missing.": the file looked for, and the plans and
// plan results files of the project's folder, so that one of them can be chosen.
QString missingPlanDetail(const QString &projectFile, const QString &planExtension);

// What a file opened as a project database turned out to be.
struct ProjectDatabaseCheck {
    enum Kind {
        ProjectDatabase,    // a sound database with the project tables
        NotProjectDatabase, // not a database, or one without the project tables
        Damaged,            // a database file the engine's integrity check refuses (truncated, overwritten)
    } kind = NotProjectDatabase;
    QString cause; // the engine's words, when it had any
};
// The integrity check first (nothing is read from or written to a damaged file), then the tables:
// a project database holds "working", "work header", "panel" and "landmark". Adds the "backwater"
// and "backwaterline" tables when they are missing.
ProjectDatabaseCheck checkProjectDatabase(const QString &path);

// True when checkProjectDatabase finds a project database.
bool isProjectDatabase(const QString &path);

// The check of a file opened as a project database, telling the person when it fails: a damaged
// file is named as shownName (the file as the person knows it, when path is a copy), with the
// engine's findings beside; any other file is "This is not database for TAMBRIL program.".
bool acceptProjectDatabase(const QString &path, const QString &shownName, Ui &ui);

} // namespace tambril
