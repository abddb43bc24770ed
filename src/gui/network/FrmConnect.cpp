/*
 * Draws the reaches of the shown database as a graph on a drawing canvas and lets the user pick
 * them to form a stream. The constructor builds the menus, the two status panels and the layout,
 * then loadGraph reads the reaches, draws them and enters SELECT mode. Menu commands go through
 * CallMenu, which stores the mode in mode_; picked reads that mode to grip-drag a line end or pick
 * a reach. Closing through done finishes the choice from the picked labels unless a Working table
 * was already built. The list dialog is an alternative route that also writes state_.streams.
 */
#include "gui/network/FrmConnect.h"

#include "drawing/figure.h"
#include "gui/canvas/drawingCanvas.h"
#include "gui/network/frmConnectList.h"
#include "gui/shell/helpDesk.h"
#include "network/connection.h"
#include "network/connectionGraph.h"
#include "network/streamLists.h"
#include "shell/session.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tambril::gui {

FrmConnect::FrmConnect(AppState &state, Ui &ui, QWidget *parent)
    : QDialog(parent), state_(state), ui_(ui), menus_(new QMenuBar(this)), canvas_(new DrawingCanvas(this)),
      panel1_(new QLabel(this)), panel2_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("River/Reach Connection"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    QMenu *file = menus_->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&List Selection"), this, &FrmConnect::listSelection);
    file->addAction(QStringLiteral("Select From &List"), this, &FrmConnect::selectFromList);
    file->addSeparator();
    // Exit goes through done, so the picks are turned into the stream choice as with any other
    // close.
    file->addAction(QStringLiteral("E&xit"), this, [this] { done(Accepted); });
    QMenu *view = menus_->addMenu(QStringLiteral("&View"));
    view->addAction(QStringLiteral("&Select"), this, [this] { CallMenu(QStringLiteral("SELECT")); });
    view->addAction(QStringLiteral("Zoom &In"), this, [this] { CallMenu(QStringLiteral("ZOOM_WINDOW")); });
    view->addAction(QStringLiteral("Zoom &Out"), this, [this] { CallMenu(QStringLiteral("ZOOM_OUT")); });
    view->addAction(QStringLiteral("&Pan"), this, [this] { CallMenu(QStringLiteral("PAN")); });
    view->addAction(QStringLiteral("&Full Extent"), this, [this] { CallMenu(QStringLiteral("ZOOM_EXTENDS")); });
    view->addSeparator();
    view->addAction(QStringLiteral("&Remove Selection"), this, &FrmConnect::removeSelection);
    QAction *help = menus_->addAction(QStringLiteral("&Help"));
    help->setShortcut(QKeySequence::HelpContents);
    wireHelp(help, this, HelpTopic::RiverReachConnection);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    panel1_->setMinimumWidth(140);
    panel1_->setFrameShape(QFrame::Panel);
    panel1_->setFrameShadow(QFrame::Sunken);
    panel2_->setFrameShape(QFrame::Panel);
    panel2_->setFrameShadow(QFrame::Sunken);
    status->addWidget(panel1_);
    status->addWidget(panel2_, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menus_);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(2);
    layout->addWidget(canvas_, 1);
    layout->addWidget(status);

    // Yellow reach lines on the canvas's dark paper.
    canvas_->paintOptions().background = Qt::black;
    canvas_->setSnapMask(0);
    connect(canvas_, &DrawingCanvas::mouseDown, this, &FrmConnect::picked);
    connect(canvas_, &DrawingCanvas::keyPressed, this, [this](int key) {
        // While the canvas waits for a point, Esc is left to that input; otherwise it clears every
        // pick and the reach text.
        if (key == Qt::Key_Escape && !canvas_->isWaiting()) {
            clearPicks(*canvas_->document());
            canvas_->redraw();
            panel2_->clear();
        }
    });
    resize(720, 520);
    loadGraph();
}

// Mnemonic ampersands are stripped from both sides, so "Zoom In" finds "Zoom &In". Top-level
// actions are searched first and then one level of their submenus; the first match wins, and
// nullptr comes back when nothing matches.
QAction *FrmConnect::action(const QString &text) const
{
    for (QAction *top : menus_->actions()) {
        if (QString(top->text()).remove(QLatin1Char('&')) == text)
            return top;
        if (top->menu())
            for (QAction *a : top->menu()->actions())
                if (QString(a->text()).remove(QLatin1Char('&')) == text)
                    return a;
    }
    return nullptr;
}

void FrmConnect::loadGraph()
{
    // The choice is begun before the read, so when the read fails the graph is still drawn, from
    // an empty reach list, after the error message.
    beginStreamChoice(state_.streams);
    std::vector<ReachLine> reaches;
    try {
        db::Database db = openShownDatabase(state_);
        reaches = connectionReaches(db);
        state_.streams.streamNames = streamNames(db);
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The river/reach connections could not be read."), Icon::Error, e.text());
    }
    canvas_->setDocument(connectionGraph(reaches, state_.panels.vScale));
    canvas_->zoomExtents();
    // The drawing file is a copy for other programs; the window does not need it.
    if (!state_.paths.programFolder.isEmpty())
        saveConnectionDrawing(*canvas_->document(), state_.paths.programFolder);
    // Every load ends in SELECT mode, so clicks pick reaches straight away.
    CallMenu(QStringLiteral("SELECT"));
}

