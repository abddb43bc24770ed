// Who opens the manual for a window and its dialogs. The main window keeps one and gives the
// drawing editor one of its own; a dialog's Help button (or Help menu item) finds the desk of the
// window it belongs to, its parent or a window above that, and opens the manual at the dialog's
// chapter there. A button no desk serves is hidden.
#pragma once

#include "shell/onlineHelp.h"

#include <QObject>

class QAbstractButton;
class QAction;
class QWidget;

namespace tambril {
class Ui;
}

namespace tambril::gui {

class HelpDesk : public QObject {
    Q_OBJECT
public:
    // Serves window and the dialogs below it: the manual of programFolder, handed to viewer;
    // messages go to ui. The help controls of the window wired before it had a desk show now.
    HelpDesk(QWidget *window, QString programFolder, Ui &ui, ManualViewer viewer);

    void setViewer(ManualViewer viewer) { viewer_ = std::move(viewer); }
    const ManualViewer &viewer() const { return viewer_; }
    const QString &programFolder() const { return programFolder_; }

    // Opens the manual at the topic's chapter (Manual: at its start).
    void open(HelpTopic topic);

    // The desk serving a widget: its window's, or that of a window above it; null when none.
    static HelpDesk *of(const QWidget *widget);

private:
    QString programFolder_;
    Ui &ui_;
    ManualViewer viewer_;
};

// A dialog's Help button or Help menu item (owner: the widget it belongs to): opens the topic's
// chapter through the desk that serves it, and is hidden while none does. Wired once the button
// is a child of its dialog, so that the desk of the dialog's window can be found.
void wireHelp(QAbstractButton *button, HelpTopic topic);
void wireHelp(QAction *action, QWidget *owner, HelpTopic topic);

} // namespace tambril::gui
