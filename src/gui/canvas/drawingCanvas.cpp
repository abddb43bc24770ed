/*
 * Shows a drawing document through a view made of a centre and a scale, and asks the person for
 * points, box corners, distances and command text. The drawn sheet is kept in a cached image that
 * is redrawn only after invalidate() or a change of size, and overlays are drawn fresh on every
 * paint. Each request goes through waitFor, which marks input_ as pending and runs a local event
 * loop until finishInput emits commandFinished. Zoom commands push the view they leave onto a
 * history of at most 32 views, for zoomPrevious. Panning, wheel zoom and resizes replace the view
 * without pushing it. With no point input pending, left clicks and drags pick figures.
 */
#include "gui/canvas/drawingCanvas.h"

#include "drawing/dxfReader.h"
#include "drawing/figure.h"
#include "drawing/palette.h"
#include "gui/canvas/colourIndexDialog.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace tambril::gui {

using namespace drawing;

namespace {

// Drags shorter than this are clicks.
constexpr double kDragPixels = 3;
// Views kept for zoom previous.
constexpr size_t kPreviousViews = 32;

} // namespace

DrawingCanvas::DrawingCanvas(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 48);
    // If the widget has no size at this point, setDocument leaves the view alone, and the first
    // paint fits the view to the drawing.
    newDrawing();
}

DrawingCanvas::~DrawingCanvas()
{
    // Ends any pending input as cancelled, so that a waitFor loop is told to quit.
    cancelInput();
}

// ---- the document

void DrawingCanvas::newDrawing()
{
    setDocument(newDocument());
}

bool DrawingCanvas::openDrawing(const QString &path, QString *error)
{
    DrawingReadResult read = readDrawingFile(path);
    if (!read.document) {
        if (error)
            *error = read.error;
        // The failure is handed back through error when a pointer is given, and it is also emitted
        // with code 1, so listeners hear of it either way.
        Q_EMIT this->error(1, read.error);
        return false;
    }
    setDocument(std::move(read.document));
    return true;
}

void DrawingCanvas::setDocument(std::unique_ptr<Document> doc)
{
    // Any pending input is ended before the document changes, because its base point and its snap
    // were taken from the old drawing.
    cancelInput();
    doc_ = std::move(doc);
    previous_.clear();
    view_ = View();
    snap_.reset();
    if (width() > 0 && height() > 0)
        zoomExtents();
    // zoomExtents goes through zoomWindow, which may push a view, so the history is cleared again:
    // a new drawing starts with no view to go back to.
    previous_.clear();
    invalidate();
}

QString DrawingCanvas::drawingName() const
{
    return doc_ ? doc_->name() : QString();
}

bool DrawingCanvas::isModified() const
{
    return doc_ && doc_->modified();
}

void DrawingCanvas::redraw()
{
    invalidate();
}

void DrawingCanvas::regenerate()
{
    // Every figure that has not been erased is updated from its data, and then the cached picture
    // is redrawn.
    if (doc_)
        for (const Entity &e : doc_->entities)
            if (!e.erased)
                doc_->updateEntity(e.id);
    invalidate();
}

void DrawingCanvas::invalidate()
{
    pictureValid_ = false;
    update();
}

// ---- the view

double DrawingCanvas::viewWidth() const
{
    // Gives the width in drawing units, or 0 while the view is invalid. For example, 800 pixels at
    // 4 pixels a unit shows 200 units.
    return view_.isValid() ? width() / view_.pixelsPerUnit() : 0;
}

double DrawingCanvas::viewHeight() const
{
    return view_.isValid() ? height() / view_.pixelsPerUnit() : 0;
}

void DrawingCanvas::pushView()
{
    if (!view_.isValid())
        return;
    previous_.push_back(view_);
    // Once the history holds more than 32 views, the oldest one is dropped.
    if (previous_.size() > kPreviousViews)
        previous_.erase(previous_.begin());
}

void DrawingCanvas::showView(const View &v)
{
    atExtents_ = false;
    // The view is rebuilt on the widget's current rectangle. A view stored at an earlier size
    // keeps its centre and scale but fits the present size. The extents flag is cleared here, so
    // zoomExtents has to set it again afterwards.
    view_ = View(v.centre(), v.pixelsPerUnit(), QRectF(rect()));
    invalidate();
    Q_EMIT viewChanged();
}

void DrawingCanvas::setView(QPointF centre, double width)
{
    // The test rejects zero, negative widths and NaN alike. A widget 1000 pixels wide showing 250
    // units gets 4 pixels a unit.
    if (!(width > 0))
        return;
    pushView();
    showView(View(centre, this->width() / width, QRectF(rect())));
}

