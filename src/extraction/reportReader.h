// The HEC-RAS report reader: one pass over the report file into the rows of the extraction's
// tables. The geometry echo gives "GR", "Bank", "Road" and "Culvert"; the profile table "Profile
// Output Table - TAMBRIL" gives "Master" (profileTableReader.h); at the end "Water Elevation" is
// worked out from Master's rows.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "model/modelRows.h"
#include "model/extraction.h"

#include <optional>
#include <vector>

namespace tambril {

struct GeometryData;
class NodeGeometry;
class RowsHandOff;
class TableWriter;

// Reads reportFile for profileCount profiles into rows (emptied first): Master, GR, Bank, Road and
// Culvert in report order, Water Elevation from Master (rows.profileCount, max(profileCount, 1), its
// Prof columns).
// Starts as startReadingModel does (extractError cleared, the counts and lists of an earlier
// extraction emptied) and leaves extractError empty on success; otherwise it holds the failure:
// "Run HecRas" for a report without the program's table (or not a report at all), the lid-centre
// error, the upstream-order message, "ERROR: Get Report File..." when the profiles' Master rows
// differ in number, or a "ERROR: Report file ..." text for a damaged report. A missing report
// says "The report file is missing." through ui and returns with extractError empty. After a
// failure the rows hold what was read before it; Water Elevation is worked out only for a report
// read to its end.
// With the geometry file's parse, Master's rows carry their blocked depths (0 for a node without
// one) and node names (what the geometry stage would otherwise write into them afterwards).
// With `handOff`, Master's rows and the ground points go to its writer as they are read.
void readReport(const QString &reportFile, int profileCount, Extraction &extraction, Ui &ui,
                const GeometryData *geometry, ModelRows &rows, RowsHandOff *handOff = nullptr);

// The tables the readers fill are written by a TableWriter beside the reading, in one transaction;
// it starts with the landmarks of an earlier model emptied.
void startExtractedTables(TableWriter &writer);

// readReport into the system database: the tables of startReadingModel emptied, then the rows read
// written (what was read before a failure too), all in one transaction, beside the reading. An
// engine error sets extractError to "ERROR: Get Report File...".
void readReportFile(db::Database &db, const QString &reportFile, int profileCount, Extraction &extraction,
                    Ui &ui, const GeometryData *geometry);
void readReportFile(db::Database &db, const QString &reportFile, int profileCount, Extraction &extraction,
                    Ui &ui);

// Whether the report holds the program's profile output table ("Profile Output Table - TAMBRIL"),
// so that the report readers can extract it. False for a missing or unreadable file.
bool reportHasProgramTable(const QString &reportFile);

// What reading a model's results starts from, for the report and the results-file readers alike:
// extractError cleared and the counts and lists of an earlier extraction emptied.
void startReadingModel(Extraction &extraction);
// The same, and the tables the readers fill ("Master", "Bank", "Road", "Culvert", "landmark", "GR")
// emptied. False, with extractError set, on an engine error.
bool startReadingModel(db::Database &db, Extraction &extraction);

// A Master row's blocked depth (0 for a node without one) and node name (none unless the geometry
// names the node) from the geometry file's facts, as the geometry stage gives them.
void takeNodeGeometry(MasterRecord &row, NodeGeometry &geometry);

// Routines shared with the HEC-2 reader.

struct ChannelPoint {
    float station = 0;
    float elevation = 0; // channelInvertElevation
};
// The lowest ground point whose station lies within [left, right]; on equal elevations the later
// point wins. Nothing when no point lies in the range.
std::optional<ChannelPoint> lowestChannelPoint(float left, float right, const std::vector<float> &stations,
                                               const std::vector<float> &elevations);

struct LidPoint {
    float station = 0, high = 0, low = 0;
};
struct LidCentre {
    static constexpr float kNotFound = 99999.0f;
    float centre = kNotFound, highChord = kNotFound, lowChord = kNotFound;
    bool found() const { return centre != kNotFound && highChord != kNotFound && lowChord != kNotFound; }
};
// Where the lid crosses the channel invert: its station and the lid's high and low chord there.
LidCentre findLidCentre(float channelInvertStation, float channelInvertElevation, const std::vector<LidPoint> &lid);

} // namespace tambril
