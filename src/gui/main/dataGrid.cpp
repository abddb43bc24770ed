/*
 * Shows a database row set in a table view. RowSetModel reads each cell by moving the row set's
 * position, formats it through a per-column look, writes edits back through the row set, and hands
 * rows to the view in steps. GridDelegate paints plain unselected text cells from glyphs cached by
 * NumberGlyphs, leaves every other cell to the style, and edits listed columns in a combo box.
 * DataGrid joins model, delegate and a proxy style; applyWorkingLooks fills each column's look
 * from the working column rules. Looks are kept by lower-case column name across row sets, and
 * showRows reapplies them to each new set.
 */
#include "gui/main/dataGrid.h"

#include "base/numbers.h"
#include "database/cellValue.h"
#include "profile/floodNames.h"
#include "shell/projectDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTextLayout>
#include <cmath>

namespace tambril::gui {

namespace {

// Rows measured when the columns are sized to their contents.
constexpr int kFetchRowsMeasured = 200;

} // namespace

RowSetModel::RowSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void RowSetModel::setRowSet(db::RowSet rows, const QString &source, const QString &databasePath)
{
    // The look index is dropped because field positions may differ in the new row set.
    beginResetModel();
    rows_.emplace(std::move(rows));
    looksIndexed_ = false;
    source_ = source;
    databasePath_ = databasePath;
    // Only the first kFetchStep rows, or all when there are fewer, are offered to the view;
    // fetchMore offers the rest.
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
    // A caller may change the look through the returned reference, so the column index is rebuilt
    // on the next lookOf.
    looksIndexed_ = false;
    // Lower-casing makes "Station" and "STATION" share one look; a name with no look gets an empty
    // one.
    return looks_[column.toLower()];
}

void RowSetModel::indexLooks() const
{
    // One slot per field holds that field's look or null; with no row set the index is empty and
    // every lookOf gives null.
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
    // Built on first use after any change to the looks or the row set.
    if (!looksIndexed_)
        indexLooks();
    // A column out of range, -1 included, has no look.
    return column >= 0 && size_t(column) < looksByColumn_.size() ? looksByColumn_[size_t(column)] : nullptr;
}

int RowSetModel::columnOf(const QString &name) const
{
    return rows_ ? rows_->fieldIndex(name) : -1;
}

int RowSetModel::rowCount(const QModelIndex &parent) const
{
    // The view sees only fetched rows, not recordCount; more appear only after fetchMore.
    return parent.isValid() ? 0 : fetched_;
}

int RowSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !rows_ ? 0 : rows_->fieldCount();
}

db::Value RowSetModel::storedValue(int row, int column) const
{
    // Each read repositions the row set's cursor; a row outside the set lands on eof or bof and
    // reads as a null Value. rows_ must be set; callers check it.
    rows_->setAbsolutePosition(row);
    if (rows_->eof() || rows_->bof())
        return db::Value();
    return rows_->value(column);
}

QString RowSetModel::fieldName(int column) const
{
    return rows_ && column >= 0 && column < rows_->fieldCount() ? rows_->fieldName(column) : QString();
}

QString RowSetModel::shownText(int column, const db::Value &v, bool editing) const
{
    // Null shows as empty text in every column, before any value list is consulted.
    if (v.isNull())
        return QString();
    const db::FieldType type = rows_->fieldType(column);
    const bool number = type == db::FieldType::Single || type == db::FieldType::Double;
    if (const ColumnLook *look = lookOf(column)) {
        // A value list maps stored values to words; a match wins over any number form, even while
        // editing, so the editor shows the word.
        for (const auto &[stored, word] : look->valueList)
            if (stored == v)
                return word;
        // The number form applies to Single and Double only, and not while editing, so the editor
        // gets the unformatted text.
        if (look->form && number && !editing)
            return shownNumber(v.toDouble(), *look->form);
    }
    switch (rows_->fieldType(column)) {
    case db::FieldType::Single:
        // Seven significant digits, as single values have always been shown: a distance summed in
        // single precision (124.399994) reads as 124.4.
        return QString::number(double(float(v.toDouble())), 'g', 7);
    case db::FieldType::Double:
        return doubleText(v.toDouble());
    default:
        // Integers, texts and every other type show as the Value's own text.
        return v.toString();
    }
}

