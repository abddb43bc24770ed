// "Header Information": the sheets' title texts in the first row of the work header, stored as
// they are typed.
#pragma once

#include "database/database.h"

#include <QDialog>
#include <vector>

class QLineEdit;

namespace tambril::gui {

class WindowUi;

class FrmHeader : public QDialog {
    Q_OBJECT
public:
    // database is the shown database; a field that cannot be stored is told through ui.
    FrmHeader(const QString &database, WindowUi &ui, QWidget *parent = nullptr);
    QLineEdit *field(int index) const { return fields_.at(size_t(index)); }

private:
    void store(int index, const QString &text);

    db::Database db_;
    WindowUi &ui_;
    std::vector<QLineEdit *> fields_;
};

} // namespace tambril::gui
