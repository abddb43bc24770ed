/*
 * Lets the user build a stream from two lists: every reach on the left and the chain being chosen
 * on the right. All state lives in lists_, a StreamLists built from the reach names read when the
 * dialog is made; the list widgets only show it. Each arrow button calls one StreamLists move and
 * then redraws both lists from lists_, and row changes in the widgets go back into lists_. OK
 * hands lists_ to acceptListChoice, and the result it returns decides whether the dialog closes.
 */
#include "gui/network/frmConnectList.h"

#include "network/connection.h"
#include "shell/session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tambril::gui {

namespace {

// Runs while lists_ is initialised. When the read fails, the names already in state.streams are
// kept, so the lists may show an earlier read or nothing at all.
QStringList namesOf(AppState &state, Ui &ui)
{
    try {
        db::Database db = openShownDatabase(state);
        state.streams.streamNames = streamNames(db);
    } catch (const db::DbError &e) {
        ui.message(QStringLiteral("The river/reach connections could not be read."), Icon::Error, e.text());
    }
    beginStreamChoice(state.streams);
    return state.streams.streamNames;
}

} // namespace

frmConnectList::frmConnectList(AppState &state, Ui &ui, QWidget *parent)
    : QDialog(parent), state_(state), ui_(ui), lists_(namesOf(state, ui)), all_(new QListWidget(this)),
      selected_(new QListWidget(this)), moveOne_(new QPushButton(QStringLiteral(">"), this)),
      moveAll_(new QPushButton(QStringLiteral(">>"), this)), returnAll_(new QPushButton(QStringLiteral("<<"), this)),
      returnOne_(new QPushButton(QStringLiteral("<"), this)), ok_(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("River/Reach Selection"));
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    // No arrow button is an auto default, so Enter reaches OK, the one default button.
    for (QPushButton *b : {moveOne_, moveAll_, returnAll_, returnOne_}) {
        b->setAutoDefault(false);
        b->setFixedWidth(44);
        middle->addWidget(b);
    }
    middle->addStretch();
    auto *allLabel = new QLabel(QStringLiteral("&River/Reach:"), this);
    allLabel->setBuddy(all_);
    auto *chosenLabel = new QLabel(QStringLiteral("&Selected River/Reach:"), this);
    chosenLabel->setBuddy(selected_);
    auto *grid = new QGridLayout;
    grid->addWidget(allLabel, 0, 0);
    grid->addWidget(chosenLabel, 0, 2);
    grid->addWidget(all_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(selected_, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    // Tab walks left list, arrows, right list, OK, each pair linked in order.
    QWidget *order[] = {all_, moveOne_, moveAll_, returnAll_, returnOne_, selected_, ok_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Turns a StreamLists member function into a slot that applies it and then redraws both lists.
    auto act = [this](void (StreamLists::*move)()) {
        return [this, move] {
            (lists_.*move)();
            showLists();
        };
    };
    connect(moveOne_, &QPushButton::clicked, this, act(&StreamLists::moveOne));
    connect(moveAll_, &QPushButton::clicked, this, act(&StreamLists::moveAll));
    connect(returnAll_, &QPushButton::clicked, this, act(&StreamLists::returnAll));
    connect(returnOne_, &QPushButton::clicked, this, act(&StreamLists::returnOne));
    connect(all_, &QListWidget::currentRowChanged, this, [this](int row) { lists_.setAllCurrent(row); });
    connect(selected_, &QListWidget::currentRowChanged, this, [this](int row) { lists_.setSelectedCurrent(row); });
    connect(ok_, &QPushButton::clicked, this, &frmConnectList::accept);
    showLists();
    resize(520, 300);
}

void frmConnectList::showLists()
{
    // Signals are blocked, so clearing and refilling do not send currentRowChanged back into
    // lists_ and overwrite its current rows with -1.
    const QSignalBlocker a(all_), s(selected_);
    all_->clear();
    all_->addItems(lists_.all());
    all_->setCurrentRow(lists_.allCurrent());
    selected_->clear();
    selected_->addItems(lists_.selected());
    selected_->setCurrentRow(lists_.selectedCurrent());
}

void frmConnectList::accept()
{
    try {
        db::Database db = openShownDatabase(state_);
        result_ = acceptListChoice(state_.streams, state_.model, state_.extraction, db, lists_, ui_);
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The profile table could not be built."), Icon::Error, e.text());
        result_ = ListChoice::Failed;
    }
    // A Stay result keeps the dialog open for another try; a database error counts as Failed and
    // rejects.
    if (result_ == ListChoice::Built)
        QDialog::accept();
    else if (result_ == ListChoice::Failed)
        QDialog::reject();
}

} // namespace tambril::gui
