// The picture of the profile view: panels, profiles in their colours, the channel bottom,
// structures, letters, labels and landmarks of the profile model, drawn into any QPainter (the
// view's widget, an image) through the view's window.
#pragma once

#include "profile/panels.h"
#include "profile/profileModel.h"
#include "profile/profileView.h"

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <vector>

namespace tambril {

struct PanelSetup;

// Profile k (1-based) is drawn in the k-th colour of blue, vermillion, bluish green, reddish
// purple, orange, sky blue and dark yellow (the Okabe-Ito colours, told apart by colour-blind
// readers, darkened where they are pale on white); from the eighth profile on the colours come
// round again. The sheets keep their own layer colours.
QColor profileColour(int k);

// The fixed colours of the picture: the channel bottom black, unlike every profile.
namespace profileColours {
inline const QColor letter{96, 96, 96};
inline const QColor stationLabel{255, 0, 0};
inline const QColor channelBottom{0, 0, 0};
inline const QColor structureLabel{0, 160, 0};
inline const QColor landmark{0, 128, 128};
inline const QColor bridge{255, 0, 0};
inline const QColor culvert{110, 70, 20};
inline const QColor grid{225, 225, 225};
inline const QColor axisText{70, 70, 70};
inline const QColor weir{0, 0, 255};
inline const QColor opening{0, 0, 255};
} // namespace profileColours

// What one drawing of the view shows.
struct ProfilePicture {
    const ProfileModel *model = nullptr;
    std::vector<PanelRow> panels;
    double hScale = 500;
    double vScale = 5;
    int drawnProfileCount = 0;
    PictureWindow window;   // the device's edges in plot coordinates
    ProfileExtents extents; // the window shown: bridges and weirs outside it are left out
    QStringList profileNames; // the legend's names of the drawn profiles
    int startPanelNo = 1;     // the number of the first panel
};

// The picture of the model, its panels and the setup's scales through the view's window, with
// the selection's drawn profiles.
ProfilePicture profilePicture(const ProfileModel &model, const PanelSetup &setup, const ProfileSelection &selection,
                              const ProfileView &view, std::vector<PanelRow> panels);

// From plot coordinates (distance across, elevation up) to the device and back; the window fills
// the device, each axis at its own scale.
class PictureMapping {
public:
    PictureMapping(const PictureWindow &window, const QRectF &device);
    bool isValid() const { return valid_; }
    QPointF toDevice(double x, double y) const;
    QPointF toPlot(QPointF devicePoint) const;
    double pixelsPerX() const { return sx_; }

private:
    PictureWindow w_;
    QRectF d_;
    double sx_ = 0, sy_ = 0;
    bool valid_ = false;
};

struct ProfilePaintOptions {
    QColor background = Qt::white;
    QColor panel = QColor(0, 120, 215); // the desktop's highlight colour
    // The view's furniture: grid lines and numbered axes at round values, the legend, panel
    // numbers and the letters' texts, as the view shows them (text needs the program's fonts). Off,
    // the picture is the plain drawing.
    bool furniture = false;
};

enum class ProfilePaint {
    Drawn,
    NoPanels, // [Panel] has no rows: nothing is drawn
    Failed,   // a window without size or a value the model lacks: drawing stopped there
};

// Draws the picture onto the device rectangle of the painter. A bridge whose low or high chord
// is 0 sets *profileWarning to "Either Lowchord or Highchord have problem.".
ProfilePaint paintProfile(QPainter &painter, const QRectF &device, const ProfilePicture &picture,
                          const ProfilePaintOptions &options = {}, QString *profileWarning = nullptr);

} // namespace tambril
