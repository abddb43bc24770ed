/*
 * Draws the profile into the offscreen image picture_, which paintEvent copies to the screen along
 * with any dashed zoom rectangle. fullProfile rereads the panel rows from the database before
 * drawing; render only draws again from the panels already held, and is used on resize and after
 * navigator moves. Mouse and key events go to navigator_ first and then to the view_ state.
 * Conversions between widget and plot points go through mapping(), which follows the window last
 * drawn, so the cursor matches the picture. Landmark windows open modally, and a reloaded model
 * leads to a fresh drawing and a modelReloaded signal.
 */
#include "gui/profile/profileViewWidget.h"

#include "gui/profile/FrmLandmark.h"
#include "profile/profileModel.h"
#include "shell/session.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>

namespace tambril::gui {

// Mouse tracking makes moves without a held button update the readout and tooltip. The widget is
// marked opaque because paintEvent fills every pixel.
ProfileViewWidget::ProfileViewWidget(AppState &state, Ui &ui, QWidget *parent)
    : QWidget(parent), state_(state), ui_(ui), popup_(new QMenu(this)),
      navigator_(state.profile.extents, [this](QPointF w) { return toPlot(w); }, [this] { render(); })
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
    popup_->addAction(QStringLiteral("Insert Landmark Point"), this, &ProfileViewWidget::insertLandmarkAtMenuPoint);
    popup_->addAction(QStringLiteral("Edit Landmark table"), this, &ProfileViewWidget::editLandmarkTable);
    popup_->addAction(QStringLiteral("Zoom In"), this, &ProfileViewWidget::zoomIn);
    popup_->addAction(QStringLiteral("Zoom Out"), this, &ProfileViewWidget::zoomOut);
    popup_->addAction(QStringLiteral("Full Extent"), this, &ProfileViewWidget::fullExtent);
}

bool ProfileViewWidget::showPlot()
{
    view_.mouseMode = MouseIdle;
    view_.fullExtent(state_.profile.extents);
    return fullProfile();
}

bool ProfileViewWidget::fullProfile()
{
    try {
        db::Database db = openShownDatabase(state_);
        panels_ = readPanelRows(db);
    } catch (const db::DbError &) {
        // A database error is handled like an empty Panel table: the picture is cleared and false
        // is returned.
        panels_.clear();
    }
    if (panels_.empty()) {
        picture_ = QImage();
        update();
        ui_.message(QStringLiteral("No Panels in the Panel Info Table."), Icon::Information);
        return false;
    }
    prepareDrawnProfiles(state_.selection, state_.model);
    // Reset so that a plotting error is reported again for this new drawing.
    errorShown_ = false;
    const bool ok = render();
    unsetCursor();
    if (ok)
        Q_EMIT drawn();
    return ok;
}

bool ProfileViewWidget::render()
{
    if (panels_.empty())
        return false;
    // A widget with no size yet counts as success; resizeEvent draws once it has a size.
    if (width() <= 0 || height() <= 0)
        return true; // drawn when the widget gets its size
    // The image is allocated in device pixels, so an 800×600 widget at ratio 1.5 gets 1200×900;
    // setting the ratio lets the painter keep working in widget coordinates.
    picture_ = QImage(size() * devicePixelRatioF(), QImage::Format_RGB32);
    picture_.setDevicePixelRatio(devicePixelRatioF());
    QPainter p(&picture_);
    ProfilePaintOptions options;
    options.panel = palette().color(QPalette::Highlight);
    options.furniture = true;
    const ProfilePicture picture = profilePicture(state_.profile, state_.panels, state_.selection, view_, panels_);
    // Kept so that mapping() converts points against the window actually drawn.
    drawnWindow_ = picture.window;
    const ProfilePaint result = paintProfile(p, QRectF(rect()), picture, options, &state_.extraction.profileWarning);
    p.end();
    update();
    if (result == ProfilePaint::Drawn)
        return true;
    if (!errorShown_) {
        // render also runs on every resize, and this flag keeps the message from repeating.
        errorShown_ = true; // once per drawing, not at every resize
        ui_.message(QStringLiteral("Error: Plotting..."), Icon::Information);
    }
    return false;
}

PictureMapping ProfileViewWidget::mapping() const
{
    // Before any drawing, the view's own window over the extents stands in.
    return PictureMapping(drawnWindow_ ? *drawnWindow_ : view_.picture(state_.profile.extents), QRectF(rect()));
}

QPointF ProfileViewWidget::toPlot(QPointF w) const
{
    return mapping().toPlot(w);
}

QPointF ProfileViewWidget::toWidget(QPointF plot) const
{
    return mapping().toDevice(plot.x(), plot.y());
}

void ProfileViewWidget::zoomIn()
{
    // Each view command disarms Pan; zoomIn itself redraws nothing and only updates the cursor.
    navigator_.armPan(false);
    view_.zoomIn();
    updateCursor();
}

void ProfileViewWidget::zoomOut()
{
    navigator_.armPan(false);
    view_.zoomOut(state_.profile.extents);
    fullProfile();
}

void ProfileViewWidget::fullExtent()
{
    navigator_.armPan(false);
    view_.fullExtent(state_.profile.extents);
    fullProfile();
}

void ProfileViewWidget::pan()
{
    // Arming Pan drops a zoom rectangle that is armed or being dragged.
    if (view_.mouseMode == MouseZoomArmed || view_.mouseMode == MouseDragging)
        view_.mouseMode = MouseIdle;
    navigator_.armPan(true);
    updateCursor();
}

