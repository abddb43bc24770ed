#include "profile/profileView.h"

#include "base/numbers.h"
#include "base/ui.h"
#include "database/database.h"
#include "profile/floodNames.h"
#include "shell/appState.h"
#include "shell/session.h"

#include <algorithm>

namespace tambril {

QStringList defaultProfileNames(int n)
{
    switch (n) {
    case 1:
        return {QStringLiteral("WS100")};
    case 2:
        return {QStringLiteral("WS10"), QStringLiteral("WS100")};
    case 3:
        return {QStringLiteral("WS10"), QStringLiteral("WS100"), QStringLiteral("WS500")};
    default:
        break;
    }
    if (n < 1)
        return {};
    QStringList names = {QStringLiteral("WS10"), QStringLiteral("WS50"), QStringLiteral("WS100"), QStringLiteral("WS500")};
    for (int k = 5; k <= n; ++k)
        names << QStringLiteral("PROFOTHER") + QString::number(k);
    return names;
}

void prepareDrawnProfiles(AppState &state)
{
    ProfileSelection &s = state.selection;
    if (s.selectedProfileCount != 0) {
        s.drawnProfileCount = s.selectedProfileCount;
        return;
    }
    s.drawnProfileCount = state.model.profileCount;
    s.profileNames = unchosenProfileNames(state.model.profileNames, s.drawnProfileCount);
}

PictureWindow ProfileView::picture(const ProfileExtents &e) const
{
    double mx = 0, my = 0;
    if (mouseMode == MouseIdle) {
        mx = 0.02 * (double(e.viewMaxX) - e.viewMinX);
        my = 0.02 * (double(e.viewMaxElev) - e.viewMinElev);
    }
    return {e.viewMinX - mx, e.viewMaxX + mx, e.viewMinElev - my, e.viewMaxElev + my};
}

void ProfileView::leftPress(float x, float y)
{
    if (mouseMode != MouseZoomArmed)
        return;
    dragStartX = x;
    dragStartY = y;
    dragEndX = dragUnset;
    dragEndY = dragUnset;
    mouseMode = MouseDragging;
}

bool ProfileView::move(float x, float y)
{
    if (mouseMode != MouseDragging)
        return false;
    dragEndX = x;
    dragEndY = y;
    return true;
}

ProfileView::Release ProfileView::release(float x, float y, ProfileExtents &e)
{
    Release result = Release::Nothing;
    if (mouseMode == MouseDragging) {
        // A click without a drag, or a rectangle without width or height, shows nothing: the
        // window stays and the zoom waits for a real drag.
        if (dragStartX == x || dragStartY == y) {
            mouseMode = MouseZoomArmed;
        } else {
            e.viewMinX = std::min(dragStartX, x);
            e.viewMaxX = std::max(dragStartX, x);
            e.viewMinElev = std::min(dragStartY, y);
            e.viewMaxElev = std::max(dragStartY, y);
            result = Release::Zoomed;
        }
    } else if (mouseMode == MouseIdle && landmarkInsertArmed) {
        result = Release::InsertLandmark;
    }
    landmarkInsertArmed = false;
    return result;
}

void ProfileView::zoomOut(ProfileExtents &e)
{
    e.viewMinX -= 0.2f * (e.viewMaxX - e.viewMinX);
    e.viewMaxX += 0.2f * (e.viewMaxX - e.viewMinX);
    e.viewMinElev -= 0.2f * (e.viewMaxElev - e.viewMinElev);
    e.viewMaxElev += 0.2f * (e.viewMaxElev - e.viewMinElev);
    mouseMode = MouseZoomedOut;
}

void ProfileView::fullExtent(ProfileExtents &e)
{
    mouseMode = MouseIdle;
    e.viewMinX = e.fullMinX;
    e.viewMaxX = e.fullMaxX;
    e.viewMinElev = e.fullMinElev;
    e.viewMaxElev = e.fullMaxElev;
}

void panWindow(ProfileExtents &e, float dx, float dy)
{
    e.viewMinX += dx;
    e.viewMaxX += dx;
    e.viewMinElev += dy;
    e.viewMaxElev += dy;
}

Readout moveReadout(double x, double y)
{
    return {QStringLiteral("X: ") + QString::fromLatin1(formHash(x, 2)),
            QStringLiteral("Y: ") + QString::fromLatin1(formHash(y, 2))};
}

Readout releaseReadout(double x, double y)
{
    return {QStringLiteral("X: ") + QString::fromLatin1(formHash(x, 0)),
            QStringLiteral("Y: ") + QString::fromLatin1(formHash(y, 1))};
}

void plotHeaderDefaults(db::Database &db, PanelSetup &setup)
{
    const QString hName = QStringLiteral("Horizontal Scale"), vName = QStringLiteral("Vertical Scale");
    const QString unitName = QStringLiteral("Unit"), feet = QStringLiteral("1 inch = Feet");
    auto tx = db.transaction();
    db::RowSet rs = db.openRowSet(QStringLiteral("work header"));
    if (rs.isEmpty()) {
        rs.addNew();
        rs.set(hName, 500);
        rs.set(vName, 5);
        rs.set(unitName, feet);
        rs.update();
    }
    rs.moveFirst();
    const bool hNull = rs.isNull(hName), vNull = rs.isNull(vName), unitNull = rs.isNull(unitName);
    setup.hScale = hNull ? 500 : rs.number(hName);
    setup.vScale = vNull ? 5 : rs.number(vName);
    if (hNull || vNull || unitNull) {
        rs.edit();
        if (hNull)
            rs.set(hName, 500);
        if (vNull)
            rs.set(vName, 5);
        if (unitNull)
            rs.set(unitName, feet);
        rs.update();
    }
    tx.commit();
}

bool preparePlot(AppState &state, bool tableShown, Ui &ui)
{
    if (!state.extraction.extractError.isEmpty()) {
        ui.message(state.extraction.extractError, Icon::Information, state.extraction.extractErrorDetail);
        return false;
    }
    bool panelsEmpty = true;
    try {
        db::Database db = openShownDatabase(state);
        if (tableShown)
            plotHeaderDefaults(db, state.panels);
        panelsEmpty = db.openRowSet(QStringLiteral("Select [Panel].* FROM [Panel]")).isEmpty();
    } catch (const db::DbError &) {
        // OpenData reports what it cannot load.
    }
    if (!OpenData(state, panelsEmpty, ui)) {
        ui.message(QStringLiteral("ERROR: openData"), Icon::Information);
        return false;
    }
    prepareDrawnProfiles(state);
    return true;
}

} // namespace tambril
