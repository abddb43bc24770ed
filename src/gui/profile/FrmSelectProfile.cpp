/*
 * Builds the "Select Profile(s)" dialog around rules_, which holds both profile lists and the
 * display names. The TwoListsBox shows rules_.lists and calls back into rules_ for every move and
 * for column captions. After each move, showNames refills the names list from rules_.names.
 * Choosing from the combo box renames the highlighted row. OK commits the choice to
 * state_.selection and state_.profile and, when asked to, reloads the model.
 */
#include "gui/profile/FrmSelectProfile.h"

#include "gui/shell/helpDesk.h"
#include "profile/profileModel.h"
#include "shell/profileCommands.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tambril::gui {

// rules_ is declared before box_, so its lists exist by the time the TwoListsBox is built over
// them.
FrmSelectProfile::FrmSelectProfile(AppState &state, Ui &ui, QWidget *parent, bool reloadOnOk)
    : QDialog(parent), state_(state), ui_(ui), reloadOnOk_(reloadOnOk), rules_(state.model, state.selection), box_(new TwoListsBox(rules_.lists, this)),
      names_(new QListWidget(this)), choices_(new QComboBox(this)), ok_(new QPushButton(QStringLiteral("&OK"), this)),
      help_(new QPushButton(QStringLiteral("&Help"), this))
{
    setWindowTitle(QStringLiteral("Select Profile(s)"));
    box_->moveRight = [this](int i) { return rules_.moveRight(i); };
    box_->moveLeft = [this](int i) { return rules_.moveLeft(i); };
    box_->moveAllRight = [this] { rules_.moveAllRight(); };
    box_->moveAllLeft = [this] { rules_.moveAllLeft(); };
    box_->caption = [this](const QString &column) { return rules_.caption(column); };
    // Runs only once all the callbacks are set, since filling the lists asks for captions.
    box_->refresh();
    connect(box_, &TwoListsBox::moved, this, &FrmSelectProfile::showNames);
    choices_->addItems(profileNameChoices());
    // Index -1 leaves no name preselected, so the first choice made still emits activated.
    choices_->setCurrentIndex(-1);
    // Keeps rules_ aware of which name row is highlighted, because chooseName works on that row.
    connect(names_, &QListWidget::currentRowChanged, this, [this](int row) { rules_.nameHighlight = row; });
    connect(choices_, &QComboBox::activated, this, [this](int index) {
        // showNames clears and refills the list, which can move its current row, so the row is
        // saved first and set back afterwards to keep the same name highlighted.
        const int row = rules_.nameHighlight;
        rules_.chooseName(choices_->itemText(index));
        showNames();
        names_->setCurrentRow(row);
    });

    auto *allLabel = new QLabel(QStringLiteral("&All Profiles:"), this);
    allLabel->setBuddy(box_->leftList());
    auto *chosenLabel = new QLabel(QStringLiteral("&Selected Profiles:"), this);
    chosenLabel->setBuddy(box_->rightList());
    auto *namesLabel = new QLabel(QStringLiteral("Profile &Names:"), this);
    namesLabel->setBuddy(names_);
    auto *grid = new QGridLayout;
    grid->addWidget(allLabel, 0, 0);
    grid->addWidget(chosenLabel, 0, 1);
    grid->addWidget(namesLabel, 0, 2);
    grid->addWidget(box_, 1, 0, 1, 2);
    grid->addWidget(names_, 1, 2);
    grid->addWidget(choices_, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(help_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &FrmSelectProfile::accept);
    wireHelp(help_, HelpTopic::SelectProfile);
    setTabOrder(box_->leftList(), box_->rightButton());
    setTabOrder(box_->rightButton(), box_->allRightButton());
    setTabOrder(box_->allRightButton(), box_->allLeftButton());
    setTabOrder(box_->allLeftButton(), box_->leftButton());
    setTabOrder(box_->leftButton(), box_->rightList());
    setTabOrder(box_->rightList(), names_);
    setTabOrder(names_, choices_);
    setTabOrder(choices_, ok_);
    setTabOrder(ok_, help_);
    showNames();
    resize(560, 320);
}

void FrmSelectProfile::showNames()
{
    names_->clear();
    names_->addItems(rules_.names);
}

void FrmSelectProfile::accept()
{
    // The choice is committed before the dialog closes, and any reload runs only after that;
    // reloaded_ tells the caller whether the model was reloaded.
    rules_.accept(state_.selection, state_.profile);
    QDialog::accept();
    if (reloadOnOk_)
        reloaded_ = OpenData(state_, false, ui_);
}

} // namespace tambril::gui
