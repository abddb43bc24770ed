/*
 * Shows a row set in a table and writes each edited cell straight back to its record. bind stores
 * the rows, the columns and the save hook, and fill then builds the headers and calls showRow for
 * each row. showRow and cellEdited both place the row set by walking from its first record with
 * moveTo, so grid row n is the row set's record n. The filling_ flag is set while the grid puts in
 * its own items, so that only a person's edit goes on through cellEdited. The delegate reads the
 * grid's columns_ vector by reference, so it follows each new bind.
 */
#include "gui/profile/recordGrid.h"

#include "base/numbers.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <algorithm>

namespace tambril::gui {

namespace {

// A drop-down of the column's choices as the cell's editor.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    // columns_ is held by reference to the grid's own vector, so the choices offered are those of
    // the current binding at the moment of each edit.
    ChoiceDelegate(const std::vector<GridColumn> &columns, QObject *parent)
        : QStyledItemDelegate(parent), columns_(columns)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const GridColumn &c = columns_.at(size_t(index.column()));
        // A column without choices gets the default text editor.
        if (c.choices.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        box->addItems(c.choices);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Only the combo box made by createEditor takes the cell's text as its selection; any
        // other editor goes the default way.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The drop-down's shown text goes into the cell; cellEdited then turns it into the stored
        // value through the column's store function.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    const std::vector<GridColumn> &columns_;
};

// A null value shows as an empty cell, a double goes through doubleText, and any other value shows
// its own text.
QString plainText(const db::Value &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return doubleText(v.toDouble());
    return v.toString();
}

} // namespace

RecordGrid::RecordGrid(Ui &ui, QWidget *parent) : QTableWidget(parent), ui_(ui)
{
    // The delegate is made before any bind and reads columns_ at each edit, not now.
    setItemDelegate(new ChoiceDelegate(columns_, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setStretchLastSection(true);
    // Each row is the font's height plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    connect(this, &QTableWidget::cellChanged, this, &RecordGrid::cellEdited);
}

void RecordGrid::bind(db::RowSet rows, std::vector<GridColumn> columns, std::function<void(db::RowSet &)> beforeSave)
{
    rows_ = std::move(rows);
    columns_ = std::move(columns);
    beforeSave_ = std::move(beforeSave);
    bound_ = true;
    fill();
}

void RecordGrid::unbind()
{
    // filling_ is set around the clearing so that no removed item counts as an edit.
    rows_ = db::RowSet();
    bound_ = false;
    filling_ = true;
    setRowCount(0);
    filling_ = false;
}

void RecordGrid::moveTo(int row)
{
    rows_.moveFirst();
    // The walk stops at eof: asking for grid row 5 with 3 records takes three steps and leaves the
    // row set at eof, and showRow then shows empty cells.
    for (int i = 0; i < row && !rows_.eof(); ++i)
        rows_.moveNext();
}

void RecordGrid::fill()
{
    // filling_ is cleared before the rows are shown, because showRow sets and clears it on its
    // own.
    filling_ = true;
    clear();
    setColumnCount(int(columns_.size()));
    QStringList headers;
    for (const GridColumn &c : columns_)
        headers << c.header;
    setHorizontalHeaderLabels(headers);
    // The grid has one row for each record that recordCount reports.
    setRowCount(rows_.recordCount());
    filling_ = false;
    for (int r = 0; r < rowCount(); ++r)
        showRow(r);
    resizeColumnsToContents();
    // A column is at least as wide as its contents and at least GridColumn::width; a width of 0
    // leaves the contents' width.
    for (int c = 0; c < int(columns_.size()); ++c)
        setColumnWidth(c, std::max(columnWidth(c), columns_[size_t(c)].width));
}

void RecordGrid::showRow(int row)
{
    filling_ = true;
    moveTo(row);
    for (int c = 0; c < int(columns_.size()); ++c) {
        const GridColumn &col = columns_[size_t(c)];
        // At eof, past the last record, each cell shows an empty value.
        const db::Value v = rows_.eof() ? db::Value() : rows_.value(col.field);
        auto *item = new QTableWidgetItem(col.show ? col.show(v) : plainText(v));
        if (col.locked)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (col.background.isValid())
            item->setBackground(col.background);
        if (col.numeric)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(row, c, item);
    }
    filling_ = false;
}

void RecordGrid::cellEdited(int row, int column)
{
    // Items set by fill or showRow, and any edit after unbind, are not written.
    if (filling_ || !bound_)
        return;
    const GridColumn &col = columns_.at(size_t(column));
    const QString text = item(row, column)->text();
    db::Value value;
    if (col.numeric) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        // In a numeric column, an empty cell is stored as null and " 2.5 " as 2.5; text such as
        // "abc" brings a warning, and showRow puts back the stored value.
        if (!text.trimmed().isEmpty() && !ok) {
            ui_.message(QStringLiteral("\"%1\" is not a number: %2 keeps its value.").arg(text, col.header), Icon::Warning);
            showRow(row);
            return;
        }
        value = ok ? db::Value(v) : db::Value();
    } else {
        value = col.store ? col.store(text) : db::Value(text);
    }
    try {
        moveTo(row);
        // The order edit, set, beforeSave, update lets beforeSave see the row in edit mode with
        // the new value already set.
        rows_.edit();
        rows_.set(col.field, value);
        if (beforeSave_)
            beforeSave_(rows_);
        rows_.update();
    } catch (const db::DbError &e) {
        // cancelUpdate may fail in its turn when the error came before edit; that second error is
        // ignored so that the first one is the one reported.
        try {
            rows_.cancelUpdate();
        } catch (const db::DbError &) {
            // Nothing was being edited.
        }
        ui_.message(QStringLiteral("The row could not be saved."), Icon::Error, e.text());
    }
    // The row is shown again from the row set whether or not the save went through.
    showRow(row);
    Q_EMIT rowSaved(row, column);
}

} // namespace tambril::gui
