// "Extract Data": from an opened model to the Working table. For a HEC-RAS project five stages
// run in a fixed order (Water Elevation, report, geometry, post-processing, culverts), each able
// to stop the chain through extractError; then the Working table is built for a single reach, or
// the stream is chosen among several.
#pragma once

#include "database/database.h"
#include "extraction/modelRows.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "shell/appState.h"
#include "shell/ui.h"

#include <functional>

namespace tambril {

// What the driver needs beyond the state: HEC-RAS's settings and starting programs (to offer a
// new report), and the windows or answers that belong to the front end.
struct ExtractionServices {
    // The running program's own copy of the system database (its working session), where every
    // stage reads and writes.
    db::Database &systemDb;
    SettingsStore &store;
    Processes &processes;
    // Lets the person choose the chain of reaches once Connection has been rebuilt (the connection
    // window); sets streams.streamChosen when a Working table was built for the choice.
    std::function<void(AppState &, Ui &)> chooseStream;
    // Reads a HEC-2 data file's output into the Working table; true when it is ready. When not
    // given, HEC-2's output in the program's work folder is read into systemDb (readHec2Output).
    std::function<bool(AppState &, Ui &)> readHec2Output;
};

// The progress bar's range: the stages stand at 20, 100 and 248 of it.
constexpr int kExtractionProgressMaximum = 250;

// The command "Extract Data". True when the Working table is ready to be shown; the plot scales
// are then 500 and 5. Does nothing for a file that is not there.
bool extractDatabase(AppState &state, ExtractionServices &services, Ui &ui);

// The tables the readers and the stages after them fill, each written once from the extraction's
// rows, in one transaction: landmarks of an earlier model go, Control only when the geometry was
// read (withControl). An engine error sets extractError to "ERROR: Get Report File...".
void writeExtractedTables(db::Database &db, const ModelRows &rows, bool withControl, Extraction &extraction);

// The HEC-RAS chain; true when the Working table is ready (one reach) or a stream was chosen.
bool extractHecras(AppState &state, ExtractionServices &services, Ui &ui);

} // namespace tambril
