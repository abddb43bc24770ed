/*
 * The profile commands work over AppState. OpenData opens the shown database through
 * openShownDatabase and hands it, or null, to loadProfileModel. preparePlot stops on a recorded
 * extraction error, decides whether the panels must be recomputed, then calls OpenData.
 * applyPanelHeaderPage writes the page, takes its scales into state.panels and reloads through
 * OpenData. Each command opens its own database handle rather than keeping one between calls.
 */
#include "shell/profileCommands.h"

#include "base/numbers.h"
#include "profile/profileView.h"
#include "shell/session.h"

#include <optional>

namespace tambril {

bool OpenData(AppState &state, bool recomputePanels, Ui &ui)
{
    state.extraction.profileWarning.clear();
    std::optional<db::Database> opened;
    try {
        opened.emplace(openShownDatabase(state));
    } catch (const db::DbError &) {
        // A database that cannot be opened loads as one whose every table cannot be read.
    }
    return loadProfileModel(opened ? &*opened : nullptr, state.model, state.selection, state.panels, recomputePanels,
                            state.profile, ui);
}

bool preparePlot(AppState &state, bool tableShown, Ui &ui)
{
    if (!state.extraction.extractError.isEmpty()) {
        ui.message(state.extraction.extractError, Icon::Information, state.extraction.extractErrorDetail);
        return false;
    }
    // Starts true so that a database that cannot be opened still has its panels recomputed by
    // OpenData.
    bool panelsEmpty = true;
    try {
        db::Database db = openShownDatabase(state);
        // plotHeaderDefaults runs only when the table is shown, by short-circuit; when it replaced
        // the scales, [Panel] is not queried and the panels are recomputed.
        const bool scalesReplaced = tableShown && plotHeaderDefaults(db, state.panels, ui);
        panelsEmpty = scalesReplaced || db.openRowSet(QStringLiteral("Select [Panel].* FROM [Panel]")).isEmpty();
    } catch (const db::DbError &) {
        // OpenData reports what it cannot load.
    }
    if (!OpenData(state, panelsEmpty, ui)) {
        ui.message(QStringLiteral("ERROR: openData"), Icon::Information);
        return false;
    }
    prepareDrawnProfiles(state.selection, state.model);
    return true;
}

bool applyPanelHeaderPage(AppState &state, const PanelHeaderPage &page, Ui &ui)
{
    if (!panelHeaderPageComplete(page, ui))
        return false;
    const double h = parseLenient(page.horizontalScale);
    const double v = parseLenient(page.verticalScale);
    try {
        db::Database db = openShownDatabase(state);
        writePanelHeaderPage(db, page);
    } catch (const db::DbError &e) {
        ui.message(e.text(), Icon::Error);
        return false;
    }
    // The scales and unit factor reach state.panels only after the write succeeded, so a failed
    // write leaves the panels as they were.
    state.panels.hScale = h;
    state.panels.vScale = v;
    state.panels.unitFactor = unitFactorFor(page.unit, state.panels.unitFactor);
    return OpenData(state, true, ui);
}

bool leavePanelHeaderPage(AppState &state, PanelHeaderPage &remembered, const PanelHeaderPage &current, Ui &ui)
{
    if (!panelHeaderPageComplete(current, ui))
        return false;
    if (panelHeaderPageChanged(remembered, current)) {
        // The page is remembered before it is applied, so an apply that fails is not tried again
        // until one of the values changes; the switch goes on whatever applyPanelHeaderPage
        // returns.
        remembered = current;
        applyPanelHeaderPage(state, current, ui);
    }
    return true;
}

} // namespace tambril
