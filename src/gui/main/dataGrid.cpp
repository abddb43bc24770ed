#include "gui/main/dataGrid.h"

#include "base/numbers.h"
#include "database/cellValue.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

namespace tambril::gui {

RowSetModel::RowSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void RowSetModel::setRowSet(db::RowSet rows, const QString &source, const QString &databasePath)
{
    beginResetModel();
    rows_.emplace(std::move(rows));
    looksIndexed_ = false;
    source_ = source;
    databasePath_ = databasePath;
    fetched_ = std::min(rows_->recordCount(), kFetchStep);
    endResetModel();
}

void RowSetModel::clear()
{
    beginResetModel();
    rows_.reset();
    looksIndexed_ = false;
    source_.clear();
    databasePath_.clear();
    fetched_ = 0;
    endResetModel();
}

int RowSetModel::recordCount() const
{
    return rows_ ? rows_->recordCount() : 0;
}

ColumnLook &RowSetModel::look(const QString &column)
{
    looksIndexed_ = false;
    return looks_[column.toLower()];
}

void RowSetModel::indexLooks() const
{
    looksByColumn_.assign(rows_ ? size_t(rows_->fieldCount()) : 0, nullptr);
    for (size_t c = 0; c < looksByColumn_.size(); ++c) {
        const auto it = looks_.constFind(rows_->fieldName(int(c)).toLower());
        if (it != looks_.constEnd())
            looksByColumn_[c] = &it.value();
    }
    looksIndexed_ = true;
}

const ColumnLook *RowSetModel::lookOf(int column) const
{
    if (!looksIndexed_)
        indexLooks();
    return column >= 0 && size_t(column) < looksByColumn_.size() ? looksByColumn_[size_t(column)] : nullptr;
}

int RowSetModel::columnOf(const QString &name) const
{
    return rows_ ? rows_->fieldIndex(name) : -1;
}

int RowSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : fetched_;
}

int RowSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !rows_ ? 0 : rows_->fieldCount();
}

db::Value RowSetModel::storedValue(int row, int column) const
{
    rows_->setAbsolutePosition(row);
    if (rows_->eof() || rows_->bof())
        return db::Value();
    return rows_->value(column);
}

QString RowSetModel::shownText(int column, const db::Value &v) const
{
    if (v.isNull())
        return QString();
    if (const ColumnLook *look = lookOf(column))
        for (const auto &[stored, word] : look->valueList)
            if (stored == v)
                return word;
    switch (rows_->fieldType(column)) {
    case db::FieldType::Single:
        // Seven significant digits, as single values have always been shown: a distance summed in
        // single precision (124.399994) reads as 124.4.
        return QString::number(double(float(v.toDouble())), 'g', 7);
    case db::FieldType::Double:
        return doubleText(v.toDouble());
    default:
        return v.toString();
    }
}

QVariant RowSetModel::data(const QModelIndex &index, int role) const
{
    if (!rows_ || !index.isValid() || index.row() >= fetched_)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return shownText(index.column(), storedValue(index.row(), index.column()));
    case Qt::BackgroundRole:
        if (const ColumnLook *look = lookOf(index.column()); look && look->background.isValid())
            return look->background;
        return QVariant();
    case Qt::TextAlignmentRole: {
        const db::FieldType t = rows_->fieldType(index.column());
        const bool number = t == db::FieldType::Single || t == db::FieldType::Double ||
                            t == db::FieldType::Integer || t == db::FieldType::Long;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return QVariant();
    }
}

bool RowSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!rows_ || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int column = index.column();
    const QString name = rows_->fieldName(column);
    QString typed = value.toString();
    db::Value stored;
    bool fromList = false;
    if (const ColumnLook *look = lookOf(column))
        for (const auto &[v, word] : look->valueList)
            if (word == typed) {
                stored = v;
                fromList = true;
            }
    if (!fromList) {
        const db::CellValue cell = db::cellValueFromText(name, rows_->fieldType(column), typed);
        if (!cell.accepted) {
            Q_EMIT editRefused(cell.refusal, QString());
            return false;
        }
        stored = cell.value;
    }
    if (storedValue(index.row(), column) == stored && !(stored.isNull() && !typed.isEmpty()))
        return true;
    try {
        rows_->setAbsolutePosition(index.row());
        rows_->edit();
        rows_->set(column, stored);
        rows_->update();
    } catch (const db::DbError &e) {
        rows_->cancelUpdate();
        Q_EMIT editRefused(QStringLiteral("The change to %1 was not saved.").arg(name), e.text());
        return false;
    }
    Q_EMIT dataChanged(index, index);
    Q_EMIT cellChanged(index.row(), column);
    Q_EMIT rowSaved(index.row());
    return true;
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const ColumnLook *look = lookOf(index.column());
    if (!look || !look->locked)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !rows_)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section < rows_->fieldCount() ? rows_->fieldName(section) : QVariant();
    return section + 1;
}

bool RowSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && rows_ && fetched_ < rows_->recordCount();
}

void RowSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const int more = std::min(kFetchStep, rows_->recordCount() - fetched_);
    beginInsertRows(QModelIndex(), fetched_, fetched_ + more - 1);
    fetched_ += more;
    endInsertRows();
}

// ---- Delegate ----------------------------------------------------------------------------------

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const RowSetModel *>(index.model());
    const ColumnLook *look = model ? model->lookOf(index.column()) : nullptr;
    QWidget *editor = nullptr;
    if (look && (!look->valueList.isEmpty() || !look->dropDown.isEmpty())) {
        auto *box = new QComboBox(parent);
        if (!look->valueList.isEmpty())
            for (const auto &entry : look->valueList)
                box->addItem(entry.second);
        else
            box->addItems(look->dropDown);
        editor = box;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    editor_ = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const QString current = index.data(Qt::EditRole).toString();
        // A stored text that differs only in letter case ("BRIDGE-Up") shows as the list's entry.
        const int at = box->findText(current.trimmed(), Qt::MatchFixedString);
        if (at >= 0) {
            box->setCurrentIndex(at);
        } else {
            box->insertItem(0, current);
            box->setCurrentIndex(0);
        }
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// ---- Grid --------------------------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), model_(new RowSetModel(this)), delegate_(new GridDelegate(this))
{
    setModel(model_);
    setItemDelegate(delegate_);
    setAlternatingRowColors(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(90);
}

void DataGrid::showRows(db::RowSet rows, const QString &source, const QString &databasePath)
{
    model_->setRowSet(std::move(rows), source, databasePath);
    applyLooks();
}

void DataGrid::applyLooks()
{
    for (int c = 0; c < model_->columnCount(); ++c) {
        const ColumnLook *look = model_->lookOf(c);
        setColumnHidden(c, look && look->hidden);
    }
}

void DataGrid::commitPendingEdit()
{
    QWidget *editor = delegate_->openEditor();
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::release()
{
    commitPendingEdit();
    model_->clear();
}

void DataGrid::moveFirst()
{
    if (model_->rowCount() > 0) {
        setCurrentIndex(model_->index(0, currentIndex().isValid() ? currentIndex().column() : 0));
        scrollToTop();
    }
}

} // namespace tambril::gui