QVariant RowSetModel::data(const QModelIndex &index, int role) const
{
    // Rows not yet fetched give no data even though the row set holds them.
    if (!rows_ || !index.isValid() || index.row() >= fetched_)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return shownText(index.column(), storedValue(index.row(), index.column()), role == Qt::EditRole);
    case Qt::BackgroundRole:
        if (const ColumnLook *look = lookOf(index.column()); look && look->background.isValid())
            return look->background;
        return QVariant();
    case Qt::TextAlignmentRole: {
        const db::FieldType t = rows_->fieldType(index.column());
        const bool number = t == db::FieldType::Single || t == db::FieldType::Double ||
                            t == db::FieldType::Integer || t == db::FieldType::Long;
        // Integer and Long align right like the floating types; text and every other type align
        // left.
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return QVariant();
    }
}

bool RowSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Locked columns lack the editable flag, so an edit to one is refused here as well as in the
    // view.
    if (!rows_ || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int column = index.column();
    const QString name = rows_->fieldName(column);
    QString typed = value.toString();
    db::Value stored;
    bool fromList = false;
    // Typed text equal to a list word stores that word's value; the loop does not stop, so with
    // repeated words the last match wins.
    if (const ColumnLook *look = lookOf(column))
        for (const auto &[v, word] : look->valueList)
            if (word == typed) {
                stored = v;
                fromList = true;
            }
    if (!fromList) {
        // Otherwise the text is parsed by field name and type; a refusal is reported with no
        // detail text and the row is left as it was.
        const db::CellValue cell = db::cellValueFromText(name, rows_->fieldType(column), typed);
        if (!cell.accepted) {
            Q_EMIT editRefused(cell.refusal, QString());
            return false;
        }
        stored = cell.value;
    }
    // An unchanged value returns true without writing, except that a non-empty typed text that
    // parsed to null is still written over a null cell.
    if (storedValue(index.row(), column) == stored && !(stored.isNull() && !typed.isEmpty()))
        return true;
    // The row just read is positioned again, since storedValue moved the cursor; on a DbError the
    // pending update is cancelled and the database's text goes out as detail.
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
    // After a write: the view's dataChanged, then cellChanged with row and column, then rowSaved,
    // in that order.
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
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && rows_) {
        const ColumnLook *look = lookOf(section);
        return look && !look->toolTip.isEmpty() ? QVariant(look->toolTip) : QVariant();
    }
    if (role != Qt::DisplayRole || !rows_)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (section >= rows_->fieldCount())
            return QVariant();
        const ColumnLook *look = lookOf(section);
        // The look's title, when set, replaces the field name.
        return look && !look->title.isEmpty() ? look->title : rows_->fieldName(section);
    }
    // Rows are numbered from 1 in the vertical header.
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
    // At most kFetchStep more rows, fewer on the last step; the inserted range runs from fetched_
    // to fetched_ + more - 1.
    const int more = std::min(kFetchStep, rows_->recordCount() - fetched_);
    beginInsertRows(QModelIndex(), fetched_, fetched_ + more - 1);
    fetched_ += more;
    endInsertRows();
}

// ---- Number glyphs -----------------------------------------------------------------------------

void NumberGlyphs::prepare(const QFont &font)
{
    // The same font again returns at once; a new font clears the shaped-word cache and marks every
    // character unknown.
    if (prepared_ && font == font_)
        return;
    prepared_ = true;
    font_ = font;
    words_.clear();
    raw_ = QRawFont::fromFont(font);
    std::fill(std::begin(known_), std::end(known_), false);
    const QFontMetricsF metrics(font);
    ascent_ = metrics.ascent();
    // A text line is as high as the font's ascent and descent rounded up, as the style lays it out.
    lineHeight_ = std::ceil(metrics.ascent() + metrics.descent());
    // An invalid raw font leaves every character unknown, so each text goes through layoutWord.
    if (!raw_.isValid())
        return;
    const QString characters = QString::fromUtf16(kCharacters);
    const QList<quint32> glyphs = raw_.glyphIndexesForString(characters);
    // A glyph count other than one per character leaves the table empty.
    if (glyphs.size() != characters.size())
        return;
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char16_t c = characters.at(i).unicode();
        // A character the font lacks is left to the style, which finds it in another font.
        if (glyphs.at(i) == 0)
            continue;
        // glyph_, advance_ and known_ are indexed by the character's code; layout only looks up
        // codes below 128.
        glyph_[c] = glyphs.at(i);
        advance_[c] = advances.at(i).x();
        known_[c] = true;
    }
}