void FrmConnect::CallMenu(const QString &command)
{
    // The mode is stored and shown for every command, including any command that matches no branch
    // below.
    mode_ = command;
    panel1_->setText(command);
    if (command == QLatin1String("PAN")) {
        // Two points: the drawing moves from the first to the second.
        QTimer::singleShot(0, this, [this] {
            const auto from = canvas_->getPoint(QStringLiteral("Pan from:"));
            if (!from)
                return;
            const auto to = canvas_->getPoint(QStringLiteral("Pan to:"), *from);
            if (to)
                canvas_->setView(canvas_->viewCentre() - (*to - *from), canvas_->viewWidth());
        });
    } else if (command == QLatin1String("REDRAW")) {
        canvas_->redraw();
    } else if (command == QLatin1String("REGEN")) {
        canvas_->regenerate();
    } else if (command == QLatin1String("ZOOM_WINDOW")) {
        QTimer::singleShot(0, this, [this] { canvas_->zoomWindow(); });
    } else if (command == QLatin1String("ZOOM_EXTENDS")) {
        canvas_->zoomExtents();
    } else if (command == QLatin1String("ZOOM_PREVIOUS")) {
        canvas_->zoomPrevious();
    } else if (command == QLatin1String("ZOOM_OUT")) {
        // Each call zooms out by 1.2, a scale of about 0.833.
        canvas_->zoomScale(1 / 1.2);
    }
}

void FrmConnect::picked(Qt::MouseButton button, QPointF point)
{
    // Right or middle clicks, clicks that answer a pending getPoint and clicks during a grip drag
    // are ignored.
    if (button != Qt::LeftButton || canvas_->isWaiting() || dragging_)
        return;
    canvas_->setFocus();
    // A click in any other mode only drops that mode, e.g. after Zoom Out the next click clears
    // "ZOOM_OUT" and picks nothing.
    if (mode_ != QLatin1String("SELECT")) {
        mode_.clear();
        panel1_->clear();
        return;
    }
    drawing::Document &doc = *canvas_->document();
    // The pick box is in pixels and the tolerance is in drawing units, e.g. 5 px at 2 px per unit
    // gives 2.5 units.
    const double tolerance = canvas_->pickBox() / canvas_->view().pixelsPerUnit();
    const drawing::GripHit grip = drawing::gripAt(doc, point, tolerance);
    // A grip under the cursor wins over the figure under it.
    if (grip.figure) {
        // A line end of a picked reach is dragged to a second point.
        dragging_ = true;
        // The grip is captured by value; dragging_ stays set until the second point is given or
        // refused, so clicks in between start nothing.
        QTimer::singleShot(0, this, [this, grip] {
            drawing::Figure figure(*canvas_->document(), grip.figure);
            const QPointF base = figure.gripPoints().at(size_t(grip.grip));
            if (const auto to = canvas_->getPoint(QString(), base)) {
                figure.moveGrips({grip.grip}, *to - base);
                canvas_->redraw();
            }
            dragging_ = false;
        });
        return;
    }
    const quint32 id = drawing::figureAt(doc, point, tolerance);
    // Zero means no figure lies within the tolerance.
    if (!id)
        return;
    panel2_->setText(pickReach(doc, id));
    canvas_->redraw();
}

void FrmConnect::listSelection()
{
    const QStringList labels = pickedLabels(*canvas_->document());
    if (labels.isEmpty())
        ui_.message(QStringLiteral("No River/Reach selected."), Icon::Warning);
    else
        ui_.message(selectedStreamsText(labels), Icon::Information);
}

void FrmConnect::selectFromList()
{
    try {
        db::Database db = openShownDatabase(state_);
        // A database failure is reported, but the list dialog still opens.
        selectStream(state_.model.geometryFile, db, ui_);
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The river/reach connections could not be read."), Icon::Error, e.text());
    }
    frmConnectList list(state_, ui_, this);
    list.exec();
    // When the list dialog built the Working table, this window closes as well.
    if (list.choice() == ListChoice::Built)
        done(Accepted);
}

void FrmConnect::removeSelection()
{
    clearPicks(*canvas_->document());
    canvas_->redraw();
    panel2_->clear();
    mode_.clear();
    panel1_->clear();
}

void FrmConnect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The canvas has its size now: the whole graph fills it.
    if (!shown_) {
        shown_ = true;
        canvas_->zoomExtents();
    }
}

void FrmConnect::keyPressEvent(QKeyEvent *event)
{
    // Esc belongs to the canvas (it clears the picks); it does not close the window.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void FrmConnect::done(int result)
{
    // A pending point input is cancelled first, so the canvas is not left waiting after the window
    // closes.
    if (canvas_->isWaiting())
        canvas_->cancelInput();
    // When a table was already built, for example from the list dialog, the picks on the graph are
    // not used; a read failure is reported and the window still closes.
    if (!state_.streams.streamChosen) {
        try {
            db::Database db = openShownDatabase(state_);
            finishGraphChoice(state_.streams, state_.model, state_.extraction, db, pickedLabels(*canvas_->document()), ui_);
        } catch (const db::DbError &e) {
            ui_.message(QStringLiteral("The profile table could not be built."), Icon::Error, e.text());
        }
    }
    QDialog::done(result);
}

} // namespace tambril::gui
