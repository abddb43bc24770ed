// The data grid: a table view over a database row set. The model reads and writes the row set
// itself (no second copy of the rows) and hands rows to the view as it scrolls. Columns are hidden,
// locked, coloured, given value lists (stored value and the word shown) or a drop-down list by
// name. A typed value is checked against its column's type before anything is written.
#pragma once

#include "base/numbers.h"
#include "database/database.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QGlyphRun>
#include <QPointer>
#include <QRawFont>
#include <QStyledItemDelegate>
#include <QTableView>
#include <optional>

namespace tambril::gui {

// How one column looks and behaves.
struct ColumnLook {
    bool hidden = false;
    bool locked = false;
    QColor background; // invalid: the view's own
    // Stored values and the words shown for them; the editor offers the words.
    QList<QPair<db::Value, QString>> valueList;
    // Texts offered by the editor's drop-down list (the stored text is the one chosen).
    QStringList dropDown;
    // The header's title; empty: the column's name. Its tooltip, when it has one.
    QString title, toolTip;
    // How a number is shown (the editor gets the stored value in full); none: as its type shows it.
    std::optional<NumberForm> form;
};

class RowSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowSetModel(QObject *parent = nullptr);

    // Shows the rows of a row set; source names it (table or statement) and databasePath the
    // database it came from, for the window.
    void setRowSet(db::RowSet rows, const QString &source, const QString &databasePath);
    // Lets go of the row set and its connection.
    void clear();
    bool hasRowSet() const { return rows_.has_value(); }
    // Rows of the row set, whether the view has fetched them yet or not.
    int recordCount() const;
    const QString &source() const { return source_; }
    QString databasePath() const { return databasePath_; }

    // The look of a column by name (compared without regard to case); new columns look plain.
    ColumnLook &look(const QString &column);
    const ColumnLook *lookOf(int column) const;
    int columnOf(const QString &name) const;
    // The column's name in the row set (the header shows its look's title where it has one).
    QString fieldName(int column) const;
    // How many rows are handed to the view at a time.
    static constexpr int kFetchStep = 256;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    // A cell took a new value (written to the database with its row).
    void cellChanged(int row, int column);
    // A row was written to the database.
    void rowSaved(int row);
    // A typed value was not stored: the text says why.
    void editRefused(const QString &text, const QString &detail);

private:
    db::Value storedValue(int row, int column) const;
    // The cell's text: shown (the column's number form) or for editing (the stored value in full).
    QString shownText(int column, const db::Value &v, bool editing = false) const;

    // The looks by column position, made again when a look or the row set changed.
    void indexLooks() const;

    mutable std::optional<db::RowSet> rows_;
    mutable std::vector<const ColumnLook *> looksByColumn_;
    mutable bool looksIndexed_ = false;
    QString source_, databasePath_;
    int fetched_ = 0;
    QHash<QString, ColumnLook> looks_; // by lower-cased column name
};

// The glyphs of the texts a grid cell shows, shaped once for a font: a number's text is laid out
// from the glyphs of the characters numbers are written with, without shaping it again; any other
// text (a river's name, a structure tag) is shaped once and its glyphs kept for the next cell that
// shows it. That is most of what a page of the grid costs to paint.
class NumberGlyphs {
public:
    // Made again when the font changed.
    void prepare(const QFont &font);
    // The glyphs of text placed from x = 0 on the baseline and their whole width; false when the
    // text needs more than the font's own glyphs on one line (another font's, a line break).
    bool layout(QStringView text, QGlyphRun &run, qreal &width) const;
    qreal ascent() const { return ascent_; }
    qreal lineHeight() const { return lineHeight_; }

private:
    // A text shaped once: its glyph run on the baseline and its width; no run when it is not
    // drawn from the font's own glyphs alone.
    struct Shaped {
        std::optional<QGlyphRun> run;
        qreal width = 0;
    };
    bool layoutWord(QStringView text, QGlyphRun &run, qreal &width) const;

    static constexpr char16_t kCharacters[] = u"0123456789.-+eE";
    // Words kept at most; the cache starts again past it.
    static constexpr int kMostWords = 4096;
    bool prepared_ = false;
    QFont font_;
    QRawFont raw_;
    quint32 glyph_[128] = {};
    qreal advance_[128] = {};
    bool known_[128] = {};
    qreal ascent_ = 0, lineHeight_ = 0;
    mutable QList<quint32> glyphs_;
    mutable QList<QPointF> positions_;
    mutable QHash<QString, Shaped> words_;
};

// Edits cells with a line editor, or a drop-down list where the column has a value list or one.
// Paints a plain cell's text from glyphs shaped once (NumberGlyphs) as the style would draw it;
// every other cell (a selected or current cell, a text too wide or of another font) the style paints.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // The editor open now, if any.
    QWidget *openEditor() const { return editor_; }

private:
    // Paints a plain cell (not selected, not current) from the kept glyphs; false when the style
    // must paint it.
    bool paintNumber(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    mutable QPointer<QWidget> editor_;
    mutable NumberGlyphs glyphs_;
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    RowSetModel *rowSetModel() const { return model_; }
    // Shows the rows and applies the columns' looks (hidden columns).
    void showRows(db::RowSet rows, const QString &source, const QString &databasePath);
    // The cell editor open now, if any.
    QWidget *currentEditor() const { return delegate_->openEditor(); }
    // Writes a pending edit of the open editor.
    void commitPendingEdit();
    // Commits, then lets go of the rows.
    void release();
    // Re-applies the columns' looks after they changed.
    void applyLooks();
    // Moves to the first row.
    void moveFirst();

private:
    RowSetModel *model_;
    GridDelegate *delegate_;
};

// The looks of the Working table's columns by their rules (workingColumnRule): titles, number
// forms, hidden, locked and coloured columns, the structure's drop-down list; a profile column's
// tooltip names the model's profile. Applied to the grid.
void applyWorkingLooks(DataGrid &grid, int modelKind, const QStringList &profileNames);

} // namespace tambril::gui
