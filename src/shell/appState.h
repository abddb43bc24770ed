// Program-wide values, grouped by the part of the program that owns them. One AppState object
// holds them all; the subsystems take the parts they use, so a test builds exactly the state it needs.
#pragma once

#include "dxf/sheetRun.h"
#include "model/extraction.h"
#include "model/openModel.h"
#include "network/streamSelection.h"
#include "platform/programPaths.h"
#include "platform/settings.h"
#include "profile/panelSetup.h"
#include "profile/profileModel.h"

#include <QByteArray>

namespace tambril {

// The project's own data as last opened, extracted or saved (projectDigest of the shown database):
// the person is asked to save before it is left when the data differ. Empty while no table was
// shown.
struct SavedData {
    QByteArray digest;
};

struct AppState {
    ProgramPaths paths;
    Settings settings;
    OpenModel model;
    Extraction extraction;
    StreamSelection streams;
    PanelSetup panels;
    ProfileModel profile;
    ProfileSelection selection;
    SheetRun sheets;
    SavedData saved;
};

// The sheet run's parts of state.
inline SheetJob sheetJobOf(AppState &state)
{
    return {state.model, state.paths, state.profile, state.selection, state.panels, state.sheets, state.extraction};
}

} // namespace tambril
