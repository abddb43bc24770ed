/*
 * Returns the state to that of a fresh project: each project part of AppState gets a
 * default-constructed value. The system database's tables are emptied through emptyTablesBut, with
 * PIPEARCH spared.
 */
#include "shell/projectState.h"

#include "shell/startup.h"

namespace tambril {

void resetProjectState(AppState &state)
{
    state.model = OpenModel{};
    state.extraction = Extraction{};
    state.streams = StreamSelection{};
    state.panels = PanelSetup{};
    state.profile = ProfileModel{};
    state.selection = ProfileSelection{};
    state.sheets = SheetRun{};
    state.saved = SavedData{};
}

void clearProjectTables(db::Database &systemDb)
{
    emptyTablesBut(systemDb, {QStringLiteral("PIPEARCH")});
}

} // namespace tambril
