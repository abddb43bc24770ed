// The Working table of a chosen chain of river/reaches: the reaches in the order they were
// chosen, each in ascending river station, with a cumulative distance that runs on from one
// reach into the next.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "shell/appState.h"

#include <QStringList>

namespace tambril {

// Builds Working and the work header from `chain` ("river/reach" texts). A first reach without
// rows in Water Elevation is refused with a message; later reaches without rows are dropped.
// With applyNodeNames the node names become cross-section letters and labels and Panel is
// emptied. True when the table was built.
bool makeStreamWorkingTb(db::Database &db, const QStringList &chain, int profileCount,
                         const std::vector<LateralStructure> &lateralStructures, bool applyNodeNames, Ui &ui);
bool makeStreamWorkingTb(AppState &state, db::Database &db, bool applyNodeNames, Ui &ui);

} // namespace tambril
