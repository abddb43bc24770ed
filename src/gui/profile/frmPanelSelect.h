// "Select Panel(s) to print": every panel on the left, the chosen ones on the right.
#pragma once

#include "base/ui.h"
#include "gui/profile/twoListsBox.h"
#include "profile/panels.h"
#include "shell/appState.h"

#include <QDialog>

class QPushButton;

namespace tambril::gui {

class frmPanelSelect : public QDialog {
    Q_OBJECT
public:
    // "OK" appends the chosen panel numbers to setup.selectedPanels (the caller empties it first).
    frmPanelSelect(const std::vector<int> &panelNumbers, PanelSetup &setup, Ui &ui, QWidget *parent = nullptr);

    TwoListsBox *lists() const { return box_; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }

private:
    void accept() override;

    PanelChooser chooser_;
    PanelSetup &setup_;
    Ui &ui_;
    TwoListsBox *box_;
    QPushButton *ok_;
    QPushButton *cancel_;
};

} // namespace tambril::gui
