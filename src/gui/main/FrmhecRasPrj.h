// "HECRAS Project: " the project, plan, geometry and flow files of the open project with their
// titles, and the project's description; read only.
#pragma once

#include <QDialog>

namespace tambril {
struct OpenModel;
}

namespace tambril::gui {

class FrmhecRasPrj : public QDialog {
    Q_OBJECT
public:
    explicit FrmhecRasPrj(const OpenModel &model, QWidget *parent = nullptr);
};

} // namespace tambril::gui
