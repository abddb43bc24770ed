// "Landmark Table": the landmarks of the shown database in distance order, edited in a grid; a
// landmark is added where the profile view was clicked.
#pragma once

#include "base/ui.h"
#include "gui/profile/recordGrid.h"
#include "profile/landmarks.h"
#include "shell/appState.h"

#include <QDialog>

class QPushButton;

namespace tambril::gui {

class FrmLandmark : public QDialog {
    Q_OBJECT
public:
    // reloadOnOk: the profile view is shown, so "&OK" reloads the model.
    FrmLandmark(AppState &state, Ui &ui, QWidget *parent = nullptr, bool reloadOnOk = true);

    // The insert point; (0, 0) adds nothing. Called before the window is shown.
    void getData(float x, float y) { window_.getData(x, y); }
    // Whether "&OK" reloaded the model (the caller redraws).
    bool modelReloaded() const { return reloaded_; }
    RecordGrid *grid() const { return grid_; }
    QPushButton *okButton() const { return ok_; }

Q_SIGNALS:
    void helpRequested(int topic);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void accept() override;

    AppState &state_;
    Ui &ui_;
    LandmarkWindow window_;
    bool reloadOnOk_;
    bool reloaded_ = false;
    bool loaded_ = false;
    RecordGrid *grid_;
    QPushButton *ok_;
    QPushButton *help_;
};

} // namespace tambril::gui
