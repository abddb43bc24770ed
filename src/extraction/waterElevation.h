// The Water Elevation table: one row per cross section or structure face in report order, with the
// water surface of every profile side by side in Prof 1 ... Prof N.
#pragma once

#include "database/database.h"
#include "shell/appState.h"

#include <vector>

namespace tambril {

struct MasterRow;

// Drops and re-creates "Water Elevation" for profileCount profiles in the system database.
// Clears extractError; on an engine error sets it to "ERROR: Create database...".
void buildWaterElevationTable(db::Database &db, int profileCount, Extraction &extraction);

// Copies the first profile's "Master" rows into "Water Elevation" and fills Prof 2 ... Prof N from
// the other profiles' rows, paired by position after sorting by sequence number and structure.
// A profile whose row count differs from the first's sets extractError to
// "ERROR: Get Report File..." and stops; a profile without rows is left empty.
void fillWaterElevation(db::Database &db, int profileCount, Extraction &extraction);

// The same from the Master rows as they were written, in their order, without reading them back.
void fillWaterElevation(db::Database &db, int profileCount, const std::vector<MasterRow> &master, Extraction &extraction);

} // namespace tambril
