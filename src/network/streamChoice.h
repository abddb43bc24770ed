// The rules of the two windows that choose the stream to draw, without their layout: what
// happens when the connection graph closes with reaches picked, and when the list's OK is pressed.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "network/connection.h"
#include "network/streamLists.h"
#include "network/streamSelection.h"
#include "network/streamWorkingTable.h"

#include <QStringList>

namespace tambril {

// The question offering the joined order of a chain picked out of it.
QString chainOrderQuestion(const ReachLine &from, const ReachLine &to, const QStringList &joined);

// Either window opening: nothing chosen yet.
void beginStreamChoice(StreamSelection &streams);

// The connection graph closes with the labels of the reaches picked there, in pick order.
// Builds the Working table for them unless a choice was built already, as the list's OK does:
// node names applied, the panels of an earlier stream emptied. True when a Working table for a
// choice is ready; the window closes either way.
//
// Either window: reaches that are not joined in the order picked but make a joined chain in
// another (picked upstream first) are said, and that order offered (Yes draws it); reaches that
// make no joined chain are drawn as picked, each jump said.
bool finishGraphChoice(StreamSelection &streams, const OpenModel &model, const Extraction &extraction, db::Database &db,
                        const QStringList &pickedLabels, Ui &ui);

enum class ListChoice {
    Stay,   // nothing on the right: the person is told, the dialog stays
    Built,  // the Working table is ready: close the dialog and the graph window
    Failed, // told why; close the dialog only
};

// OK of the list dialog: the right list, in its order, becomes the chain.
ListChoice acceptListChoice(StreamSelection &streams, const OpenModel &model, const Extraction &extraction,
                            db::Database &db, const StreamLists &lists, Ui &ui);

} // namespace tambril