void DrawingCanvas::zoomWindow(const Box &window)
{
    if (window.isEmpty() || width() <= 0 || height() <= 0)
        return;
    pushView();
    Box w = window;
    // A window that is a single point is widened by a twentieth of the current view's width, so
    // the zoom still has something to fit.
    if (w.width() == 0 && w.height() == 0)
        w = w.expanded(viewWidth() / 20);
    showView(View::fit(w, QRectF(rect())));
}

Box DrawingCanvas::extentsWindow() const
{
    Box ext = doc_ ? doc_->extents() : Box();
    // An empty drawing falls back to a 12 by 9 sheet. The margin is 2% of the larger side, so
    // extents of 100 by 50 get 2 units of margin.
    if (ext.isEmpty())
        ext = Box(0, 0, 12, 9);
    return ext.expanded(std::max(ext.width(), ext.height()) * 0.02);
}

void DrawingCanvas::zoomExtents()
{
    zoomWindow(extentsWindow());
    // This is set after zoomWindow, because showView clears it; while it is true, resizeEvent fits
    // the drawing again.
    atExtents_ = true;
}

void DrawingCanvas::zoomAll()
{
    Box box = doc_ ? doc_->extents() : Box();
    if (doc_) {
        const QPointF low = doc_->headerPoint("$LIMMIN"), high = doc_->headerPoint("$LIMMAX");
        // The drawing limits from the header count only when the two corners differ.
        if (high != low) {
            box.add(low);
            box.add(high);
        }
    }
    if (box.isEmpty())
        box = Box(0, 0, 12, 9);
    zoomWindow(box.expanded(std::max(box.width(), box.height()) * 0.02));
}

bool DrawingCanvas::zoomPrevious()
{
    if (previous_.empty())
        return false;
    // The view is shown without being pushed, so repeated calls walk back through the history.
    const View v = previous_.back();
    previous_.pop_back();
    showView(v);
    return true;
}

void DrawingCanvas::zoomScale(double factor)
{
    // A factor of 2 doubles the pixels per unit, which halves the visible width.
    if (!(factor > 0) || !view_.isValid())
        return;
    pushView();
    showView(View(view_.centre(), view_.pixelsPerUnit() * factor, QRectF(rect())));
}

void DrawingCanvas::zoomWindow()
{
    const std::optional<QPointF> a = getPoint(tr("First corner of the window:"));
    if (!a)
        return;
    // If either corner is cancelled, the view stays as it was.
    const std::optional<QPointF> b = getBoxCorner(tr("Other corner:"), *a);
    if (!b)
        return;
    zoomWindow(Box(a->x(), a->y(), b->x(), b->y()));
}

QPointF DrawingCanvas::toDrawing(QPointF widgetPoint) const
{
    return view_.toDrawing(widgetPoint);
}

QPointF DrawingCanvas::toWidget(QPointF drawingPoint) const
{
    return view_.toDevicePoint(drawingPoint);
}

// ---- picking

quint32 DrawingCanvas::figureAt(QPointF widgetPoint) const
{
    return figureNear(toDrawing(widgetPoint));
}

quint32 DrawingCanvas::figureNear(QPointF drawingPoint) const
{
    if (!doc_ || !view_.isValid())
        return 0;
    return drawing::figureAt(*doc_, drawingPoint, pickTolerance());
}

std::vector<quint32> DrawingCanvas::selectBox(QPointF from, QPointF to) const
{
    if (!doc_ || !view_.isValid())
        return {};
    const QPointF a = toDrawing(from), b = toDrawing(to);
    // Drawn to the right it is a window, to the left a crossing.
    return figuresIn(*doc_, Box(a.x(), a.y(), b.x(), b.y()),
                     to.x() >= from.x() ? BoxSelection::Window : BoxSelection::Crossing);
}

// ---- input

void DrawingCanvas::setPrompt(const QString &text)
{
    if (text == prompt_)
        return;
    prompt_ = text;
    Q_EMIT promptChanged(text);
}

void DrawingCanvas::setSnapMask(int mask)
{
    if (doc_)
        doc_->active.snapMask = mask;
    snap_.reset();
    update();
}

int DrawingCanvas::snapMask() const
{
    return doc_ ? doc_->active.snapMask : 0;
}

