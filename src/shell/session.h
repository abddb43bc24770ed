// The database a running program works on. The shipped tambril.mdb is a template: start-up checks
// and upgrades it where it lives (the program folder when that folder can be written, else a
// per-user copy), and every running program, each desktop session and each batch run, works on a
// private copy of it in a temporary folder of its own. Two programs at once never share tables, and
// an installed, read-only program folder works.
#pragma once

#include "database/database.h"
#include "platform/settingsStore.h"
#include "shell/appState.h"
#include "shell/ui.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tambril {

// Where the system database that start-up checks and upgrades lives: the program folder's
// tambril.mdb when the folder can be written; otherwise userDataFolder/tambril.mdb, copied from the
// shipped one when it is not there yet. "" with *error set (file and reason) when neither works.
QString systemDatabaseHome(const QString &programFolder, const QString &userDataFolder, QString *error);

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

// The closing sequence's emptying of the working tables, on the session's copy.
bool closeSession(WorkingSession &session);

} // namespace tambril
