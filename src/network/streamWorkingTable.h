// The Working table of a chosen chain of river/reaches: the reaches in the order they were
// chosen, each in ascending river station, with a cumulative distance that runs on from one
// reach into the next.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "network/connection.h"
#include "model/extraction.h"
#include "model/openModel.h"
#include "network/streamSelection.h"

#include <QStringList>

namespace tambril {

// Builds Working and the work header from `chain` ("river/reach" texts). A first reach without
// rows in Water Elevation is refused with a message; later reaches without rows are dropped.
// Every row stands its own reach length above the row before it (StreamDistance), across a
// junction too: the first section of a reach stands its reach length above the last section of
// the reach before it; where the model gives that section no length, the length the geometry's
// junction keeps for the crossing is taken (`junctions`), and the person is told. Lateral
// structures get rows of their own at their stations (withLateralStructures). With
// applyNodeNames the node names become cross-section letters and labels and Panel is emptied.
// True when the table was built.
bool makeStreamWorkingTb(db::Database &db, const QStringList &chain, int profileCount,
                         const std::vector<LateralStructure> &lateralStructures,
                         const std::vector<JunctionLength> &junctions, bool applyNodeNames, Ui &ui);
// The same for the chain chosen in `streams`, with the model's profiles and lateral structures and
// the junctions of its geometry file.
bool makeStreamWorkingTb(const OpenModel &model, const Extraction &extraction, const StreamSelection &streams,
                         db::Database &db, bool applyNodeNames, Ui &ui);

// The reach length the first section of `upper` stands above the last section of `lower` (the
// reach before it in the chain): the section's own, else the junction's where the geometry keeps
// one for that crossing. `fromJunction`, when given, is set when the junction's length was taken.
float crossingLength(float ownLength, const QString &upperRiver, const QString &upperReach, const QString &lowerRiver,
                     const QString &lowerReach, const std::vector<JunctionLength> &junctions,
                     const JunctionLength **fromJunction = nullptr);

} // namespace tambril
