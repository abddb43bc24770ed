// The Working table: the profile table of the one stream to draw, one row per cross section or
// structure face in order along the stream, with cumulative distance, chords, cross-section
// letters and labels, and one water-surface column per profile. Also the sheet defaults of the
// work header, and the renumbering of the cumulative distance from a chosen start.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "model/modelRows.h"
#include "shell/appState.h"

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
// row after it adds its own reach length; every landmark moves by startingCumDist. `rowSource` is
// the table or query the grid shows. Sets forcePanelRecompute. False when the table has no rows.
bool recomputeCumulativeDistance(db::Database &db, const QString &rowSource, double startingCumDist, PanelSetup &panels);

} // namespace tambril
