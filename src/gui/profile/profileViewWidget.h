// The profile view: the picture of the profile model with its panels, drawn by the core's profile
// painter, and the mouse on it: zoom window, zoom out, full extent, pan (a drag with the middle
// button, or with the left one after pan()), the coordinate read-out, the right-click menu and the
// insertion of a landmark at a click.
#pragma once

#include "base/ui.h"
#include "profile/panels.h"
#include "profile/profilePainter.h"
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

public Q_SLOTS:
    void zoomIn();     // the next drag picks the window
    void zoomOut();
    void fullExtent();
    void pan();        // the next left drag moves the window
    // "Insert Landmark Point": the next release in idle mode opens the landmark window there.
    void armLandmarkInsert();
    // "Edit Landmark table" / "Edit Land&mark Table": the window without a new row; the next
    // release in idle mode inserts one.
    void editLandmarkTable();

Q_SIGNALS:
    // Status-bar panels 3 and 4.
    void readout(const QString &x, const QString &y);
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
    bool panArmed_ = false;
    std::optional<QPointF> panFrom_; // plot point where a pan drag began
    bool errorShown_ = false;
};

} // namespace tambril::gui
