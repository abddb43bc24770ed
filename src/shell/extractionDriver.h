// "Extract Data": from an opened model to the Working table. For a HEC-RAS project five stages
// run in a fixed order (Water Elevation, report, geometry, post-processing, culverts), each able
// to stop the chain through extractError; then the Working table is built for a single reach, or
// the stream is chosen among several.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "extraction/tableWriter.h"
#include "model/modelRows.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "shell/appState.h"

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

// The extraction's tables are written by a TableWriter beside the stages, in one transaction:
// first the landmarks of an earlier model go (startExtractedTables); Master's rows and the ground
// points go as the reader reads them (through `handOff`); then the tables the stages finished
// (writeStageTables): Bank, Road, Culvert, Water Elevation, Control only when the geometry was read
// (withControl), Master's rows the stages changed after they were handed over, and the index of
// Water Elevation.
void writeStageTables(TableWriter &writer, const ModelRows &rows, const RowsHandOff &handOff, bool withControl);

// The HEC-RAS chain; true when the Working table is ready (one reach) or a stream was chosen.
bool extractHecras(AppState &state, ExtractionServices &services, Ui &ui);

} // namespace tambril
