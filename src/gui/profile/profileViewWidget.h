// The profile view: the picture of the profile model with its panels, drawn by the core's profile
// painter, and the mouse on it: zoom window, zoom out, full extent, the coordinate read-out, the
// right-click menu and the insertion of a landmark where the view was clicked. Moving about (the
// wheel, drags, the keys, Pan) is the navigator's; Home shows the full extent and Esc disarms
// Zoom In, Pan and a landmark insert.
#pragma once

#include "base/ui.h"
#include "gui/profile/profileNavigator.h"
#include "profile/panels.h"
#include "profile/profilePainter.h"
#include "profile/profileReadout.h"
#include "profile/profileView.h"
#include "shell/appState.h"

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <optional>

class QMenu;

namespace tambril::gui {

class ProfileViewWidget : public QWidget {
    Q_OBJECT
public:
    // The view draws state.profile with the panels of state.model.databaseName; messages go to ui.
    ProfileViewWidget(AppState &state, Ui &ui, QWidget *parent = nullptr);

    ProfileView &view() { return view_; }
    const ProfileView &view() const { return view_; }

    // Redraws from the model and [Panel] (re-read). False after "No Panels in the Panel Info
    // Table." or "Error: Plotting..." (shown through ui).
    bool fullProfile();
    // The plot command after preparePlot succeeded: idle mouse, full extent, drawn.
    bool showPlot();

    // The picture as last drawn (without the rubber rectangle).
    const QImage &picture() const { return picture_; }
    // The plot point under a widget point, and back.
    QPointF toPlot(QPointF widgetPoint) const;
    QPointF toWidget(QPointF plotPoint) const;

    // The right-click menu ("Insert Landmark Point", "Edit Landmark table", "Zoom In", "Zoom Out",
    // "Full Extent"); shown at a right press.
    QMenu *popupMenu() const { return popup_; }
    const ProfileNavigator &navigator() const { return navigator_; }
    // What the read-out last said under the cursor.
    const ProfileProbe &probe() const { return probe_; }

public Q_SLOTS:
    void zoomIn();     // the next drag picks the window
    void zoomOut();
    void fullExtent();
    void pan();        // left drags move the window, until Esc or another view command
    // The next release in idle mode opens the landmark window there.
    void armLandmarkInsert();
    // "Insert Landmark Point" of the right-click menu: the landmark window with a new row where
    // the right button went down.
    void insertLandmarkAtMenuPoint();
    // "Edit Landmark table" / "Edit Land&mark Table": the window without a new row; the next
    // release in idle mode inserts one.
    void editLandmarkTable();

Q_SIGNALS:
    // Status-bar panels 3 and 4.
    void readout(const QString &x, const QString &y);
    // The place and values under the cursor, as one line (probeText); "" off the stream.
    void probed(const QString &text);
    // After every successful drawing: the commands that need a drawn profile may be enabled.
    void drawn();
    // The model was reloaded by the landmark window.
    void modelReloaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool render();
    void openLandmarkWindow(float x, float y);
    void updateCursor();

    AppState &state_;
    Ui &ui_;
    ProfileView view_;
    std::vector<PanelRow> panels_;
    QImage picture_;
    // The window of the last drawing: the mouse reads its points through it, as the picture shows it.
    std::optional<PictureWindow> drawnWindow_;
    PictureMapping mapping() const;
    QMenu *popup_ = nullptr;
    ProfileNavigator navigator_;
    QPointF menuAt_; // the plot point of the right press that opened the menu
    bool errorShown_ = false;
    ProfileProbe probe_;
};

} // namespace tambril::gui
