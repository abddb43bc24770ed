// How a person moves about the profile view, apart from its zoom window and its right-click menu:
// the wheel zooms about the cursor (with Shift it moves the window sideways, with Ctrl up and
// down, a tenth of the window a notch); a drag with the middle button, or with the left one while
// Pan is armed, moves the window with the cursor; the arrow keys move it a tenth of its size, and
// + and - zoom about its centre. The view forwards its events here first; what the navigator
// takes, the view leaves alone. The window it moves is the profile's extents; the view draws
// itself again when told.
#pragma once

#include "profile/profileModel.h"

#include <QPointF>
#include <functional>
#include <optional>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace tambril::gui {

class ProfileNavigator {
public:
    // toPlot: the plot point under a widget point, as the view was last drawn; moved: the window
    // changed, the view is to be drawn again.
    ProfileNavigator(ProfileExtents &extents, std::function<QPointF(QPointF)> toPlot, std::function<void()> moved);

    // "Pan": left drags move the window until it is disarmed (Esc, or another view command).
    void armPan(bool on) { panArmed_ = on; }
    bool panArmed() const { return panArmed_; }
    // A drag is moving the window.
    bool dragging() const { return grabbed_.has_value(); }

    // Each returns whether the event was the navigator's.
    bool mousePress(const QMouseEvent &event);
    bool mouseMove(const QMouseEvent &event);
    bool mouseRelease(const QMouseEvent &event);
    bool wheel(const QWheelEvent &event);
    bool key(const QKeyEvent &event);

    // The factor of one notch of the wheel and of one + or - key.
    static constexpr double kZoomStep = 1.2;

private:
    ProfileExtents &extents_;
    std::function<QPointF(QPointF)> toPlot_;
    std::function<void()> moved_;
    bool panArmed_ = false;
    std::optional<QPointF> grabbed_; // the plot point held under the cursor while dragging
    Qt::MouseButton dragButton_ = Qt::NoButton;
};

} // namespace tambril::gui
