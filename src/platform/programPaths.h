// Where the running program lives and keeps its databases and scratch files.
#pragma once

#include <QString>

namespace tambril {

// Where the program runs from: the folder of the running executable and its system database.
struct ProgramPaths {
    QString programFolder;
    // A system database kept elsewhere than the program folder (the batch front end's private
    // copy); empty for the program folder's tambril.mdb.
    QString systemDatabaseFile;
    QString systemDatabase() const;
    // The checked system database the running program's private copy was made from (the program
    // folder's or the user's); "" before start-up found it.
    QString systemDatabaseHome;
    // The running program's own temporary folder, for the work files of the programs it starts
    // (HEC-2's deck copy and output); "" for the folder of the system database in use.
    QString scratchFolder;
    static ProgramPaths ofExecutable(); // the running program's folder
};

} // namespace tambril
