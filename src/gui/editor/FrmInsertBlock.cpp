/*
 * Offers the drawing's ordinary blocks with X and Y scales and an angle. The caller reads
 * blockName(), xScale(), yScale() and angle() after exec() accepts.
 */
#include "gui/editor/FrmInsertBlock.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <cmath>

namespace tambril::gui {

FrmInsertBlock::FrmInsertBlock(const drawing::Document &doc, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmInsertBlock"));
    setWindowTitle(QStringLiteral("Insert Block"));
    blocks_ = new QComboBox(this);
    // Blocks with flag bit 1 or 4 set, or whose name starts with '*', are left out of the list.
    for (const drawing::Block &b : doc.blocks)
        if (!(b.flags & (1 | 4)) && !b.name.startsWith(QLatin1Char('*')))
            blocks_->addItem(b.name);
    const auto spin = [this](double value, double low, double high) {
        auto *s = new QDoubleSpinBox(this);
        s->setRange(low, high);
        s->setDecimals(4);
        s->setValue(value);
        return s;
    };
    sx_ = spin(1, -1e9, 1e9);
    sy_ = spin(1, -1e9, 1e9);
    angle_ = spin(0, -360, 360);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Block:"), blocks_);
    form->addRow(QStringLiteral("X Scale:"), sx_);
    form->addRow(QStringLiteral("Y Scale:"), sy_);
    form->addRow(QStringLiteral("Angle (degrees):"), angle_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK accepts only when a block is chosen and both scales are non-zero; otherwise the dialog
    // stays open without a message.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!blocks_->currentText().isEmpty() && sx_->value() != 0 && sy_->value() != 0)
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QString FrmInsertBlock::blockName() const
{
    return blocks_->currentText();
}

double FrmInsertBlock::xScale() const
{
    return sx_->value();
}

double FrmInsertBlock::yScale() const
{
    return sy_->value();
}

double FrmInsertBlock::angle() const
{
    // The box holds degrees; 90 returns about 1.5708.
    return angle_->value() * M_PI / 180.0;
}

} // namespace tambril::gui
