// HEC-2's results into the system database: hec2bank, hec2gr, the Working table and its header,
// built from the deck and HEC-2's summary directly (no Water Elevation, no post-processing). All
// HEC-2 data belong to river "1", reach "1".
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "extraction/hec2Working.h"
#include "model/extraction.h"
#include "model/openModel.h"
#include "platform/programPaths.h"

namespace tambril {

// Re-creates "Working" with the HEC-2 columns (qWeir 1..N before Prof 1..N).
void makeHec2WorkingTb(db::Database &db, int profileCount);

// Extract Data for a HEC-2 data file: reads the work deck and HEC-2's output of the program's work
// folder into "hec2bank", "hec2gr", "Working" and the work header, empties "landmark" and "Panel",
// and sets the model's profile count. True when the Working table was built (its warnings told).
// An output without the summary table deletes the work files and changes no table; one whose
// table has no section yet (HEC-2 still at work) changes nothing either.
bool readHec2Output(Extraction &extraction, OpenModel &model, const ProgramPaths &paths, db::Database &db, Ui &ui);

} // namespace tambril
