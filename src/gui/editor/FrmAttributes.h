// The attribute editor: the tags of a picked block insert and their values.
#pragma once

#include "drawing/entity.h"

#include <QDialog>
#include <QStringList>

class QTableWidget;

namespace tambril::gui {

class FrmAttributes : public QDialog {
    Q_OBJECT
public:
    FrmAttributes(const drawing::Entity &insert, QWidget *parent);
    // The values in the insert's attribute order.
    QStringList values() const;
    QTableWidget &table() { return *table_; }

private:
    QTableWidget *table_;
};

} // namespace tambril::gui
