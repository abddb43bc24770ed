/*
 * Builds the "Select Panel(s) to print" dialog around chooser_, whose lists the TwoListsBox
 * displays. chooser_ is declared first, so it is built from panelNumbers before box_ is built over
 * it. OK hands the result to chooser_.accept together with setup_, and the dialog closes only if
 * that call returns true.
 */
#include "gui/profile/frmPanelSelect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tambril::gui {

frmPanelSelect::frmPanelSelect(const std::vector<int> &panelNumbers, PanelSetup &setup, Ui &ui, QWidget *parent)
    : QDialog(parent), chooser_(panelNumbers), setup_(setup), ui_(ui), box_(new TwoListsBox(chooser_.lists, this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)), cancel_(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Select Panel(s) to print"));
    auto *captions = new QHBoxLayout;
    captions->addWidget(new QLabel(QStringLiteral("Panels:"), this), 1);
    // The fixed gap keeps the two captions apart so that each sits over its own list.
    captions->addSpacing(52);
    captions->addWidget(new QLabel(QStringLiteral("Panels to print:"), this), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(captions);
    layout->addWidget(box_, 1);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &frmPanelSelect::accept);
    connect(cancel_, &QPushButton::clicked, this, &frmPanelSelect::reject);
    setTabOrder(box_->leftList(), box_->rightButton());
    setTabOrder(box_->rightButton(), box_->allRightButton());
    setTabOrder(box_->allRightButton(), box_->allLeftButton());
    setTabOrder(box_->allLeftButton(), box_->leftButton());
    setTabOrder(box_->leftButton(), box_->rightList());
    setTabOrder(box_->rightList(), ok_);
    setTabOrder(ok_, cancel_);
    resize(360, 300);
}

void frmPanelSelect::accept()
{
    // When the chooser refuses, the dialog stays open; its messages go through ui_.
    if (chooser_.accept(setup_, ui_))
        QDialog::accept();
}

} // namespace tambril::gui
