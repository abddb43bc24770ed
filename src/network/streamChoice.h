// The rules of the two windows that choose the stream to draw, without their layout: what
// happens when the connection graph closes with reaches picked, and when the list's OK is pressed.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "network/streamLists.h"
#include "shell/appState.h"

#include <QStringList>

namespace tambril {

// Either window opening: nothing chosen yet.
void beginStreamChoice(StreamSelection &streams);

// The connection graph closes with the labels of the reaches picked there, in pick order.
// Builds the Working table for them (node names and panels untouched) unless a choice was built
// already. True when a Working table for a choice is ready; the window closes either way.
bool finishGraphChoice(AppState &state, db::Database &db, const QStringList &pickedLabels, Ui &ui);

enum class ListChoice {
    Stay,   // nothing on the right: the person is told, the dialog stays
    Built,  // the Working table is ready: close the dialog and the graph window
    Failed, // told why; close the dialog only
};

// OK of the list dialog: the right list, in its order, becomes the chain.
ListChoice acceptListChoice(AppState &state, db::Database &db, const StreamLists &lists, Ui &ui);

} // namespace tambril
