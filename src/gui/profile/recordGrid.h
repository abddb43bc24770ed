// A small grid over the rows of a row set that writes every edited cell at once through the
// database layer: the landmark table and the panel table of the panel setup. Columns may be
// locked, shown on a colour, hold numbers only, or offer a list of choices that stand for stored
// values.
#pragma once

#include "base/ui.h"
#include "database/database.h"

#include <QColor>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <vector>

namespace tambril::gui {

struct GridColumn {
    GridColumn(QString f, QString h) : field(std::move(f)), header(std::move(h)) {}
    QString field;  // the row set's field
    QString header; // the column's caption
    bool numeric = false;
    bool locked = false;
    int width = 0; // the column's least width in pixels; 0 for its contents' width
    QColor background; // invalid: the grid's own
    QStringList choices; // offered in a drop-down when not empty
    std::function<QString(const db::Value &)> show;     // stored value to text; plain text when empty
    std::function<db::Value(const QString &)> store;    // text to stored value; plain text when empty
};

class RecordGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit RecordGrid(Ui &ui, QWidget *parent = nullptr);

    // Shows the rows; each edit is written to its row. beforeSave runs on the row in edit mode just
    // before it is written.
    void bind(db::RowSet rows, std::vector<GridColumn> columns, std::function<void(db::RowSet &)> beforeSave = {});
    // Closes the row set: the grid is emptied.
    void unbind();
    bool isBound() const { return bound_; }
    db::RowSet &rows() { return rows_; }
    // The row set's current row at a grid row.
    void moveTo(int row);

Q_SIGNALS:
    // A row was written after an edit of a cell in that column.
    void rowSaved(int row, int column);

private:
    void fill();
    void showRow(int row);
    void cellEdited(int row, int column);

    Ui &ui_;
    db::RowSet rows_;
    std::vector<GridColumn> columns_;
    std::function<void(db::RowSet &)> beforeSave_;
    bool bound_ = false;
    bool filling_ = false;
};

} // namespace tambril::gui
