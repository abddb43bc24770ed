/*
 * Keeps the profile view's state and arithmetic apart from drawing. It covers the default profile
 * names, the drawn profile count, the mouse-mode steps of a zoom window, and moves of the shown
 * window. A zoom runs in this order: zoomIn arms it, leftPress starts a drag, move tracks the
 * drag, release sets the view extents or re-arms, and the caller's zoomDrawn returns to idle. The
 * window functions change only the view fields of a ProfileExtents and read the full fields.
 * plotHeaderDefaults reads and repairs the work header's scales in one transaction.
 */
#include "profile/profileView.h"

#include "base/numbers.h"
#include "base/ui.h"
#include "database/database.h"
#include "model/openModel.h"
#include "profile/floodNames.h"
#include "profile/panelSetup.h"
#include "profile/profileModel.h"

#include <QDir>
#include <cmath>
#include <tuple>

#include <algorithm>
#include <cmath>

namespace tambril {

// From four profiles on, the first four keep flood names and each further one is numbered by its
// position. For example, n = 6 gives WS10, WS50, WS100, WS500, PROFOTHER5, PROFOTHER6.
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
    // A count of zero or less reaches this point and gets no names.
    if (n < 1)
        return {};
    QStringList names = {QStringLiteral("WS10"), QStringLiteral("WS50"), QStringLiteral("WS100"), QStringLiteral("WS500")};
    for (int k = 5; k <= n; ++k)
        names << QStringLiteral("PROFOTHER") + QString::number(k);
    return names;
}

void prepareDrawnProfiles(ProfileSelection &s, const OpenModel &model)
{
    // A non-zero selection keeps the names the dialog stored. Only when nothing is chosen are all
    // of the model's profiles drawn, with names derived from the model.
    if (s.selectedProfileCount != 0) {
        s.drawnProfileCount = s.selectedProfileCount;
        return;
    }
    s.drawnProfileCount = model.profileCount;
    s.profileNames = unchosenProfileNames(model.profileNames, s.drawnProfileCount);
}

PictureWindow ProfileView::picture(const ProfileExtents &e) const
{
    double mx = 0, my = 0;
    // Margins are added only in idle mode, so a zoom rectangle fills the picture edge to edge. For
    // example, viewMinX 0 and viewMaxX 1000 give a left edge of -20 and a right edge of 1020.
    if (mouseMode == MouseIdle) {
        mx = 0.02 * (double(e.viewMaxX) - e.viewMinX);
        my = 0.02 * (double(e.viewMaxElev) - e.viewMinElev);
    }
    return {e.viewMinX - mx, e.viewMaxX + mx, e.viewMinElev - my, e.viewMaxElev + my};
}

void ProfileView::leftPress(float x, float y)
{
    // A press outside the armed mode is ignored, so ordinary clicks never start a rectangle.
    if (mouseMode != MouseZoomArmed)
        return;
    dragStartX = x;
    dragStartY = y;
    // The end stays unset until the first move, which marks that no rectangle has been drawn yet.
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
            // min and max order the edges, so a drag in any direction gives a valid window. The
            // mode stays MouseDragging until the caller's zoomDrawn.
            e.viewMinX = std::min(dragStartX, x);
            e.viewMaxX = std::max(dragStartX, x);
            e.viewMinElev = std::min(dragStartY, y);
            e.viewMaxElev = std::max(dragStartY, y);
            result = Release::Zoomed;
        }
    } else if (mouseMode == MouseIdle && landmarkInsertArmed) {
        result = Release::InsertLandmark;
    }
    // The landmark insert is cleared on every release, a zoom included, so it serves one release
    // only.
    landmarkInsertArmed = false;
    return result;
}

