// What the person is told before the sheets are written, where a rule of the sheets names or
// changes what the model did not: profiles drawn as floods the model's names do not name, profiles
// the legend has no line for, water surfaces raised to the section below them.
#pragma once

#include "shell/appState.h"
#include "base/ui.h"

#include <QStringList>

namespace tambril {

// How drawn profile k (1-based) is named to the person: its column, with the model's name of it
// ("Prof 2 (PF#2)").
QString drawnProfileCaption(const AppState &state, int k);

// The notes on the loaded model and the drawn profiles' names, each a sentence or a few.
QStringList notesBeforeSheets(const AppState &state);

// Says each note through ui as a warning.
void sayBeforeSheets(const AppState &state, Ui &ui);

} // namespace tambril