bool NumberGlyphs::layout(QStringView text, QGlyphRun &run, qreal &width) const
{
    // Known characters are placed one after another by their advances on a baseline at y 0; one
    // unknown character, or one at 128 or above, sends the whole text to layoutWord. The buffers
    // are reused between calls.
    glyphs_.resize(text.size());
    positions_.resize(text.size());
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 128 || !known_[c])
            return layoutWord(text, run, width);
        glyphs_[i] = glyph_[c];
        positions_[i] = QPointF(x, 0);
        x += advance_[c];
    }
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs_);
    run.setPositions(positions_);
    width = x;
    return true;
}

bool NumberGlyphs::layoutWord(QStringView text, QGlyphRun &run, qreal &width) const
{
    auto it = words_.constFind(text.toString());
    if (it == words_.constEnd()) {
        // The cache is bounded by clearing it whole once it holds kMostWords entries.
        if (words_.size() >= kMostWords)
            words_.clear();
        // Shaped as the style shapes an item's text: one line of a text layout in the cell's font.
        Shaped shaped;
        const QString key = text.toString();
        // A text with a line break or tab is never given a run, so it always goes to the style.
        bool oneLine = !key.contains(QChar::LineFeed) && !key.contains(QChar::CarriageReturn) &&
                       !key.contains(QChar::LineSeparator) && !key.contains(QChar::Tabulation);
        QTextLayout layout(key, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1e6);
        // A second line from the layout means the text did not fit on one line.
        oneLine = oneLine && line.isValid() && !layout.createLine().isValid();
        layout.endLayout();
        const QList<QGlyphRun> runs = oneLine ? layout.glyphRuns() : QList<QGlyphRun>();
        // Only the font's own glyphs, on the font's own baseline: a character from another font
        // changes the line's height, which the style lays out.
        const auto ownFont = [&](const QRawFont &f) {
            return f.familyName() == raw_.familyName() && f.styleName() == raw_.styleName() &&
                   qFuzzyCompare(f.pixelSize(), raw_.pixelSize());
        };
        // Anything but a single run in the font at the font's ascent is cached without a run, so
        // later calls return false at once.
        if (runs.size() == 1 && ownFont(runs.front().rawFont()) && qFuzzyCompare(line.ascent(), ascent_)) {
            QGlyphRun onBaseline = runs.front();
            QList<QPointF> positions = onBaseline.positions();
            for (QPointF &p : positions)
                p.ry() -= line.ascent();
            onBaseline.setPositions(positions);
            shaped.run = onBaseline;
            shaped.width = line.naturalTextWidth();
        }
        it = words_.insert(key, shaped);
    }
    if (!it->run)
        return false;
    run = *it->run;
    width = it->width;
    return true;
}

// ---- Delegate ----------------------------------------------------------------------------------

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!paintNumber(painter, option, index))
        QStyledItemDelegate::paint(painter, option, index);
}

bool GridDelegate::paintNumber(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Selection, the current cell's frame and a disabled view are the style's to draw.
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus) || !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant shown = index.data(Qt::DisplayRole);
    // Only text is painted here; other display data goes to the style.
    if (shown.typeId() != QMetaType::QString)
        return false;
    const QString text = shown.toString();
    glyphs_.prepare(option.font);
    QGlyphRun run;
    qreal width = 0;
    // An empty text skips layout but still gets its background below.
    if (!text.isEmpty() && !glyphs_.layout(text, run, width))
        return false;
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The style's text rectangle: the cell less its focus margin on either side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    if (width > textRect.width())
        return false; // the style elides it
    const QVariant background = index.data(Qt::BackgroundRole);
    // The background fills the whole cell, margins included, before the text.
    if (background.canConvert<QBrush>())
        painter->fillRect(option.rect, qvariant_cast<QBrush>(background));
    if (text.isEmpty())
        return true;
    const QVariant aligned = index.data(Qt::TextAlignmentRole);
    Qt::Alignment alignment = option.displayAlignment;
    // The alignment may come as Qt::Alignment or as an int; without one, the option's own
    // alignment is used.
    if (aligned.metaType() == QMetaType::fromType<Qt::Alignment>())
        alignment = aligned.value<Qt::Alignment>();
    else if (aligned.isValid())
        alignment = Qt::Alignment::fromInt(aligned.toInt());
    alignment = QStyle::visualAlignment(option.direction, alignment);
    // The line is one font line high, placed vertically within the text rectangle; x then moves by
    // the spare width. Example: a rectangle 80 wide and a run 30 wide, aligned right, gives x 50
    // past the left edge.
    const QRect line = QStyle::alignedRect(option.direction, alignment,
                                           QSize(textRect.width(), int(glyphs_.lineHeight())), textRect);
    qreal x = line.x();
    if (alignment & Qt::AlignRight)
        x += textRect.width() - width;
    else if (alignment & Qt::AlignHCenter)
        x += (textRect.width() - width) / 2;
    // In an inactive window the text takes the palette's inactive colour.
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
    // Drawn as the style draws an item's text: its pen, on the line's baseline.
    painter->save();
    painter->setPen(option.palette.color(group, QPalette::Text));
    // The pen sits on the baseline, at the line's top plus the ascent.
    painter->drawGlyphRun(QPointF(x, line.y() + glyphs_.ascent()), run);
    painter->restore();
    return true;
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const RowSetModel *>(index.model());
    // Looks exist only for a RowSetModel; any other model gets the default editor.
    const ColumnLook *look = model ? model->lookOf(index.column()) : nullptr;
    QWidget *editor = nullptr;
    // A combo box when the column has a value list (its words) or drop-down choices; the value
    // list wins when both exist.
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
    // The last editor made is kept so commitPendingEdit can find it.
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
            // A stored text not in the list is inserted first and selected, so opening the editor
            // does not change the value.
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
        // The combo's text goes through setData, where a value-list word maps back to its stored
        // value.
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// ---- Grid --------------------------------------------------------------------------------------

