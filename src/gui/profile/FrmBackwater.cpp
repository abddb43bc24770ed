#include "gui/profile/FrmBackwater.h"

#include "database/database.h"
#include "profile/profileModel.h"
#include "shell/session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tambril::gui {

FrmBackwater::FrmBackwater(AppState &state, Ui &ui, QWidget *parent, bool reloadOnOk)
    : QDialog(parent), state_(state), ui_(ui), reloadOnOk_(reloadOnOk), note_(new QLineEdit(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)), help_(new QPushButton(QStringLiteral("Help"), this))
{
    setWindowTitle(QStringLiteral("Backwater Setup"));
    try {
        db::Database db = openShownDatabase(state_);
        form_ = openBackwaterSetup(db, state_);
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The backwater table could not be read."), Icon::Error, e.text());
    }
    auto *heading = new QLabel(QStringLiteral("Backwater Elevation"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto *rows = new QFormLayout;
    rows->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (qsizetype i = 0; i < form_.labels.size(); ++i) {
        auto *box = new QLineEdit(form_.elevations.value(i), this);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(120);
        auto *label = new QLabel(form_.captions.value(i, form_.labels[i]), this);
        label->setBuddy(box);
        rows->addRow(label, box);
        boxes_ << box;
    }
    note_->setText(form_.note);
    note_->setMinimumWidth(260);
    rows->addRow(QStringLiteral("Text"), note_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(help_);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(rows);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok_->setDefault(true);
    QList<QWidget *> order(boxes_.begin(), boxes_.end());
    order << note_ << ok_ << help_;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    if (!boxes_.isEmpty())
        boxes_.front()->setFocus();
    connect(ok_, &QPushButton::clicked, this, &FrmBackwater::accept);
    connect(help_, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(31); });
}

void FrmBackwater::accept()
{
    BackwaterSetupForm form = form_;
    form.elevations.clear();
    for (QLineEdit *box : boxes_)
        form.elevations << box->text();
    form.note = note_->text();
    try {
        db::Database db = openShownDatabase(state_);
        if (acceptBackwaterSetup(db, state_, form, ui_) == BackwaterAccept::Refused)
            return;
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The backwater table could not be saved."), Icon::Error, e.text());
        return;
    }
    QDialog::accept();
    if (reloadOnOk_)
        reloaded_ = OpenData(state_, true, ui_);
}

} // namespace tambril::gui
