/*
 * Shows a TwoLists in two list widgets with four buttons between them, and keeps the widgets and
 * the lists in step. Each button calls one of the public move functions; by default these call the
 * same move of the lists. After a move the widgets are refilled from the lists and moved is
 * emitted. A change of the current row in either widget is written back at once as that list's
 * highlight, and refresh puts the highlights back after refilling.
 */
#include "gui/profile/twoListsBox.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tambril::gui {

TwoListsBox::TwoListsBox(TwoLists &lists, QWidget *parent)
    : QWidget(parent), lists_(lists), left_(new QListWidget(this)), right_(new QListWidget(this))
{
    // These defaults act on the TwoLists alone. The buttons call the members at click time, so a
    // function a caller puts in their place after construction is the one that runs.
    moveRight = [this](int i) { return lists_.moveRight(i); };
    moveLeft = [this](int i) { return lists_.moveLeft(i); };
    moveAllRight = [this] { lists_.moveAllRight(); };
    moveAllLeft = [this] { lists_.moveAllLeft(); };
    const char *texts[] = {">", ">>", "<<", "<"};
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new QPushButton(QString::fromLatin1(texts[i]), this);
        buttons_[i]->setAutoDefault(false);
        buttons_[i]->setFixedWidth(44);
        middle->addWidget(buttons_[i]);
    }
    middle->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left_, 1);
    layout->addLayout(middle);
    layout->addWidget(right_, 1);
    auto after = [this] {
        refresh();
        Q_EMIT moved();
    };
    connect(buttons_[0], &QPushButton::clicked, this, [this, after] {
        // ">" moves the left widget's current row. A false result means nothing moved, and it
        // skips the refresh and the signal.
        if (moveRight(left_->currentRow()))
            after();
    });
    connect(buttons_[1], &QPushButton::clicked, this, [this, after] {
        moveAllRight();
        after();
    });
    connect(buttons_[2], &QPushButton::clicked, this, [this, after] {
        moveAllLeft();
        after();
    });
    connect(buttons_[3], &QPushButton::clicked, this, [this, after] {
        if (moveLeft(right_->currentRow()))
            after();
    });
    connect(left_, &QListWidget::currentRowChanged, this, [this](int row) { lists_.leftHighlight = row; });
    connect(right_, &QListWidget::currentRowChanged, this, [this](int row) { lists_.rightHighlight = row; });
    refresh();
}

void TwoListsBox::refresh()
{
    // The highlights are read before the widgets are cleared. Clearing resets their current row,
    // and currentRowChanged would write that reset back into the lists.
    const int l = lists_.leftHighlight, r = lists_.rightHighlight;
    const auto shown = [this](const QStringList &entries) {
        // caption changes only the text that is shown; the lists keep their own entries.
        if (!caption)
            return entries;
        QStringList out;
        for (const QString &e : entries)
            out << caption(e);
        return out;
    };
    left_->clear();
    left_->addItems(shown(lists_.left()));
    right_->clear();
    right_->addItems(shown(lists_.right()));
    left_->setCurrentRow(l);
    right_->setCurrentRow(r);
}

} // namespace tambril::gui
