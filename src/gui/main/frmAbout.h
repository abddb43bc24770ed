// "About TAMBRIL": the program's name, version and what it does.
#pragma once

#include <QDialog>

namespace tambril::gui {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
};

} // namespace tambril::gui
