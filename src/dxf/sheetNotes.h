// What the person is told before the sheets are written, where a rule of the sheets names or
// changes what the model did not: profiles drawn as floods the model's names do not name, profiles
// the legend has no line for, water surfaces raised to the section below them.
#pragma once

#include "base/ui.h"
#include "dxf/sheetRun.h"
#include "profile/profileModel.h"

#include <QStringList>

namespace tambril {

// How drawn profile k (1-based) is named to the person: its column, with the model's name of it
// ("Prof 2 (PF#2)").
QString drawnProfileCaption(const ProfileSelection &selection, const QStringList &profileNames, int k);

// The notes on the loaded model and the drawn profiles' names, each a sentence or a few.
QStringList notesBeforeSheets(const SheetJob &job);

// Says each note through ui as a warning.
void sayBeforeSheets(const SheetJob &job, Ui &ui);

} // namespace tambril
