#include "gui/editor/FrmAttributes.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tambril::gui {

FrmAttributes::FrmAttributes(const drawing::Entity &insert, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAttributes"));
    setWindowTitle(QStringLiteral("Edit Attributes"));
    const auto &block = insert.as<drawing::InsertGeom>();
    const auto &attributes = block.attributes;
    auto *name = new QLabel(QStringLiteral("Block: %1").arg(block.blockName), this);
    table_ = new QTableWidget(int(attributes.size()), 2, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Value")});
    table_->verticalHeader()->hide();
    for (int row = 0; row < int(attributes.size()); ++row) {
        const auto *t = attributes[size_t(row)].get<drawing::TextGeom>();
        auto *tag = new QTableWidgetItem(t ? t->tag : QString());
        tag->setFlags(tag->flags() & ~Qt::ItemIsEditable);
        table_->setItem(row, 0, tag);
        table_->setItem(row, 1, new QTableWidgetItem(t ? t->text : QString()));
    }
    table_->resizeColumnToContents(0);
    table_->setColumnWidth(0, table_->columnWidth(0) + 16);
    table_->horizontalHeader()->setStretchLastSection(true);
    // The values are what is edited: the first one is current, ready for typing.
    if (table_->rowCount() > 0)
        table_->setCurrentCell(0, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *column = new QVBoxLayout(this);
    column->addWidget(name);
    column->addWidget(table_);
    column->addWidget(buttons);
    setMinimumSize(420, 240);
}

QStringList FrmAttributes::values() const
{
    QStringList out;
    for (int row = 0; row < table_->rowCount(); ++row)
        out << table_->item(row, 1)->text();
    return out;
}

} // namespace tambril::gui
