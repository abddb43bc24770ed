// The HEC-RAS report reader: one pass over the report file. The geometry echo fills "GR", "Bank",
// "Road" and "Culvert"; the profile table "Profile Output Table - TAMBRIL" fills "Master"
// (profileTableReader.h); at the end "Water Elevation" is filled from "Master".
#pragma once

#include "database/database.h"
#include "shell/appState.h"
#include "shell/ui.h"

#include <optional>
#include <vector>

namespace tambril {

struct GeometryData;

// Reads reportFile into the system database for profileCount profiles. Clears
// extractError first and leaves it empty on success; otherwise it holds the failure:
// "Run HecRas" for a report without the program's table (or not a report at all), the lid-centre
// error, the upstream-order message, "ERROR: Get Report File..." when the profiles' Master rows
// differ in number, or a "ERROR: Report file ..." text for a damaged report. A missing report
// says "The report file is missing." through ui and returns with extractError empty.
// With the geometry file's parse, Master's rows are written with their blocked depths and node
// names (what the geometry reader would otherwise write into them afterwards).
void readReportFile(db::Database &db, const QString &reportFile, int profileCount, Extraction &extraction,
                    Ui &ui, const GeometryData *geometry);
void readReportFile(db::Database &db, const QString &reportFile, int profileCount, Extraction &extraction,
                    Ui &ui);

// Whether the report holds the program's profile output table ("Profile Output Table - TAMBRIL"),
// so that the report readers can extract it. False for a missing or unreadable file.
bool reportHasProgramTable(const QString &reportFile);

// The statements that write what a model's reader reads, prepared once: ground points (river,
// reach, structure, station, point station, elevation, ID), bank stations (river, reach, station,
// structure, left, right, centre), deck points (river, reach, structure, station, point station,
// Hi, Lo, ID), a structure face's distances and culvert (river, reach, station, structure, RISE,
// Span, dist up, deck width, culv up dist, culv up length, center line station, stream elevation,
// culvert shape) and the profile table's rows (river, reach, station, structure, the ten values,
// culvert shape, chart, barrels, profno, seq).
struct ModelRowInserts {
    explicit ModelRowInserts(db::Database &db);
    // Ground points and Master rows are many: they go in many rows to a statement, written by
    // flush() before anything reads them.
    db::BulkInsert gr, master;
    db::Statement bank, road, culvert;
    void flush();
};

// What reading a model's results starts from, for the report and the results-file readers alike:
// extractError cleared, the counts and lists of an earlier extraction emptied, and the tables the
// readers fill ("Master", "Bank", "Road", "Culvert", "landmark", "GR") emptied. False, with
// extractError set, on an engine error.
bool startReadingModel(db::Database &db, Extraction &extraction);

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