namespace {

// The program's style for the grid, less one call per cell: the table asks the style to paint a
// row's panel under every cell, which for a cell neither selected nor on an alternate row paints
// nothing, yet works out the style's colours each time.
class GridStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Every other primitive, and the row panels of selected or alternate rows, go to the
        // program's style.
        if (element == PE_PanelItemViewRow) {
            const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
            if (item && !(item->state & State_Selected) && !(item->features & QStyleOptionViewItem::Alternate))
                return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), model_(new RowSetModel(this)), delegate_(new GridDelegate(this))
{
    // The proxy owns its own instance of the program's style.
    if (QStyle *base = QStyleFactory::create(QApplication::style()->name())) {
        // When the style cannot be made by name, the grid keeps the application's style.
        auto *style = new GridStyle(base);
        style->setParent(this);
        setStyle(style);
    }
    setModel(model_);
    setItemDelegate(delegate_);
    // Sizing to contents measures only the first kFetchRowsMeasured rows.
    horizontalHeader()->setResizeContentsPrecision(kFetchRowsMeasured);
    setAlternatingRowColors(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Rows have a fixed height, the font's height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(90);
}

void DataGrid::showRows(db::RowSet rows, const QString &source, const QString &databasePath)
{
    model_->setRowSet(std::move(rows), source, databasePath);
    // Looks are applied to each new row set, since its columns may differ.
    applyLooks();
}

void DataGrid::applyLooks()
{
    for (int c = 0; c < model_->columnCount(); ++c) {
        const ColumnLook *look = model_->lookOf(c);
        setColumnHidden(c, look && look->hidden);
    }
    // Each column as wide as its title and the numbers of the rows fetched so far.
    resizeColumnsToContents();
}

void DataGrid::commitPendingEdit()
{
    QWidget *editor = delegate_->openEditor();
    // With no editor, or one not in editing state, there is nothing to commit.
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    // The editor's value is written through setModelData before the editor closes.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::release()
{
    // An open edit is written before the rows go, so it is not lost.
    commitPendingEdit();
    model_->clear();
}

void DataGrid::moveFirst()
{
    if (model_->rowCount() > 0) {
        // Keeps the current column when there is one, else column 0.
        setCurrentIndex(model_->index(0, currentIndex().isValid() ? currentIndex().column() : 0));
        scrollToTop();
    }
}

void applyWorkingLooks(DataGrid &grid, int modelKind, const QStringList &profileNames)
{
    RowSetModel *model = grid.rowSetModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString name = model->fieldName(c);
        // Each column's rule comes by name and model kind; look() makes the look when the column
        // has none.
        const WorkingColumnRule rule = workingColumnRule(name, modelKind);
        ColumnLook &look = model->look(name);
        look.title = rule.title;
        look.form = rule.form;
        const QString caption = profileColumnCaption(rule.title, profileNames);
        // The tooltip is set only when the profile caption differs from the title.
        look.toolTip = caption == rule.title ? QString() : caption;
        look.hidden = rule.hidden;
        look.locked = !rule.editable;
        // A column that is not highlighted gets an invalid colour, so data gives no background for
        // it.
        look.background = rule.highlighted ? QColor::fromRgb(highlightColour) : QColor();
        look.dropDown = rule.choices;
    }
    grid.applyLooks();
}

} // namespace tambril::gui
