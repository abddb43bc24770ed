// Opening a model as the Open dialog's OK and the recent-file list do, without the window: the
// refusals, a HEC-RAS project or plan results file read for what extraction needs, a project
// database checked and shown, and the recent list. The dialog only gathers the path and the kind.
#pragma once

#include "base/ui.h"
#include "platform/settingsStore.h"
#include "shell/appState.h"

#include <QString>
#include <functional>

namespace tambril {

// Reads the HEC-RAS model model.currentFile for extraction:
// - a plan results file (NAME.pNN.hdf): its plan's titles and files and its profiles, from the file
//   itself; extraction reads it (model.resultsFile);
// - a project (.prj): its project, plan and flow files (OpenHecRasFile); when the current plan's
//   results file is beside the plan and the report lacks the program's table, extraction reads the
//   results file instead of asking for a report. A results file that cannot be used is said as a
//   warning and the report stays the way.
// True when extraction can start; otherwise the person has been told why.
bool openHecRasModel(OpenModel &model, Ui &ui);
// The rest of openHecRasModel for a project whose files OpenHecRasFile has read into model: the
// current plan's results file taken in place of the report as above.
void choosePlanResults(OpenModel &model, Ui &ui);

// Opens path as a model of the kind state.model.modelKind names (HecRasProject for a project or a
// plan results file, ProjectDatabase), as the Open dialog's OK does: the system database and a
// missing file are refused with the dialog's messages; a project database is checked and its
// Working table shown; what opened goes to the top of the recent files. A HEC-2 data file goes to
// hec2Run when one is given. True when the model is open.
// The kind of model a recent file is opened as, from its name: a project database (.mdb), a
// HEC-RAS project (.prj) or plan results file (.pNN.hdf), else a HEC-2 data file.
int modelKindOfRecentFile(const QString &path);

bool openModelFile(AppState &state, const QString &path, SettingsStore &store, Ui &ui,
                   const std::function<void(AppState &, Ui &)> &hec2Run = {});

} // namespace tambril
