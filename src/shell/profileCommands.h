// The profile commands of the program over its state: the profile of the shown database loaded,
// the plot prepared, the panel header page applied. The rules they run are the profile folder's.
#pragma once

#include "base/ui.h"
#include "profile/panels.h"
#include "shell/appState.h"

namespace tambril {

// Loads state.profile from the database named by state.model.databaseName (loadProfileModel), and
// empties state.extraction.profileWarning.
bool OpenData(AppState &state, bool recomputePanels, Ui &ui);

// The plot command up to the drawing: extractError stops it (shown), [work header] gets its
// default row and scales when the table is shown, the model is loaded with the panels recomputed
// when [Panel] is empty. False, with "ERROR: openData" when the load failed.
bool preparePlot(AppState &state, bool tableShown, Ui &ui);

// Applies the first page: writes it to [work header] of the shown database, takes the scales and
// the unit factor, and reloads the model with the panels recomputed. Returns OpenData's result.
bool applyPanelHeaderPage(AppState &state, const PanelHeaderPage &page, Ui &ui);
// Leaving the first page for the second: false (after the message) when start, end or vertical
// scale is not a number; when any of the four remembered values changed, they are remembered anew
// and the page is applied. True when the switch may go on.
bool leavePanelHeaderPage(AppState &state, PanelHeaderPage &remembered, const PanelHeaderPage &current, Ui &ui);

} // namespace tambril
