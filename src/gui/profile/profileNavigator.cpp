/*
 * Implements the navigator by changing extents_ in place through panWindow, stepWindow and
 * zoomAbout, then calling moved_ so the view draws again. A drag is held in grabbed_ and
 * dragButton_: a press sets them, moves pan toward the cursor, and only a release of the same
 * button ends the drag.
 */
#include "gui/profile/profileNavigator.h"

#include "profile/profileView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace tambril::gui {

ProfileNavigator::ProfileNavigator(ProfileExtents &extents, std::function<QPointF(QPointF)> toPlot,
                                   std::function<void()> moved)
    : extents_(extents), toPlot_(std::move(toPlot)), moved_(std::move(moved))
{
}

bool ProfileNavigator::mousePress(const QMouseEvent &event)
{
    // A press of a dragging button while a drag is already in progress is still reported as taken,
    // but it keeps the first grab point and button.
    const bool drag = event.button() == Qt::MiddleButton || (event.button() == Qt::LeftButton && panArmed_);
    if (!drag || grabbed_)
        return drag;
    grabbed_ = toPlot_(event.position());
    dragButton_ = event.button();
    return true;
}

bool ProfileNavigator::mouseMove(const QMouseEvent &event)
{
    if (!grabbed_)
        return false;
    // The point grabbed stays under the cursor.
    const QPointF at = toPlot_(event.position());
    // Moves the window by the grab point minus the point now under the cursor: grabbed x 100 and
    // cursor at x 90 shifts the window by +10, putting 100 back under the cursor.
    panWindow(extents_, float(grabbed_->x() - at.x()), float(grabbed_->y() - at.y()));
    moved_();
    return true;
}

bool ProfileNavigator::mouseRelease(const QMouseEvent &event)
{
    // Releasing some other button during a drag is taken but ignored; when no drag is running,
    // nothing is taken.
    if (!grabbed_ || event.button() != dragButton_)
        return grabbed_.has_value();
    grabbed_.reset();
    dragButton_ = Qt::NoButton;
    return true;
}

bool ProfileNavigator::wheel(const QWheelEvent &event)
{
    // angleDelta counts eighths of a degree and one notch is 120, so a finer wheel reporting 60
    // gives half a notch. A purely horizontal scroll gives 0 and is left to the view.
    const double notches = event.angleDelta().y() / 120.0;
    if (notches == 0)
        return false;
    if (event.modifiers() & Qt::ShiftModifier)
        stepWindow(extents_, -notches, 0);
    else if (event.modifiers() & Qt::ControlModifier)
        stepWindow(extents_, 0, notches);
    else {
        const QPointF at = toPlot_(event.position());
        // The factor is 1.2 raised to the notches: two notches give 1.44, and a reverse notch
        // gives 1/1.2. When zoomAbout reports no change, the event is still taken but nothing is
        // redrawn.
        if (!zoomAbout(extents_, at.x(), at.y(), std::pow(kZoomStep, notches)))
            return true; // as far as the view goes
    }
    moved_();
    return true;
}

bool ProfileNavigator::key(const QKeyEvent &event)
{
    // The centre is worked out in double: a view from 0 to 1000 gives cx 500.
    const double cx = (double(extents_.viewMinX) + extents_.viewMaxX) / 2;
    const double cy = (double(extents_.viewMinElev) + extents_.viewMaxElev) / 2;
    switch (event.key()) {
    case Qt::Key_Left:
        stepWindow(extents_, -1, 0);
        break;
    case Qt::Key_Right:
        stepWindow(extents_, 1, 0);
        break;
    case Qt::Key_Up:
        stepWindow(extents_, 0, 1);
        break;
    case Qt::Key_Down:
        stepWindow(extents_, 0, -1);
        break;
    case Qt::Key_Plus:
    // "=" is accepted with "+" because both commonly share a key, so zooming in works without
    // Shift.
    case Qt::Key_Equal:
        if (!zoomAbout(extents_, cx, cy, kZoomStep))
            return true;
        break;
    case Qt::Key_Minus:
        if (!zoomAbout(extents_, cx, cy, 1 / kZoomStep))
            return true;
        break;
    default:
        // Other keys, such as Home and Escape, are left for the view to handle.
        return false;
    }
    moved_();
    return true;
}

} // namespace tambril::gui