void ProfileViewWidget::armLandmarkInsert()
{
    view_.landmarkInsertArmed = true;
    updateCursor();
}

void ProfileViewWidget::insertLandmarkAtMenuPoint()
{
    // menuAt_ is the plot point recorded by the right click that opened the menu.
    view_.landmarkInsertArmed = false;
    updateCursor();
    openLandmarkWindow(float(menuAt_.x()), float(menuAt_.y()));
}

void ProfileViewWidget::editLandmarkTable()
{
    // The point (0, 0) opens the table without adding a landmark; insertion is armed afterwards.
    openLandmarkWindow(0, 0);
    armLandmarkInsert();
}

void ProfileViewWidget::openLandmarkWindow(float x, float y)
{
    // The window lives on the stack and exec blocks until it closes; only a reloaded model
    // triggers rereading the panels and the signal.
    FrmLandmark window(state_, ui_, this);
    window.getData(x, y);
    window.exec();
    if (window.modelReloaded()) {
        fullProfile();
        Q_EMIT modelReloaded();
    }
}

void ProfileViewWidget::updateCursor()
{
    // Priority runs: a drag in progress, then armed Pan, then a zoom or landmark insert waiting,
    // then the default cursor.
    if (navigator_.dragging())
        setCursor(Qt::ClosedHandCursor);
    else if (navigator_.panArmed())
        setCursor(Qt::OpenHandCursor);
    else if (view_.mouseMode == MouseZoomArmed || view_.mouseMode == MouseDragging || view_.landmarkInsertArmed)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void ProfileViewWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (picture_.isNull())
        p.fillRect(rect(), Qt::white);
    else
        p.drawImage(0, 0, picture_);
    // The rectangle is drawn only once an end point exists. Its plot corners are converted at each
    // paint, normalized so dragging up or left still works, and drawn with a cosmetic pen so its
    // width stays one pixel.
    if (view_.mouseMode == MouseDragging && view_.dragEndX != dragUnset) {
        QPen pen(Qt::green);
        pen.setStyle(Qt::DashLine);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(toWidget({view_.dragStartX, view_.dragStartY}), toWidget({view_.dragEndX, view_.dragEndY}))
                       .normalized());
    }
}

void ProfileViewWidget::resizeEvent(QResizeEvent *)
{
    render();
}

void ProfileViewWidget::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = toPlot(event->position());
    // A right click always opens the menu and records its plot point, even while Pan or an insert
    // is armed.
    if (event->button() == Qt::RightButton) {
        menuAt_ = at;
        popup_->popup(event->globalPosition().toPoint());
        return;
    }
    if (navigator_.mousePress(*event)) {
        updateCursor();
        return;
    }
    // Only left presses the navigator did not take reach the view.
    if (event->button() == Qt::LeftButton)
        view_.leftPress(float(at.x()), float(at.y()));
}

void ProfileViewWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = toPlot(event->position());
    const Readout r = moveReadout(at.x(), at.y());
    Q_EMIT readout(r.x, r.y);
    // The probe and tooltip are updated only when a picture has been drawn.
    if (!picture_.isNull()) {
        probe_ = probeAt(state_.profile, state_.selection.drawnProfileCount, at.x());
        Q_EMIT probed(probeText(probe_, state_.selection.profileNames));
        // A structure within a few pixels names itself in the tooltip.
        const double pixels = mapping().pixelsPerX();
        const std::optional<QString> structure =
            pixels > 0 ? structureAt(state_.profile, at.x(), at.y(), 4 / pixels) : std::nullopt;
        setToolTip(structure.value_or(QString()));
    }
    if (navigator_.mouseMove(*event))
        return;
    // view_.move reports whether the zoom rectangle changed, and only then is a repaint requested.
    if (view_.move(float(at.x()), float(at.y())))
        update();
}

void ProfileViewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF at = toPlot(event->position());
    const Readout r = releaseReadout(at.x(), at.y());
    Q_EMIT readout(r.x, r.y);
    if (navigator_.mouseRelease(*event)) {
        updateCursor();
        return;
    }
    const ProfileView::Release what = view_.release(float(at.x()), float(at.y()), state_.profile.extents);
    unsetCursor();
    // A finished zoom draws from the database first and then lets the view record that the zoom
    // was drawn.
    if (what == ProfileView::Release::Zoomed) {
        fullProfile();
        view_.zoomDrawn();
    } else if (what == ProfileView::Release::InsertLandmark) {
        openLandmarkWindow(float(at.x()), float(at.y()));
    } else {
        updateCursor();
        update();
    }
}

void ProfileViewWidget::wheelEvent(QWheelEvent *event)
{
    // Wheel events the navigator does not take go to the base class, so a parent widget can still
    // scroll.
    if (navigator_.wheel(*event))
        event->accept();
    else
        QWidget::wheelEvent(event);
}

void ProfileViewWidget::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys and + and - are handled by the navigator before Home and Escape are checked here.
    if (navigator_.key(*event))
        return;
    switch (event->key()) {
    case Qt::Key_Home:
        fullExtent();
        return;
    case Qt::Key_Escape:
        // Disarms what waits for the mouse; a zoom rectangle being dragged is dropped.
        navigator_.armPan(false);
        view_.landmarkInsertArmed = false;
        if (view_.mouseMode == MouseZoomArmed || view_.mouseMode == MouseDragging) {
            view_.mouseMode = MouseIdle;
            update();
        }
        updateCursor();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace tambril::gui
