// The drawing canvas: a widget that shows one drawing document through the painter and turns the
// mouse and the keys into what the programs ask of a person: points (with Esc to cancel, a rubber
// line from a base, object snaps with a marker), the second corner of a box, a distance, a colour
// index, a typed command. It zooms (window, extents, previous, all, by a factor), pans by dragging
// and by the wheel, zooms about the cursor with the wheel, picks figures at a point and selects
// them by a window or a crossing box, and tells what happens through its signals.
#pragma once

#include "drawing/document.h"
#include "drawing/objectSnap.h"
#include "drawing/painter.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tambril::gui {

class DrawingCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DrawingCanvas(QWidget *parent = nullptr);
    ~DrawingCanvas() override;

    // ---- the document
    // A new, empty drawing (R12).
    void newDrawing();
    // Opens a DXF file; false with the reason (the line where reading stopped) in *error, the
    // drawing shown so far staying as it was.
    bool openDrawing(const QString &path, QString *error = nullptr);
    // Shows a document the program made; the canvas owns it from now on.
    void setDocument(std::unique_ptr<drawing::Document> doc);
    drawing::Document *document() { return doc_.get(); }
    const drawing::Document *document() const { return doc_.get(); }
    QString drawingName() const;
    bool isModified() const;
    // After figures or properties changed: the picture is drawn again.
    void redraw();
    // As redraw, after the document's figures were changed outside the figure handle.
    void regenerate();

    // ---- the view
    drawing::View view() const { return view_; }
    void setView(QPointF centre, double width); // width in drawing units across the canvas
    QPointF viewCentre() const { return view_.centre(); }
    double viewWidth() const;
    double viewHeight() const;
    // "E". The view stays at the extents while the canvas changes size (the window laid out,
    // shown, resized) until it is zoomed or panned.
    void zoomExtents();
    void zoomAll();                  // "A": extents and the drawing's limits
    bool zoomPrevious();             // "P"; false when there is no earlier view
    void zoomScale(double factor);   // "S": above 1 enlarges, about the view's centre
    void zoomWindow(const drawing::Box &window);
    void zoomWindow();               // "W": the window's corners are picked
    QPointF toDrawing(QPointF widgetPoint) const;
    QPointF toWidget(QPointF drawingPoint) const;

    // ---- picking and selection
    // The figure drawn topmost at a widget point, within the pick box; 0 when there is none.
    quint32 figureAt(QPointF widgetPoint) const;
    // The figure within the pick box of a point in drawing units; 0 when none.
    quint32 figureNear(QPointF drawingPoint) const;
    int pickBox() const { return pickBox_; } // pixels either side of the point
    void setPickBox(int pixels) { pickBox_ = pixels; }
    // The pick box in drawing units at the current view.
    double pickTolerance() const { return pickBox_ / std::max(1e-12, view_.pixelsPerUnit()); }
    // Figures of a box between two widget points: a window drawn left to right holds the figures
    // wholly inside it, a crossing drawn right to left those it touches.
    std::vector<quint32> selectBox(QPointF from, QPointF to) const;
    // Paper colour, highlight and grip colours of the picture.
    drawing::PaintOptions &paintOptions() { return options_; }

    // ---- input from a person. Each call waits (the program's other windows keep working) until
    // the person answers; Esc, a right click or cancelInput() cancel it.
    void setPrompt(const QString &text);
    QString prompt() const { return prompt_; }
    std::optional<QPointF> getPoint(const QString &prompt = QString());
    std::optional<QPointF> getPoint(const QString &prompt, QPointF base); // with a rubber line
    std::optional<QPointF> getBoxCorner(const QString &prompt, QPointF firstCorner);
    std::optional<double> getDistance(const QString &prompt, QPointF base);
    // The colour dialog: an index 1 to 255, 256 for BYLAYER, 0 for BYBLOCK; nothing when cancelled.
    std::optional<int> getColour(int current);
    // A typed command: what the person types into the canvas up to Enter.
    std::optional<QString> getCommand(const QString &prompt = QString());
    bool isWaiting() const { return input_.kind != InputKind::None; }
    void cancelInput();
    // What the canvas gives for a point while it waits (tests and scripts): the answer as if
    // picked there.
    void answerPoint(QPointF drawingPoint);

    // Object snaps for picked points (a mask of drawing::SnapMode) and the aperture in pixels.
    void setSnapMask(int mask);
    int snapMask() const;
    void setSnapAperture(int pixels) { aperture_ = pixels; }
    std::optional<drawing::Snap> currentSnap() const { return snap_; }

Q_SIGNALS:
    // A mouse button went down at a drawing point.
    void mouseDown(Qt::MouseButton button, QPointF point);
    // A click (press and release without a drag) at a drawing point, outside any input.
    void clicked(QPointF point);
    // A key pressed in the canvas (Qt key code; Esc is Qt::Key_Escape).
    void keyPressed(int key);
    void promptChanged(const QString &text);
    // Something the canvas could not do: a code and its text.
    void error(int code, const QString &text);
    // An input began and ended: the window's command box is cleared on both.
    void commandStarted();
    void commandFinished();
    void viewChanged();
    // Figures were picked by a click or a box (with Shift they are added to what was picked).
    void figuresPicked(const std::vector<quint32> &figures, bool add);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class InputKind { None, Point, Corner, Distance, Command };
    struct Input {
        InputKind kind = InputKind::None;
        std::optional<QPointF> base;
        bool answered = false;
        bool cancelled = false;
        QPointF point;
        QString text;
    };
    std::optional<Input> waitFor(InputKind kind, const QString &prompt, std::optional<QPointF> base);
    std::optional<QPointF> waitForPoint(InputKind kind, const QString &prompt, std::optional<QPointF> base);
    void finishInput(bool cancelled);
    void pushView();
    // The drawing's extents with a small margin (a sheet of 12 x 9 units when it has none).
    drawing::Box extentsWindow() const;
    void showView(const drawing::View &v);
    QPointF snapped(QPointF widgetPoint);
    void drawOverlay(QPainter &p);
    void drawSnapMarker(QPainter &p, const drawing::Snap &snap);
    void invalidate();

    std::unique_ptr<drawing::Document> doc_;
    drawing::View view_;
    std::vector<drawing::View> previous_;
    drawing::PaintOptions options_;
    QImage picture_; // the drawing as painted for the view; overlays go on top
    bool pictureValid_ = false;
    QString prompt_;
    Input input_;
    int pickBox_ = 4;
    int aperture_ = 10;
    std::optional<drawing::Snap> snap_;
    QPointF mouse_;          // widget coordinates
    std::optional<QPointF> pressAt_;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    bool panning_ = false;
    QPointF panFrom_;
    bool boxing_ = false;
    bool atExtents_ = false; // the view follows the extents (see zoomExtents)
};

} // namespace tambril::gui
