// The Water Elevation table: one row per cross section or structure face in report order, with the
// water surface of every profile side by side in Prof 1 ... Prof N.
#pragma once

#include "database/database.h"
#include "model/modelRows.h"
#include "model/extraction.h"

#include <vector>

namespace tambril {

// What is said of a model with more profiles than the tables hold: subject names the file ("The
// flow file F").
QString tooManyProfiles(const QString &subject, qint64 count, int most);

// Drops and re-creates "Water Elevation" for profileCount profiles in the system database.
// Clears extractError; on an engine error sets it to "ERROR: Create database...". A count beyond
// schema::mostProfiles() is refused before anything is made.
void buildWaterElevationTable(db::Database &db, int profileCount, Extraction &extraction);

// The Water Elevation rows of Master's rows: one per first-profile row, in Master's order, with
// its columns and Prof 1 (its water surface); Prof 2 ... Prof N come from the other profiles'
// rows, paired by position after sorting each profile by sequence number and structure (text
// without regard to ASCII case). Each row has max(profileCount, 1) Prof values. A profile whose row
// count differs from the first's sets extractError to "ERROR: Get Report File..." and stops: the
// rows keep the profiles before it. A profile without rows is left empty.
std::vector<WaterElevationRecord> waterElevationRows(const std::vector<MasterRecord> &master, int profileCount,
                                                     Extraction &extraction);

// Writes rows.waterElevation into the table (emptied first), as many Prof columns as
// rows.profileCount. An engine error sets extractError to "ERROR: Get Report File...".
void writeWaterElevation(db::Database &db, const ModelRows &rows, Extraction &extraction);

// waterElevationRows of the "Master" table's rows, written by writeWaterElevation. Master's null
// sequence numbers count as 0, its null structures as empty texts.
void fillWaterElevation(db::Database &db, int profileCount, Extraction &extraction);

} // namespace tambril
