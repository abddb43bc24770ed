// The database a running program works on. The shipped tambril.mdb is a template: start-up checks
// and upgrades it where it lives (the program folder when that folder can be written, else a
// per-user copy), and every running program, each desktop session and each batch run, works on a
// private copy of it in a temporary folder of its own. Two programs at once never share tables, and
// an installed, read-only program folder works.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "platform/settingsStore.h"
#include "shell/appState.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tambril {

// A file the program ships (the system database, the manual): in the program folder itself (a
// build tree, a portable copy), else where an installed program has it, ../share/tambril beside
// its bin folder. The program folder's path when it is in neither, so that a message names the
// first place looked at.
QString shippedFile(const QString &programFolder, const QString &name);

// The user's data folder of TAMBRIL, where a per-user system database lives: the system's data
// folder for the user followed by TAMBRIL (~/.local/share/TAMBRIL on Linux, %LOCALAPPDATA%\TAMBRIL on
// Windows), whatever the running program calls itself.
QString defaultUserDataFolder();

// Where the system database that start-up checks and upgrades lives: the program folder's
// tambril.mdb when it is there and the folder can be written; otherwise (a read-only program
// folder, an installed program) userDataFolder/tambril.mdb, copied from the shipped one when it is
// not there yet. "" with *error set (the places looked at and the reason) when neither works.
QString systemDatabaseHome(const QString &programFolder, const QString &userDataFolder, QString *error);

// Whether file is one of the program's system databases: the program folder's tambril.mdb, the
// shipped one, the checked one the running program started from, the user's checked copy, or the
// running program's private copy. Each is an input of every run of some program.
bool isSystemDatabase(const ProgramPaths &paths, const QString &file);
// The message that refuses file as an output (a saved project database, sheets, a PDF) when it is
// one of them; "" when it is not. Both programs ask before they write.
QString systemDatabaseOutputRefusal(const ProgramPaths &paths, const QString &file);

// What start-up says when the private copy of the system database at path could not be made or
// opened (reason): "missing" only when the file is not there; else "ERROR: system database" with
// the engine's reason for the file itself (not a database, damaged), or the copy's reason.
void saySystemDatabaseUnusable(Ui &ui, const QString &path, const QString &reason);

// One running program's private copy of the system database, open for the session's life. The
// copy and its temporary folder are removed when the session ends.
class WorkingSession {
public:
    // Copies templatePath into a new temporary folder (or into keepAt, kept after the session, when
    // given and not there yet; an existing keepAt is used as it is) and opens it. Throws
    // db::DbError naming the file and the reason.
    explicit WorkingSession(const QString &templatePath, const QString &keepAt = QString());
    WorkingSession(const WorkingSession &) = delete;
    WorkingSession &operator=(const WorkingSession &) = delete;
    ~WorkingSession();

    db::Database &database() { return db_; }
    QString path() const { return path_; }
    // The session's own temporary folder, for the other scratch files of the run.
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
    db::Database db_;
};

// The desktop program's start-up: the system database found (systemDatabaseHome), checked and
// upgraded with the settings read (startUp), then the session's private copy made and named in
// state.paths. Null when the program must end; the person has been told why.
std::unique_ptr<WorkingSession> startSession(AppState &state, SettingsStore &store, Ui &ui,
                                             const QString &userDataFolder);

// The database the program shows, open (openShownDatabase of state.model and state.paths).
db::Database openShownDatabase(const AppState &state);

// The closing sequence's emptying of the working tables, on the session's copy.
bool closeSession(WorkingSession &session);

} // namespace tambril