void ProfileView::zoomOut(ProfileExtents &e)
{
    e.viewMinX -= 0.2f * (e.viewMaxX - e.viewMinX);
    // This uses the width already widened on the left. A window from 0 to 100 becomes -20 to 100 +
    // 0.2 × 120 = 124.
    e.viewMaxX += 0.2f * (e.viewMaxX - e.viewMinX);
    e.viewMinElev -= 0.2f * (e.viewMaxElev - e.viewMinElev);
    e.viewMaxElev += 0.2f * (e.viewMaxElev - e.viewMinElev);
    // In this mode picture() adds no margins, so the widened window is shown as computed.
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

void stepWindow(ProfileExtents &e, double columns, double rows)
{
    // The step scales with the window. With a width of 500, columns = -2 moves the window 100
    // units to the left.
    panWindow(e, float(0.1 * columns * (double(e.viewMaxX) - e.viewMinX)),
              float(0.1 * rows * (double(e.viewMaxElev) - e.viewMinElev)));
}

bool zoomAbout(ProfileExtents &e, double x, double y, double factor)
{
    // Writing !(factor > 0) also rejects NaN. Infinity is rejected separately.
    if (!(factor > 0) || !std::isfinite(factor))
        return false;
    const double width = (double(e.viewMaxX) - e.viewMinX) / factor;
    const double height = (double(e.viewMaxElev) - e.viewMinElev) / factor;
    const double fullWidth = std::max(double(e.fullMaxX) - e.fullMinX, 0.0);
    const double fullHeight = std::max(double(e.fullMaxElev) - e.fullMinElev, 0.0);
    // The floor is a ten-thousandth of the full size but never below 0.01 units. When the full
    // size is 0, only the 0.01 floor applies and tooLarge never refuses.
    const auto tooSmall = [](double size, double full) { return size < std::max(full * 1e-4, 0.01); };
    const auto tooLarge = [](double size, double full) { return full > 0 && size > full * 100; };
    // Each limit is checked only in the direction of the zoom, so a window already past a limit
    // can always move back toward it.
    if (factor > 1 && (tooSmall(width, fullWidth) || tooSmall(height, fullHeight)))
        return false;
    if (factor < 1 && (tooLarge(width, fullWidth) || tooLarge(height, fullHeight)))
        return false;
    // Each edge keeps its share of the window on its side of the point.
    e.viewMinX = float(x - (x - e.viewMinX) / factor);
    e.viewMaxX = float(x + (e.viewMaxX - x) / factor);
    e.viewMinElev = float(y - (y - e.viewMinElev) / factor);
    e.viewMaxElev = float(y + (e.viewMaxElev - y) / factor);
    return true;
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

bool plotHeaderDefaults(db::Database &db, PanelSetup &setup, Ui &ui)
{
    const QString hName = QStringLiteral("Horizontal Scale"), vName = QStringLiteral("Vertical Scale");
    const QString unitName = QStringLiteral("Unit"), feet = QStringLiteral("1 inch = Feet");
    // One transaction covers adding the row, reading it and writing defaults back.
    auto tx = db.transaction();
    db::RowSet rs = db.openRowSet(QStringLiteral("work header"));
    // When the table is empty, a row with the default values is added, and moveFirst below then
    // lands on it.
    if (rs.isEmpty()) {
        rs.addNew();
        rs.set(hName, 500);
        rs.set(vName, 5);
        rs.set(unitName, feet);
        rs.update();
    }
    rs.moveFirst();
    // A scale is a number of feet per inch greater than 0; anything else maps no sheet.
    const auto unusable = [&](const QString &name) {
        if (rs.isNull(name))
            return false;
        const double v = rs.number(name);
        return !(v > 0) || !std::isfinite(v);
    };
    const bool hBad = unusable(hName), vBad = unusable(vName);
    // The check gives one warning per bad scale, horizontal first, each quoting the stored value
    // and its fallback.
    for (const auto &[bad, name, fallback] : {std::tuple{hBad, hName, 500}, std::tuple{vBad, vName, 5}})
        if (bad)
            ui.message(QStringLiteral("The work header of %1 holds the %2 %3, which is not a number greater than 0: "
                                      "the default, %4 feet per inch, is used and the panels are laid out again.")
                           .arg(QDir::toNativeSeparators(db.path()), name.toLower(), rs.value(name).toString())
                           .arg(fallback),
                       Icon::Warning);
    // A bad scale is handled as a Null, so its default is both used in setup and written back to
    // the row.
    const bool hNull = rs.isNull(hName) || hBad, vNull = rs.isNull(vName) || vBad, unitNull = rs.isNull(unitName);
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
    // The result is true only for stored values that are non-positive or not finite. A Null scale
    // or a newly added row gives false.
    return hBad || vBad;
}

} // namespace tambril
