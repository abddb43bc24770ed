// Changes the person made to the shown project (the table's cells, title information, landmarks,
// backwater, panels) and has not saved. The project's data are compared as Save Database writes
// them, so whatever window made a change, it is seen; the program's own writes that follow from the
// data (the panels laid out by a plot, the header's default scales) do not count as changes.
#pragma once

#include "database/database.h"
#include "shell/appState.h"
#include "base/ui.h"

#include <QByteArray>
#include <functional>

namespace tambril {

// A digest of the project's own data in db: the rows of Working, work header, Panel, Landmark and
// backwater in table order, every value with its kind. Equal digests, equal data.
QByteArray projectDigest(db::Database &db);

// The shown data (state.model.databaseName) as they are now are the saved ones: after an open, an
// extraction, a save.
void markSaved(AppState &state);
// Whether the shown data differ from the saved ones; false while nothing was shown, or when the
// shown database cannot be read.
bool hasUnsavedChanges(const AppState &state);

// Runs the program's own writes (a plot's panel layout and default scales): when the data were
// saved before, they count as saved after.
void keepingSavedMark(AppState &state, const std::function<void()> &work);

// Before the project is left (another file opened, the program closed): when it has unsaved
// changes the person is asked whether to save them. Yes runs `save` (true when it saved), No goes
// on without saving, Cancel stays. True when the project may be left.
bool mayLeaveProject(AppState &state, Ui &ui, const std::function<bool()> &save);

// The question asked, naming the project's file.
QString unsavedChangesQuestion(const QString &file);

} // namespace tambril