std::optional<DrawingCanvas::Input> DrawingCanvas::waitFor(InputKind kind, const QString &prompt,
                                                          std::optional<QPointF> base)
{
    // Only one input may be pending at a time; a second request is refused with error code 2.
    if (input_.kind != InputKind::None) {
        Q_EMIT error(2, tr("The canvas is waiting for another input."));
        return std::nullopt;
    }
    input_ = Input{};
    input_.kind = kind;
    input_.base = base;
    setPrompt(prompt);
    // The canvas takes the keys (Esc) unless the window gives them to its command box when the
    // input starts.
    setFocus(Qt::OtherFocusReason);
    Q_EMIT commandStarted();
    update();
    // The program's other windows and this canvas keep working while the person answers.
    QEventLoop loop;
    // The check after connecting covers an answer given while commandStarted was being handled.
    // That answer emitted commandFinished before the loop existed, so waiting then would never
    // end.
    const auto done = connect(this, &DrawingCanvas::commandFinished, &loop, &QEventLoop::quit);
    if (!input_.answered && !input_.cancelled)
        loop.exec();
    disconnect(done);
    // The pending input is copied and cleared before returning, so the canvas is free for the
    // caller's next request.
    const Input finished = input_;
    input_ = Input{};
    snap_.reset();
    setPrompt(QString());
    update();
    // An input that ends without an answer is treated as cancelled.
    if (finished.cancelled || !finished.answered)
        return std::nullopt;
    return finished;
}

std::optional<QPointF> DrawingCanvas::waitForPoint(InputKind kind, const QString &prompt, std::optional<QPointF> base)
{
    const std::optional<Input> answer = waitFor(kind, prompt, base);
    return answer ? std::optional<QPointF>(answer->point) : std::nullopt;
}

void DrawingCanvas::finishInput(bool cancelled)
{
    // Calls that come with nothing pending, or after the input has already ended, are ignored, so
    // a second click or Esc does not emit twice.
    if (input_.kind == InputKind::None || input_.answered || input_.cancelled)
        return;
    if (cancelled)
        input_.cancelled = true;
    else
        input_.answered = true;
    Q_EMIT commandFinished();
}

std::optional<QPointF> DrawingCanvas::getPoint(const QString &prompt)
{
    return waitForPoint(InputKind::Point, prompt, std::nullopt);
}

std::optional<QPointF> DrawingCanvas::getPoint(const QString &prompt, QPointF base)
{
    return waitForPoint(InputKind::Point, prompt, base);
}

std::optional<QPointF> DrawingCanvas::getBoxCorner(const QString &prompt, QPointF firstCorner)
{
    return waitForPoint(InputKind::Corner, prompt, firstCorner);
}

std::optional<double> DrawingCanvas::getDistance(const QString &prompt, QPointF base)
{
    const std::optional<QPointF> p = waitForPoint(InputKind::Distance, prompt, base);
    if (!p)
        return std::nullopt;
    // Returns the distance from base to the point the person picked.
    return distance(base, *p);
}

std::optional<QString> DrawingCanvas::getCommand(const QString &prompt)
{
    const std::optional<Input> answer = waitFor(InputKind::Command, prompt, std::nullopt);
    return answer ? std::optional<QString>(answer->text) : std::nullopt;
}

