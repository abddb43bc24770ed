/*
 * Builds the Backwater Setup dialog from the form that openBackwaterSetup reads from the shown
 * database: one right-aligned elevation box per label, a note box, and OK and Help buttons. The
 * constructor fits the scrolling rows to the screen and sets the tab order boxes, note, OK, Help.
 * accept() gathers the boxes' texts in that same order into a copy of the form and hands it to
 * acceptBackwaterSetup. The dialog closes only when that is not refused and no database error
 * occurs, and it then reloads the model through OpenData when reloadOnOk is set.
 */
#include "gui/profile/FrmBackwater.h"

#include "database/database.h"
#include "gui/shell/helpDesk.h"
#include "profile/profileModel.h"
#include "shell/profileCommands.h"
#include "shell/session.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace tambril::gui {

FrmBackwater::FrmBackwater(AppState &state, Ui &ui, QWidget *parent, bool reloadOnOk)
    : QDialog(parent), state_(state), ui_(ui), reloadOnOk_(reloadOnOk), note_(new QLineEdit(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)), help_(new QPushButton(QStringLiteral("Help"), this))
{
    setWindowTitle(QStringLiteral("Backwater Setup"));
    // A read failure is reported, and the dialog is still built from form_ as it stands.
    try {
        db::Database db = openShownDatabase(state_);
        form_ = openBackwaterSetup(db, state_.model, state_.selection, state_.profile);
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The backwater table could not be read."), Icon::Error, e.text());
    }
    auto *heading = new QLabel(QStringLiteral("Backwater Elevation"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // The profiles' rows scroll when there are more than the screen holds; the note and the
    // buttons stay in sight below them.
    auto *rowsWidget = new QWidget;
    auto *rows = new QFormLayout(rowsWidget);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QList<QLabel *> labels;
    // Rows follow labels; elevations and captions are read with value(), so a missing elevation
    // leaves the box empty and a missing caption shows the label itself.
    for (qsizetype i = 0; i < form_.labels.size(); ++i) {
        auto *box = new QLineEdit(form_.elevations.value(i), rowsWidget);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(120);
        auto *label = new QLabel(form_.captions.value(i, form_.labels[i]), rowsWidget);
        label->setBuddy(box);
        rows->addRow(label, box);
        boxes_ << box;
        labels << label;
    }
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(rowsWidget);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    note_->setText(form_.note);
    note_->setMinimumWidth(260);
    auto *noteRow = new QFormLayout;
    noteRow->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *noteLabel = new QLabel(QStringLiteral("Text"), this);
    noteLabel->setBuddy(note_);
    noteRow->addRow(noteLabel, note_);
    // The note's label in the column of the profiles' labels.
    labels << noteLabel;
    // Every label gets the widest label's width, so the fields of the rows and of the note line up
    // in one column.
    int labelWidth = 0;
    for (const QLabel *l : std::as_const(labels))
        labelWidth = std::max(labelWidth, l->sizeHint().width());
    for (QLabel *l : std::as_const(labels)) {
        l->setMinimumWidth(labelWidth);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(help_);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(scroll_);
    layout->addLayout(noteRow);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // As tall as the rows, or as the screen allows the rest of the dialog and its frame.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 600;
    const int rowsHeight = rowsWidget->sizeHint().height();
    // others is the height of the heading, the note row, the spacing and the buttons.
    const int others = layout->sizeHint().height() - scroll_->sizeHint().height();
    const int frame = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 16;
    // For example, rows 900 high, 800 available, others 120 and frame 46 give min(900, 634) = 634;
    // rows 200 high give 200, and the height never falls below 60.
    scroll_->setFixedHeight(std::max(std::min(rowsHeight, available - others - frame), 60));
    // Room for a vertical scrollbar is added, so one appearing does not cover the boxes.
    scroll_->setMinimumWidth(rowsWidget->sizeHint().width() + scroll_->verticalScrollBar()->sizeHint().width());
    ok_->setDefault(true);
    QList<QWidget *> order(boxes_.begin(), boxes_.end());
    order << note_ << ok_ << help_;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    if (!boxes_.isEmpty())
        boxes_.front()->setFocus();
    connect(ok_, &QPushButton::clicked, this, &FrmBackwater::accept);
    wireHelp(help_, HelpTopic::Backwater);
}

void FrmBackwater::accept()
{
    // Working on a copy leaves form_ untouched when the save is refused or fails.
    BackwaterSetupForm form = form_;
    form.elevations.clear();
    for (QLineEdit *box : boxes_)
        form.elevations << box->text();
    form.note = note_->text();
    try {
        db::Database db = openShownDatabase(state_);
        // A refusal returns with the dialog open and the edits kept.
        if (acceptBackwaterSetup(db, state_.model, state_.selection, state_.profile, form, ui_) == BackwaterAccept::Refused)
            return;
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The backwater table could not be saved."), Icon::Error, e.text());
        return;
    }
    // The dialog closes before the reload, and reloaded_ records OpenData's result.
    QDialog::accept();
    if (reloadOnOk_)
        reloaded_ = OpenData(state_, true, ui_);
}

} // namespace tambril::gui
