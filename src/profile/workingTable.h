// The Working table: the profile table of the one stream to draw, one row per cross section or
// structure face in order along the stream, with cumulative distance, chords, cross-section
// letters and labels, and one water-surface column per profile. Also the sheet defaults of the
// work header, and the renumbering of the cumulative distance from a chosen start.
#pragma once

#include "database/database.h"
#include "shell/appState.h"
#include "shell/ui.h"

#include <QString>
#include <optional>
#include <vector>

namespace tambril {

// Builds Working from Water Elevation (single river and reach), labels lateral structures,
// computes the cumulative distance, writes the work header defaults, turns node names into
// cross-section letters or labels and empties Panel. A failed build is tried once more; when the
// second try fails too the person is told and the result is false.
bool makeWorkingTb(db::Database &db, int profileCount, Extraction &extraction, Ui &ui);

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
