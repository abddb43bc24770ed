// "Properties for Selected Entities": the picked figures' layer, type, visibility, pen colour,
// pen width, line-type scale and line type in a table; Apply sets them as one undoable step.
#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

class QTableWidget;

namespace tambril::gui {

class FrmVectorDraw;

class FrmSelectList : public QDialog {
    Q_OBJECT
public:
    FrmSelectList(FrmVectorDraw &editor, std::vector<quint32> figures);
    QTableWidget &table() { return *table_; }
    void apply();

private:
    FrmVectorDraw &editor_;
    std::vector<quint32> figures_;
    QTableWidget *table_;
};

// Shows the table for the figures of "Grip_SET" (none: no dialog); the set is emptied after.
void showSelectedProperties(FrmVectorDraw &editor);

} // namespace tambril::gui
