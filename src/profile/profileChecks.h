// What a hydraulic engineer checks on the profile table of a fresh extraction before trusting its
// sheets: every culvert, bridge and inline weir of the report's geometry has both faces in the
// table; their chords and culvert inverts are there where the report gives them; no water surface
// lies below the channel bottom, nor deeper above it than any stream runs (kMostDepth); and the
// cumulative distance is the sum of the report's channel reach lengths along the stream. A failed
// check does not stop anything: it is a warning naming the river, reach and station.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "model/modelRows.h"
#include "profile/workingTable.h"

#include <QString>
#include <vector>

namespace tambril {

struct ProfileFinding {
    enum Check { Faces, Chords, BelowBottom, CumulativeDistance, TooDeep };
    Check check;
    QString river, reach;
    double station = 0;
    QString text; // the whole sentence, place included
};

// The findings on Working's rows against what the report gave (the rows of Master, Bank, Road,
// Culvert and Water Elevation).
std::vector<ProfileFinding> checkProfileTable(const std::vector<WorkingRecord> &working, const ModelRows &rows);
// The same on the tables of the system database. Throws db::DbError.
std::vector<ProfileFinding> checkProfileTable(db::Database &db);

// A water surface more than this above its channel bottom (feet or metres, the model's units) is
// no stream's: the deepest rivers and the reservoirs of the highest dams stay within it.
constexpr double kMostDepth = 1000;

// At most this many warnings per check; a last one says how many more there were.
constexpr int kFindingsShownPerCheck = 10;

// Says every finding through ui as a warning. Returns the number of findings.
int warnAboutProfileTable(const std::vector<ProfileFinding> &findings, Ui &ui);
// The same for the findings on the tables of the system database.
int warnAboutProfileTable(db::Database &db, Ui &ui);

} // namespace tambril
