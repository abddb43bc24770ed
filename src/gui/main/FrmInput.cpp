/*
 * Asks for the starting cumulative distance in a fixed-size dialog holding a label, a line edit
 * and a default OK button. Pressing OK runs accept, which reads the typed text through
 * startingCumDistFrom into value_ before the dialog closes as accepted.
 */
#include "gui/main/FrmInput.h"

#include "profile/workingTable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tambril::gui {

FrmInput::FrmInput(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmInput"));
    setWindowTitle(QStringLiteral("Input"));
    text_ = new QLineEdit(this);
    auto *label = new QLabel(QStringLiteral("Starting Cumulative Distance:"), this);
    label->setBuddy(text_);
    auto *buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok_->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmInput::accept);
}

void FrmInput::accept()
{
    // value_ is set on each OK from whatever startingCumDistFrom makes of the text; Enter in the
    // field presses the default OK.
    value_ = startingCumDistFrom(text_->text());
    QDialog::accept();
}

} // namespace tambril::gui
