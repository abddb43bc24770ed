// What belongs to the open project, and what to the program. Opening a file starts from that
// file's own state: nothing of the project shown before (titles, panels, landmarks, backwater,
// profile choice, letters, scales, the stream chosen, the extraction's findings, the last sheets)
// reaches the next one. Only where the program runs from and the person's settings stay.
#pragma once

#include "database/database.h"
#include "shell/appState.h"

namespace tambril {

// Every part of the state that belongs to a project back to how the program starts: the open
// model, the extraction, the stream choice, the panel setup, the profile model and its
// selection, the last sheet run and the saved-data mark. paths and settings stay.
void resetProjectState(AppState &state);

// Empties every table of the running program's own database that holds a project's data: the
// working tables and the work header (whose titles would otherwise become the next project's).
// Only the pipe-arch table shipped with the database keeps its rows. Throws db::DbError.
void clearProjectTables(db::Database &systemDb);

} // namespace tambril
