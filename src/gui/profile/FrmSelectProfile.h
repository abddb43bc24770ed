// "Select Profile(s)": which profile columns of the Working table are drawn, and the display
// name of each.
#pragma once

#include "base/ui.h"
#include "gui/profile/twoListsBox.h"
#include "profile/profileSelection.h"
#include "shell/appState.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

namespace tambril::gui {

class FrmSelectProfile : public QDialog {
    Q_OBJECT
public:
    // reloadOnOk: the profile view is shown, so "&OK" reloads the model (panels kept).
    FrmSelectProfile(AppState &state, Ui &ui, QWidget *parent = nullptr, bool reloadOnOk = true);

    TwoListsBox *lists() const { return box_; }
    QListWidget *namesList() const { return names_; }
    QComboBox *nameChoices() const { return choices_; }
    QPushButton *okButton() const { return ok_; }
    bool modelReloaded() const { return reloaded_; }

Q_SIGNALS:
    void helpRequested(int topic);

private:
    void accept() override;
    void showNames();

    AppState &state_;
    Ui &ui_;
    bool reloadOnOk_;
    bool reloaded_ = false;
    ProfileSelectionDialog rules_;
    TwoListsBox *box_;
    QListWidget *names_;
    QComboBox *choices_;
    QPushButton *ok_;
    QPushButton *help_;
};

} // namespace tambril::gui