std::optional<int> DrawingCanvas::getColour(int current)
{
    // Uses the document's palette, or the standard palette when there is no document.
    ColourIndexDialog dialog(doc_ ? doc_->palette : standardPalette(), current, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

void DrawingCanvas::cancelInput()
{
    finishInput(true);
}

void DrawingCanvas::answerPoint(QPointF drawingPoint)
{
    // A point is accepted only for point, corner and distance input.
    if (input_.kind == InputKind::None || input_.kind == InputKind::Command)
        return;
    input_.point = drawingPoint;
    finishInput(false);
}

QPointF DrawingCanvas::snapped(QPointF widgetPoint)
{
    const QPointF p = toDrawing(widgetPoint);
    snap_.reset();
    // Snapping is done only during point input with a snap mask set. The aperture is given in
    // pixels and is turned into drawing units: 10 pixels at 4 pixels a unit gives 2.5 units.
    if (doc_ && doc_->active.snapMask && input_.kind != InputKind::None && input_.kind != InputKind::Command)
        snap_ = objectSnap(*doc_, p, aperture_ / view_.pixelsPerUnit(), doc_->active.snapMask, input_.base);
    return snap_ ? snap_->point : p;
}

// ---- painting

void DrawingCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The first paint with a size fits the drawing and leaves no view to go back to.
    if (!view_.isValid() && doc_ && width() > 0) {
        zoomExtents();
        previous_.clear();
    }
    const qreal ratio = devicePixelRatioF();
    const QSize size = (QSizeF(this->size()) * ratio).toSize();
    // The cached picture is redrawn only after invalidate() or when the device size changes. At a
    // pixel ratio of 2, an 800 by 600 widget gets a 1600 by 1200 image.
    if (!pictureValid_ || picture_.size() != size) {
        picture_ = QImage(size, QImage::Format_RGB32);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(options_.background);
        if (doc_ && view_.isValid()) {
            // The picture has the screen's pixel ratio: the painter maps the view's widget
            // coordinates onto its pixels.
            QPainter pp(&picture_);
            paintDrawing(pp, *doc_, view_, options_);
        }
        pictureValid_ = true;
    }
    p.drawImage(0, 0, picture_);
    drawOverlay(p);
}

void DrawingCanvas::drawOverlay(QPainter &p)
{
    // The ink is white on a dark background and black on a light one.
    const QColor ink = options_.background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    // The rubber lines follow the snap point when there is one, and the mouse otherwise.
    const QPointF cursor = snap_ ? toWidget(snap_->point) : mouse_;
    if (input_.base && (input_.kind == InputKind::Point || input_.kind == InputKind::Distance)) {
        p.setPen(QPen(ink, 0, Qt::DashLine));
        p.drawLine(toWidget(*input_.base), cursor);
    }
    if (input_.base && input_.kind == InputKind::Corner) {
        // A light fill keeps the box in sight over a dense sheet (grids, hatches).
        p.setPen(QPen(ink, 0, Qt::DashLine));
        p.setBrush(QColor(0, 80, 255, 30));
        p.drawRect(QRectF(toWidget(*input_.base), cursor).normalized());
    }
    if (boxing_ && pressAt_) {
        // A window (to the right) drawn solid, a crossing (to the left) dashed.
        const bool window = mouse_.x() >= pressAt_->x();
        p.setPen(QPen(ink, 0, window ? Qt::SolidLine : Qt::DashLine));
        p.setBrush(QColor(window ? 0 : 0, window ? 80 : 160, window ? 255 : 0, 40));
        p.drawRect(QRectF(*pressAt_, mouse_).normalized());
    }
    if (snap_)
        drawSnapMarker(p, *snap_);
}

void DrawingCanvas::drawSnapMarker(QPainter &p, const Snap &snap)
{
    const QPointF c = toWidget(snap.point);
    const double r = 6;
    p.setPen(QPen(QColor(255, 200, 0), 2));
    p.setBrush(Qt::NoBrush);
    switch (snap.mode) {
    case SnapEndpoint:
        p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        break;
    case SnapMidpoint:
        p.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(r, r), c + QPointF(-r, r)}));
        break;
    case SnapCentre:
        p.drawEllipse(c, r, r);
        break;
    case SnapIntersection:
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        break;
    case SnapInsertion:
        p.drawRect(QRectF(c.x() - r, c.y() - r, r, r));
        p.drawRect(QRectF(c.x(), c.y(), r, r));
        break;
    case SnapPerpendicular:
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(-r, -r));
        p.drawLine(c + QPointF(-r, 0), c + QPointF(0, 0));
        p.drawLine(c + QPointF(0, 0), c + QPointF(0, r));
        break;
    case SnapNearest:
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, -r));
        p.drawLine(c + QPointF(r, -r), c + QPointF(-r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, r));
        p.drawLine(c + QPointF(r, r), c + QPointF(-r, -r));
        break;
    }
}

void DrawingCanvas::resizeEvent(QResizeEvent *)
{
    const Box extents = atExtents_ ? extentsWindow() : Box();
    // While the view is fitted to the extents, it is fitted again to the new size. Otherwise the
    // centre and scale are kept, so the drawing stays the same size on screen. Neither case pushes
    // a view.
    if (atExtents_ && extents.width() > 0 && extents.height() > 0 && width() > 0 && height() > 0) {
        // Fitted again to the new size (no view to go back to).
        view_ = View::fit(extents, QRectF(rect()));
        Q_EMIT viewChanged();
    } else if (view_.isValid()) {
        view_ = View(view_.centre(), view_.pixelsPerUnit(), QRectF(rect()));
    }
    invalidate();
}

// ---- mouse and keys

