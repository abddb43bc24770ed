/*
 * Lists the drawing's layers in a table of name, current, colour, on, frozen and locked, lets the
 * user add layers and pick colours, and writes the table into the document in apply(). The table
 * is a working copy: nothing reaches the document until the caller invokes apply(). Rows are
 * matched to layers by name, so a row with a new name creates its layer there. addRow builds rows
 * with signals blocked, and an itemChanged handler keeps at most one current box checked.
 */
#include "gui/editor/FrmLayers.h"

#include "drawing/palette.h"
#include "gui/editor/FrmVectorDraw.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tambril::gui {

using namespace drawing;

namespace {

enum Column { ColName, ColCurrent, ColColour, ColOn, ColFrozen, ColLocked, ColCount };

// A check cell: the box toggles, and the cell has no text to edit.
QTableWidgetItem *check(bool on)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

// addRow fills every column of each row, so the item looked up here exists.
bool checked(QTableWidget *t, int row, int column)
{
    return t->item(row, column)->checkState() == Qt::Checked;
}

} // namespace

FrmLayers::FrmLayers(FrmVectorDraw &editor, Document &doc, QWidget *parent)
    : QDialog(parent)
    , editor_(editor)
    , doc_(doc)
{
    setObjectName(QStringLiteral("FrmLayers"));
    setWindowTitle(QStringLiteral("Layers"));
    table_ = new QTableWidget(0, ColCount, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Current"), QStringLiteral("Color"),
                                       QStringLiteral("On"), QStringLiteral("Frozen"), QStringLiteral("Locked")});
    table_->verticalHeader()->hide();
    // Every layer the drawing has or its figures name, each name once: the entry the drawing uses
    // (a later one of a name wins).
    for (size_t i = 0; i < doc.layers.size(); ++i)
        if (doc.layerIndex(doc.layers[i].name) == int(i))
            addRow(doc.layers[i], int(i) == doc.active.layer);
    // Double-clicking a colour cell asks the canvas for a colour, starting from the cell's value.
    // No answer, or one outside 1 to 255, leaves the cell unchanged.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column != ColColour)
            return;
        QTableWidgetItem *item = table_->item(row, column);
        if (const std::optional<int> c = editor_.canvas().getColour(item->text().toInt()); c && *c >= 1 && *c <= 255) {
            item->setText(QString::number(*c));
            paintColour(item, *c);
        }
    });
    // One current layer at a time.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() != ColCurrent || item->checkState() != Qt::Checked)
            return;
        // Unchecking the other rows would emit itemChanged again; the blocker keeps this handler
        // from running for them.
        const QSignalBlocker block(table_);
        for (int r = 0; r < table_->rowCount(); ++r)
            if (r != item->row())
                table_->item(r, ColCurrent)->setCheckState(Qt::Unchecked);
    });
    newName_ = new QLineEdit(this);
    newName_->setPlaceholderText(QStringLiteral("New layer name"));
    auto *add = new QPushButton(QStringLiteral("New Layer"), this);
    connect(add, &QPushButton::clicked, this, &FrmLayers::addLayer);
    auto *row = new QHBoxLayout;
    row->addWidget(newName_, 1);
    row->addWidget(add);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *column = new QVBoxLayout(this);
    column->addWidget(table_);
    column->addLayout(row);
    column->addWidget(buttons);
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    setMinimumSize(560, 420);
}

void FrmLayers::paintColour(QTableWidgetItem *item, int index)
{
    // The index is clamped to 1..255 before it reaches the palette, so a stored colour of 0 or 300
    // paints as 1 or 255.
    const QColor c = QColor::fromRgb(doc_.palette[size_t(std::clamp(index, 1, 255))]);
    item->setBackground(c);
    // Dark colours get white text. Pure blue has a luminance of about 29 and gets white; pure
    // yellow has about 226 and gets black.
    const double luminance = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
    item->setForeground(luminance < 140 ? Qt::white : Qt::black);
}

void FrmLayers::addRow(const Layer &layer, bool current)
{
    // Blocked so that setting the items below does not reach the current-layer handler.
    const QSignalBlocker block(table_);
    const int row = table_->rowCount();
    table_->insertRow(row);
    auto *name = new QTableWidgetItem(layer.name);
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    table_->setItem(row, ColName, name);
    table_->setItem(row, ColCurrent, check(current));
    auto *colour = new QTableWidgetItem(QString::number(layer.colour));
    colour->setFlags(colour->flags() & ~Qt::ItemIsEditable);
    paintColour(colour, layer.colour);
    table_->setItem(row, ColColour, colour);
    table_->setItem(row, ColOn, check(!layer.off));
    table_->setItem(row, ColFrozen, check(layer.frozen));
    table_->setItem(row, ColLocked, check(layer.locked));
}

void FrmLayers::addLayer()
{
    const QString name = newName_->text().trimmed();
    // An empty name, or text already found in a table cell when compared without case, adds
    // nothing, and the typed text stays in the box.
    if (name.isEmpty() || !table_->findItems(name, Qt::MatchFixedString).isEmpty())
        return;
    Layer layer;
    layer.name = name;
    addRow(layer, false);
    newName_->clear();
}

bool FrmLayers::apply()
{
    // The layers change in place below: the drawing's open step keeps them as they were.
    doc_.tablesChanging();
    bool changed = false;
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QString name = table_->item(row, ColName)->text();
        // A negative index means the row is new. The layer is created with the row's colour, and
        // its flags are then compared like any other row's.
        int index = doc_.layerIndex(name);
        if (index < 0) {
            index = doc_.addLayer(name, table_->item(row, ColColour)->text().toInt());
            changed = true;
        }
        // The reference is taken only after addLayer, which may add to the layers.
        Layer &l = doc_.layers[size_t(index)];
        const int colour = table_->item(row, ColColour)->text().toInt();
        const bool off = !checked(table_, row, ColOn), frozen = checked(table_, row, ColFrozen),
                   locked = checked(table_, row, ColLocked);
        if (l.colour != colour || l.off != off || l.frozen != frozen || l.locked != locked) {
            l.colour = colour;
            l.off = off;
            l.frozen = frozen;
            l.locked = locked;
            l.changed = true;
            changed = true;
        }
        // If several rows are checked the last one wins; if none is checked the active layer stays
        // as it was.
        if (checked(table_, row, ColCurrent))
            doc_.active.layer = index;
    }
    if (changed)
        doc_.setModified(true);
    return changed;
}

} // namespace tambril::gui
