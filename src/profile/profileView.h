// What the profile view keeps and computes apart from drawing: the profiles' default names, the
// window shown with its zoom arithmetic, the mouse modes, and the plot command's preparation of
// [work header] and the model.
#pragma once

#include "profile/profileModel.h"

#include <QString>
#include <QStringList>

namespace tambril {

struct OpenModel;
struct PanelSetup;
class Ui;
namespace db {
class Database;
}

// "WS100"; "WS10", "WS100"; ... ; four names and then "PROFOTHER5", "PROFOTHER6" ... up to n.
QStringList defaultProfileNames(int n);

// drawnProfileCount from the selection, and when all profiles are drawn their names: the legend's
// floods where the model's profile names say which is which, else the default names
// (unchosenProfileNames).
void prepareDrawnProfiles(ProfileSelection &selection, const OpenModel &model);

enum MouseMode { MouseIdle = 0, MouseZoomArmed = 1, MouseZoomedOut = 2, MouseDragging = 3 };

constexpr float dragUnset = -999999.0f;

// The picture's mapping: left, right, bottom and top edges in plot coordinates.
struct PictureWindow {
    double left = 0, right = 0, bottom = 0, top = 0;
};

struct ProfileView {
    int mouseMode = MouseIdle;
    float dragStartX = dragUnset, dragStartY = dragUnset, dragEndX = dragUnset, dragEndY = dragUnset;
    bool landmarkInsertArmed = false;

    // The mapping of the shown window: 2% margins on each side in idle mode, none otherwise.
    PictureWindow picture(const ProfileExtents &e) const;

    // "Zoom In": the next drag on the view picks the window.
    void zoomIn() { mouseMode = MouseZoomArmed; }
    // A left press: starts the rubber rectangle when a zoom window is armed.
    void leftPress(float x, float y);
    // A move while dragging: the rectangle's far corner follows the cursor. True when dragging.
    bool move(float x, float y);

    // What a button release asks of the window.
    enum class Release { Nothing, Zoomed, InsertLandmark };
    // A release: while dragging, a rectangle of some size becomes the window shown (the caller
    // redraws, then the mode returns to idle; a click without a drag re-arms the zoom); in idle mode with a landmark insert armed, the
    // release point is where the landmark goes. Every release clears the landmark insert.
    Release release(float x, float y, ProfileExtents &e);
    // Called by the window after the redraw that follows a zoom window.
    void zoomDrawn() { mouseMode = MouseIdle; }

    // "Zoom Out": 20% of the width to the left, then 20% of the new width to the right; the same
    // for the elevations.
    void zoomOut(ProfileExtents &e);
    // "Full Extent": the extent saved by the last model load.
    void fullExtent(ProfileExtents &e);
};

// Pan: the window shown moves by (dx, dy) plot units; its size stays.
void panWindow(ProfileExtents &e, float dx, float dy);

// A step of the keys: the window moves a tenth of its width per column and a tenth of its height
// per row (columns > 0 to the right, rows > 0 up); its size stays.
void stepWindow(ProfileExtents &e, double columns, double rows);

// Zoom about a plot point: the window shrinks (factor > 1) or grows (factor < 1) about (x, y),
// so the point stays where it is in the picture. Refused, the window as it was, when the window
// would fall below a ten-thousandth of the full extent (or 0.01 plot units) or grow beyond a
// hundred times it; false then.
bool zoomAbout(ProfileExtents &e, double x, double y, double factor);

// The coordinate read-out of the status bar: while the mouse moves "X: " and "Y: " with the
// cursor's coordinates to two decimals ("#######.##"); after a button release the distance whole
// and the elevation to one decimal ("######", "#######.#").
struct Readout {
    QString x, y;
};
Readout moveReadout(double x, double y);
Readout releaseReadout(double x, double y);


// [work header]'s first row with the scales and unit a plot needs: a row with Horizontal Scale
// 500, Vertical Scale 5 and unit "1 inch = Feet" is added when there is none, a Null scale or unit
// gets its default written back; setup takes the scales. A scale that is not a number greater
// than 0 (a project database edited or damaged outside the program) is replaced by its default
// too, said through ui; true then, as panels laid out at that scale no longer fit.
bool plotHeaderDefaults(db::Database &db, PanelSetup &setup, Ui &ui);

} // namespace tambril
