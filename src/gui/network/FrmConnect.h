// "River/Reach Connection": the reaches of the Connection table drawn as lines on a drawing
// canvas; the reaches clicked in SELECT mode make the stream, in the order clicked, and closing
// the window builds the Working table for them.
#pragma once

#include "base/ui.h"
#include "network/streamChoice.h"
#include "shell/appState.h"

#include <QDialog>

class QAction;
class QLabel;
class QListWidget;
class QMenuBar;

namespace tambril::gui {

class DrawingCanvas;

class FrmConnect : public QDialog {
    Q_OBJECT
public:
    // Draws the graph of the Connection table of the shown database and writes it to
    // connection.dxf in the program folder; the mode is "SELECT".
    FrmConnect(AppState &state, Ui &ui, QWidget *parent = nullptr);

    // The window's commands by key: "SELECT", "PAN", "ZOOM_WINDOW", "ZOOM_EXTENDS", "ZOOM_PREVIOUS",
    // "ZOOM_OUT", "REDRAW", "REGEN"; any other key only becomes the mode.
    void CallMenu(const QString &command);
    QString mode() const { return mode_; }

    DrawingCanvas *canvas() const { return canvas_; }
    QMenuBar *menus() const { return menus_; }
    QAction *action(const QString &text) const; // a menu item by its text
    QLabel *modePanel() const { return panel1_; }
    QLabel *reachPanel() const { return panel2_; }
    // The joined chains of the network, one a row, downstream first: a click picks that chain.
    QListWidget *chainList() const { return chains_; }
    // The line above the graph that says when the reaches are drawn straight (the model gives no
    // centre lines); hidden otherwise.
    QLabel *notice() const { return notice_; }
    // Whether a Working table was built for a choice, by this window or by its list dialog.
    bool streamChosen() const { return state_.streams.streamChosen; }

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void loadGraph();
    void picked(Qt::MouseButton button, QPointF point);
    void listSelection();
    void selectFromList();
    void removeSelection();

    AppState &state_;
    Ui &ui_;
    QString mode_;
    bool dragging_ = false;
    bool shown_ = false;
    QMenuBar *menus_;
    DrawingCanvas *canvas_;
    QLabel *panel1_, *panel2_;
    QLabel *notice_;
    QListWidget *chains_;
    std::vector<QStringList> chainTexts_;
};

} // namespace tambril::gui
