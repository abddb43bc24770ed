// A HEC-2 data file as the batch front end's input: the deck copied for HEC-2, HEC-2 run from the
// program's folder and waited for (or its output, run elsewhere, taken as it is), then the output
// read into the Working table.
#pragma once

#include "app/sheets/sheetsOptions.h"
#include "app/sheets/stderrUi.h"
#include "shell/appState.h"
#include "shell/session.h"

namespace tambril::sheets {

// True when the Working table is ready; otherwise the person has been told why. store holds the
// run's settings.
bool extractHec2(AppState &state, WorkingSession &session, SettingsStore &store, const Options &options, StderrUi &ui);

} // namespace tambril::sheets
