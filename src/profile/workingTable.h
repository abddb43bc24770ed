// The Working table: the profile table of the one stream to draw, one row per cross section or
// structure face in order along the stream, with cumulative distance, chords, cross-section
// letters and labels, and one water-surface column per profile. Also the sheet defaults of the
// work header, and the renumbering of the cumulative distance from a chosen start.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "model/modelRows.h"
#include "model/extraction.h"
#include "profile/panelSetup.h"

#include <QString>
#include <optional>
#include <vector>

namespace tambril {

// Working's rows from the rows of Water Elevation (single river and reach) in order of river
// station and structure, with the cumulative distance, the lateral structures' labels, and the
// node names of rows.master as cross-section letters or labels. A negative reach length is said
// through ui (and kept in extraction.profileWarning). Nothing when Water Elevation has fewer
// profiles (rows.profileCount) than profileCount; `failure` then says which is missing.
std::optional<std::vector<WorkingRecord>> workingRows(const ModelRows &rows, int profileCount, Extraction &extraction,
                                                      Ui &ui, QString *failure = nullptr);

// Makes Working anew (the columns Water Elevation gives it, with profileCount profiles) with
// these rows, writes the work header defaults for its first and last station and empties Panel.
// Throws db::DbError.
void writeWorkingTable(db::Database &db, const std::vector<WorkingRecord> &working, int profileCount);

// Builds Working from the extraction's rows and writes it (workingRows, writeWorkingTable). A
// failed build or write is tried once more; when the second try fails too the person is told and
// the result is false. `built`, when given, receives the rows written. `worked` is a first try made
// already (workingRows), when there was one; `rows` are not looked at when it holds rows.
bool makeWorkingTb(db::Database &db, const ModelRows &rows, int profileCount, Extraction &extraction, Ui &ui,
                   std::vector<WorkingRecord> *built = nullptr,
                   std::optional<std::vector<WorkingRecord>> worked = std::nullopt);

// The same from the Water Elevation and Master tables of the system database.
bool makeWorkingTb(db::Database &db, int profileCount, Extraction &extraction, Ui &ui);

// A cross section's row of the Working table: no structure, or a cross section with a lid.
bool isCrossSectionRow(const QString &structure);

// A lateral structure's row of the Working table: its kind ("Lat Struct", "Lat. Weir", "Lat. RC")
// in the structure column. It marks the structure's place on its reach and carries its label.
bool isLateralStructureRow(const QString &structure);

// The cumulative distance of the rows of a stream, one row after another in the order of the
// stream (downstream first). A row's reach length (Length Chnl) is its distance down to the row
// before it, so the first row stands at the start and every later row its own reach length above
// the row before it; the first row's own length reaches below the stream drawn and is not counted.
// A lateral structure's row stands its own length above the row before it without taking a step
// along the stream: the row after it counts from the same place.
class StreamDistance {
public:
    explicit StreamDistance(float start = 0.0f) : running_(start) {}
    float next(float length, bool lateral = false);

private:
    float running_;
    bool first_ = true;
};

// A row for each lateral structure of `lateral`, inserted into rows already in the order of the
// stream (with their cumulative distances) between the two rows of its river and reach whose
// stations bracket its own. It stands where its station puts it between them (interpolated by
// station), its reach length its distance above the row before it, with the channel bottom and the
// water surfaces of the line between them, so that nothing drawn moves; its label is the
// structure's node name, or its kind. A structure outside the rows of its reach gets no row.
std::vector<WorkingRecord> withLateralStructures(std::vector<WorkingRecord> rows,
                                                 const std::vector<LateralStructure> &lateral);

// The negative-reach-length warning of the Working table.
QString negativeLengthWarning();

// What the person is told when the Working table could not be built, with the engine's words.
QString workingTableFailure(const QString &engineMessage);

// A node name of at most three capitals and digits becomes the cross-section letter of its
// station, any other name the station's label; an Up face never gets one.
bool isSectionLetter(const QString &nodeName);
void applyNodeNames(db::Database &db);

// The work header's defaults for a Working table running from `starting` to `ending`.
void writeWorkHeaderDefaults(db::Database &db, double starting, double ending);

// ---- Recompute Cumulative Distance ------------------------------------------------------------

// The value typed into the Input dialog ("Starting Cumulative Distance:"), when it is numeric.
std::optional<double> startingCumDistFrom(const QString &text);

// Renumbers [cum dist] of the shown profile table: the first row gets startingCumDist and every
// row after it stands its own reach length above the row before it (StreamDistance); every
// landmark moves by startingCumDist. `rowSource` is
// the table or query the grid shows. Sets forcePanelRecompute. False when the table has no rows.
bool recomputeCumulativeDistance(db::Database &db, const QString &rowSource, double startingCumDist, PanelSetup &panels);

} // namespace tambril