void DrawingCanvas::mousePressEvent(QMouseEvent *event)
{
    mouse_ = event->position();
    const QPointF at = toDrawing(mouse_);
    Q_EMIT mouseDown(event->button(), at);
    // The middle button pans whatever input is pending.
    if (event->button() == Qt::MiddleButton) {
        panning_ = true;
        panFrom_ = mouse_;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    // During point input, the right button cancels and the left button answers with the snapped
    // point; no picking starts.
    if (input_.kind != InputKind::None && input_.kind != InputKind::Command) {
        if (event->button() == Qt::RightButton) {
            cancelInput();
        } else if (event->button() == Qt::LeftButton) {
            input_.point = snapped(mouse_);
            finishInput(false);
        }
        return;
    }
    if (event->button() == Qt::LeftButton) {
        pressAt_ = mouse_;
        pressButton_ = Qt::LeftButton;
        boxing_ = false;
    }
}

void DrawingCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF previous = mouse_;
    mouse_ = event->position();
    if (panning_) {
        // Pixel motion is turned into drawing units, with y flipped because widget y grows
        // downward. Dragging 40 pixels right at 4 pixels a unit moves the centre 10 units left.
        const QPointF d = (mouse_ - panFrom_) / view_.pixelsPerUnit();
        panFrom_ = mouse_;
        atExtents_ = false;
        view_ = View(view_.centre() - QPointF(d.x(), -d.y()), view_.pixelsPerUnit(), QRectF(rect()));
        invalidate();
        Q_EMIT viewChanged();
        return;
    }
    if (input_.kind != InputKind::None && input_.kind != InputKind::Command) {
        snapped(mouse_);
        update();
        return;
    }
    if (pressAt_ && (event->buttons() & Qt::LeftButton)) {
        // A press becomes a box selection once the mouse has moved more than 3 pixels from where
        // it was pressed.
        if (!boxing_ && QLineF(*pressAt_, mouse_).length() > kDragPixels)
            boxing_ = true;
        if (boxing_)
            update();
    }
    Q_UNUSED(previous);
}

void DrawingCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    mouse_ = event->position();
    if (panning_ && event->button() == Qt::MiddleButton) {
        panning_ = false;
        unsetCursor();
        return;
    }
    if (!pressAt_ || event->button() != Qt::LeftButton)
        return;
    // With Shift held, the picked figures are added to the selection.
    const bool add = event->modifiers() & Qt::ShiftModifier;
    if (boxing_) {
        const std::vector<quint32> picked = selectBox(*pressAt_, mouse_);
        boxing_ = false;
        pressAt_.reset();
        update();
        Q_EMIT figuresPicked(picked, add);
        return;
    }
    pressAt_.reset();
    Q_EMIT clicked(toDrawing(mouse_));
    // An id of 0 means no figure lies under the click.
    const quint32 id = figureAt(mouse_);
    if (id)
        Q_EMIT figuresPicked({id}, add);
}

void DrawingCanvas::wheelEvent(QWheelEvent *event)
{
    if (!view_.isValid())
        return;
    // One notch is 120 units of angle, and each notch scales by 1.2, so two notches zoom by 1.44.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    atExtents_ = false;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
        // Panning by the wheel: Shift sideways, Ctrl up and down, a tenth of the view a notch.
        const bool sideways = event->modifiers() & Qt::ShiftModifier;
        // The wheel turned forward moves the centre left with Shift held, or up with Ctrl held.
        const QPointF step = sideways ? QPointF(-viewWidth() / 10 * notches, 0) : QPointF(0, viewHeight() / 10 * notches);
        view_ = View(view_.centre() + step, view_.pixelsPerUnit(), QRectF(rect()));
    } else {
        // Zoom about the cursor: the drawing point under it stays under it.
        const QPointF at = toDrawing(event->position());
        const double factor = std::pow(1.2, notches);
        const double scale = view_.pixelsPerUnit() * factor;
        const QPointF offset = event->position() - QRectF(rect()).center();
        // The cursor's pixel offset from the widget centre is divided by the new scale. With the
        // cursor 100 pixels right of the centre at a new scale of 5, the centre lands 20 units
        // left of the point under the cursor. The y offset is added because widget y grows
        // downward.
        const QPointF centre(at.x() - offset.x() / scale, at.y() + offset.y() / scale);
        view_ = View(centre, scale, QRectF(rect()));
    }
    invalidate();
    Q_EMIT viewChanged();
    event->accept();
}

void DrawingCanvas::keyPressEvent(QKeyEvent *event)
{
    // Every key is emitted before it is handled.
    Q_EMIT keyPressed(event->key());
    if (event->key() == Qt::Key_Escape) {
        cancelInput();
        return;
    }
    // Only command input collects typed text; other keys go on to QWidget.
    if (input_.kind != InputKind::Command) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        finishInput(false);
    } else if (event->key() == Qt::Key_Backspace) {
        input_.text.chop(1);
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        input_.text += event->text();
    }
}

} // namespace tambril::gui
