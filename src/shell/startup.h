// Start-up and shutdown: the system database check and upgrade, the stored HEC-RAS path check,
// and emptying the working tables when the program closes.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "platform/settingsStore.h"
#include "shell/appState.h"

namespace tambril {

// Checks that the sixteen required tables exist and adds the Master and Culvert columns of later
// versions. On failure the message is shown through `ui` and false is returned: the program ends.
bool checkSystemDatabase(const QString &systemDatabase, Ui &ui);
bool checkSystemDatabase(db::Database &systemDatabase, Ui &ui);

// Creates the backwater tables and the culvert shape column when missing. False when the database
// is missing or a step failed; what was done so far stays. Shows nothing.
bool upgradeSystemDatabase(const QString &systemDatabase);
bool upgradeSystemDatabase(db::Database &systemDatabase);

// Empties every table but "work header", "pipearch" and the engine's own. False on an engine error.
bool clearSystemDatabase(const QString &systemDatabase);
bool clearSystemDatabase(db::Database &systemDatabase);

// Clears hecrasProgram in memory when it names an existing file that is not HEC-RAS's ras.exe in a
// folder at least two levels deep. The stored setting is not changed.
void checkHecrasPath(Settings &settings);

// The whole start-up before the first window: database present and checked, settings read, the
// HEC-RAS path checked, the system database upgraded, all on one connection. False when the
// program must end.
bool startUp(AppState &state, SettingsStore &store, Ui &ui);

} // namespace tambril
