// "River/Reach Selection": every reach on the left (sorted), the chain being chosen on the right
// in the order moved; OK builds the Working table for the chain.
#pragma once

#include "base/ui.h"
#include "network/streamChoice.h"
#include "network/streamLists.h"
#include "shell/appState.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace tambril::gui {

class frmConnectList : public QDialog {
    Q_OBJECT
public:
    // Lists the reaches of the Connection table of the shown database; nothing is chosen yet.
    frmConnectList(AppState &state, Ui &ui, QWidget *parent = nullptr);

    QListWidget *allList() const { return all_; }
    QListWidget *selectedList() const { return selected_; }
    QPushButton *moveOneButton() const { return moveOne_; }
    QPushButton *moveAllButton() const { return moveAll_; }
    QPushButton *returnAllButton() const { return returnAll_; }
    QPushButton *returnOneButton() const { return returnOne_; }
    QPushButton *okButton() const { return ok_; }
    // Built when OK built the Working table (the profile table is to be shown and the graph window
    // closed); Failed when it was refused; Stay while nothing was built.
    ListChoice choice() const { return result_; }

private:
    void showLists();
    void accept() override;

    AppState &state_;
    Ui &ui_;
    StreamLists lists_;
    ListChoice result_ = ListChoice::Stay;
    QListWidget *all_, *selected_;
    QPushButton *moveOne_, *moveAll_, *returnAll_, *returnOne_, *ok_;
};

} // namespace tambril::gui
