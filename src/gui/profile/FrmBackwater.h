// "Backwater Setup": one backwater elevation per drawn profile and a common note, kept in
// [backwater] and applied when the model loads.
#pragma once

#include "base/ui.h"
#include "profile/backwater.h"
#include "shell/appState.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;

namespace tambril::gui {

class FrmBackwater : public QDialog {
    Q_OBJECT
public:
    // reloadOnOk: the profile view is shown, so "OK" reloads the model with the panels recomputed.
    FrmBackwater(AppState &state, Ui &ui, QWidget *parent = nullptr, bool reloadOnOk = true);

    const QList<QLineEdit *> &elevationBoxes() const { return boxes_; }
    QLineEdit *noteBox() const { return note_; }
    QPushButton *okButton() const { return ok_; }
    // Whether "OK" reloaded the model (the caller redraws the profile).
    bool modelReloaded() const { return reloaded_; }

Q_SIGNALS:
    void helpRequested(int topic);

private:
    void accept() override;

    AppState &state_;
    Ui &ui_;
    bool reloadOnOk_;
    bool reloaded_ = false;
    BackwaterSetupForm form_;
    QList<QLineEdit *> boxes_;
    QLineEdit *note_;
    QPushButton *ok_;
    QPushButton *help_;
};

} // namespace tambril::gui
