/*
 * Builds the "Panel Setup Information" dialog: a first tab of sheet fields and a second tab
 * holding a grid bound to the shown database's Panel table. bindPages reads the header page into
 * remembered_, fills the fields from it and then rebinds the grid; page() reads the fields back.
 * Leaving the first tab hands remembered_ and the typed page to leavePanelHeaderPage, and if that
 * refuses, the switch is undone. Apply and OK write the first tab through applyPanelHeaderPage,
 * while grid rows are written as each one is saved. done() stores the datum and legend choices and
 * unbinds the grid whenever the dialog closes.
 */
#include "gui/profile/FrmPanelInfo.h"

#include "gui/shell/helpDesk.h"
#include "profile/profileModel.h"
#include "shell/profileCommands.h"
#include "shell/session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tambril::gui {

namespace {

// An editable box also takes typed text that is not among its items; a non-editable box accepts
// only a listed choice.
QComboBox *choiceBox(QWidget *parent, const QStringList &choices, bool editable)
{
    auto *box = new QComboBox(parent);
    box->addItems(choices);
    box->setEditable(editable);
    return box;
}

// Places a right-aligned caption in the given column and the field in the next one, so the first
// page's two halves use columns 0–1 and 2–3. The caption is the field's buddy, so its & mnemonic
// moves focus to the field.
void addRow(QGridLayout *grid, int row, int column, const QString &caption, QWidget *field)
{
    auto *label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row, column, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(field, row, column + 1);
}

// Background of the grid columns that bindPanelGrid marks as yellowed.
const QColor yellow(255, 255, 192);

} // namespace

FrmPanelInfo::FrmPanelInfo(AppState &state, Ui &ui, QWidget *parent)
    : QDialog(parent), state_(state), ui_(ui), tabs_(new QTabWidget(this)), ok_(new QPushButton(QStringLiteral("OK"), this)),
      apply_(new QPushButton(QStringLiteral("Apply"), this)), cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      help_(new QPushButton(QStringLiteral("Help"), this))
{
    setWindowTitle(QStringLiteral("Panel Setup Information"));
    auto *first = new QWidget(tabs_);
    community_ = new QLineEdit(first);
    stream_ = new QLineEdit(first);
    distance_ = new QLineEdit(first);
    county_ = new QLineEdit(first);
    stateName_ = new QLineEdit(first);
    // The station boxes start with no items; bindPages fills them from the database.
    start_ = choiceBox(first, {}, true);
    end_ = choiceBox(first, {}, true);
    hScale_ = choiceBox(first, horizontalScaleChoices(), true);
    vScale_ = choiceBox(first, verticalScaleChoices(), true);
    unit_ = choiceBox(first, unitChoices(), false);
    startPanel_ = new QLineEdit(first);
    datum_ = choiceBox(first, verticalDatumChoices(), false);
    legend_ = choiceBox(first, legendOptionChoices(), false);
    auto *grid = new QGridLayout(first);
    addRow(grid, 0, 0, QStringLiteral("Co&mmunity Name:"), community_);
    addRow(grid, 1, 0, QStringLiteral("St&ream Name:"), stream_);
    addRow(grid, 2, 0, QStringLiteral("Stream &Distance:"), distance_);
    addRow(grid, 3, 0, QStringLiteral("Co&unty Name:"), county_);
    addRow(grid, 4, 0, QStringLiteral("S&tate:"), stateName_);
    addRow(grid, 5, 0, QStringLiteral("Start &Station:"), start_);
    addRow(grid, 6, 0, QStringLiteral("&End Station:"), end_);
    addRow(grid, 0, 2, QStringLiteral("&Horizontal Scale:"), hScale_);
    addRow(grid, 1, 2, QStringLiteral("&Vertical Scale:"), vScale_);
    addRow(grid, 2, 2, QStringLiteral("Selected U&nit:"), unit_);
    addRow(grid, 3, 2, QStringLiteral("Start Panel N&o."), startPanel_);
    addRow(grid, 4, 2, QStringLiteral("Vertical D&atum:"), datum_);
    addRow(grid, 5, 2, QStringLiteral("&Legend Option:"), legend_);
    // Field columns 1 and 3 share spare width 2:1. Row 7 lies below the last field and takes the
    // spare height, which keeps the fields at the top.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 220);
    grid->setRowStretch(7, 1);
    tabs_->addTab(first, QStringLiteral("Sheet &Information"));

    grid_ = new RecordGrid(ui, tabs_);
    tabs_->addTab(grid_, QStringLiteral("&Panels"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {ok_, apply_, cancel_, help_})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    cancel_->setAutoDefault(false);

    // Each widget is linked to the next, so focus runs through the first page's fields and then
    // through the buttons. The panel grid is not in this chain.
    QWidget *order[] = {community_, stream_, distance_, county_, stateName_, start_, end_, hScale_, vScale_,
                        unit_,      startPanel_, datum_, legend_, ok_, apply_, cancel_, help_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // OK closes only when apply succeeds; a refused page keeps the dialog open for correction.
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    connect(apply_, &QPushButton::clicked, this, &FrmPanelInfo::apply);
    connect(cancel_, &QPushButton::clicked, this, &FrmPanelInfo::reject);
    wireHelp(help_, HelpTopic::PanelSetup);
    connect(tabs_, &QTabWidget::currentChanged, this, &FrmPanelInfo::pageSwitched);
    // Only edits to the "Orgin X" column, index 5 in bindPanelGrid's list, are handled here. The
    // grid row is zero-based and applyOrginXEdit receives row + 1, so an edit in the third row
    // passes 3. The grid is rebound afterwards, even after a failure, so it shows what the
    // database holds.
    connect(grid_, &RecordGrid::rowSaved, this, [this](int row, int column) {
        if (column != 5) // Orgin X
            return;
        try {
            db::Database db = openShownDatabase(state_);
            applyOrginXEdit(db, row + 1, grid_->item(row, column)->text().toDouble(), state_.panels.hScale);
        } catch (const db::DbError &e) {
            ui_.message(QStringLiteral("The panels could not be saved."), Icon::Error, e.text());
        }
        bindPanelGrid();
    });

    // The start panel number, datum and legend come from state_.panels rather than from the
    // database header. The datum and legend are set by index into their fixed choice lists.
    bindPages();
    startPanel_->setText(QString::number(state_.panels.startPanelNo));
    datum_->setCurrentIndex(state_.panels.verticalDatum);
    legend_->setCurrentIndex(state_.panels.legendOption);
    resize(720, 360);
    // Centres the dialog in the usable area of its screen by offsetting the screen's centre by
    // half the dialog's size.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// If the database read fails, remembered_ keeps its previous value and the station boxes keep
// their old items; the fields are still filled from remembered_ and the grid is still rebound.
void FrmPanelInfo::bindPages()
{
    try {
        db::Database db = openShownDatabase(state_);
        remembered_ = readPanelHeaderPage(db);
        const QStringList stations = stationChoices(db);
        for (QComboBox *box : {start_, end_}) {
            box->clear();
            box->addItems(stations);
        }
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The work header could not be read."), Icon::Error, e.text());
    }
    const PanelHeaderPage &p = remembered_;
    community_->setText(p.communityName);
    stream_->setText(p.streamName);
    distance_->setText(p.streamDistanceLabel);
    county_->setText(p.countyName);
    stateName_->setText(p.stateName);
    start_->setCurrentText(p.starting);
    end_->setCurrentText(p.ending);
    // An empty stored scale is shown as the default 500 horizontal or 5 vertical.
    hScale_->setCurrentText(p.horizontalScale.isEmpty() ? QStringLiteral("500") : p.horizontalScale);
    vScale_->setCurrentText(p.verticalScale.isEmpty() ? QStringLiteral("5") : p.verticalScale);
    // indexOf gives -1 for a unit that is not among the choices, which leaves the box with no
    // selection.
    unit_->setCurrentIndex(int(unitChoices().indexOf(p.unit)));
    bindPanelGrid();
}

void FrmPanelInfo::bindPanelGrid()
{
    // Every column is numeric; the station, origin and vertical-scale columns are yellowed. The
    // order of the list fixes the column indices, and the rowSaved handler depends on "Orgin X"
    // being sixth.
    auto column = [](const char *field, const char *header, bool yellowed) {
        GridColumn c(QString::fromLatin1(field), QString::fromLatin1(header));
        c.numeric = true;
        if (yellowed)
            c.background = yellow;
        return c;
    };
    try {
        db::Database db = openShownDatabase(state_);
        grid_->bind(db.openRowSet(QStringLiteral("Select [Panel].* FROM [Panel]")),
                    {column("Panel", "Panel", false), column("Starting Station", "Start Station", true),
                     column("Ending Station", "End Station", true), column("Starting Elevation", "Start Elevation", false),
                     column("Ending Elevation", "End Elevation", false), column("Orgin X", "Orgin X", true),
                     column("Orgin Y", "Orgin Y", true), column("VScale", "Vertical Scale", true)});
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The panel table could not be read."), Icon::Error, e.text());
    }
}

// Only the fields that go through applyPanelHeaderPage are collected; the start panel number,
// datum and legend are stored separately.
PanelHeaderPage FrmPanelInfo::page() const
{
    PanelHeaderPage p;
    p.communityName = community_->text();
    p.streamName = stream_->text();
    p.streamDistanceLabel = distance_->text();
    p.countyName = county_->text();
    p.stateName = stateName_->text();
    p.starting = start_->currentText();
    p.ending = end_->currentText();
    p.horizontalScale = hScale_->currentText();
    p.verticalScale = vScale_->currentText();
    p.unit = unit_->currentText();
    return p;
}

void FrmPanelInfo::pageSwitched(int index)
{
    // currentChanged reports only the new tab, so shownPage_ records which tab is being left.
    const int left = shownPage_;
    if (left == index)
        return;
    if (left == 0) {
        // A copy is taken because leavePanelHeaderPage can update remembered_; comparing the copy
        // with the result afterwards shows whether the page was applied.
        const PanelHeaderPage before = remembered_;
        if (!leavePanelHeaderPage(state_, remembered_, page(), ui_)) {
            // Blocking signals stops the return to tab 0 from re-entering this method; shownPage_
            // remains 0.
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(0);
            return;
        }
        // The page was applied when its scales or stations changed: the grid shows the new panels.
        if (panelHeaderPageChanged(before, remembered_)) {
            bindPanelGrid();
            Q_EMIT profileChanged();
        }
    }
    shownPage_ = index;
}

bool FrmPanelInfo::apply()
{
    // On the first tab the typed page is applied, and the start panel number is stored only once
    // that succeeds. Either way the pages are then rebound from the database.
    if (tabs_->currentIndex() == 0) {
        const PanelHeaderPage p = page();
        if (!applyPanelHeaderPage(state_, p, ui_))
            return false;
        remembered_ = p;
        applyStartPanelNo(state_.panels, startPanel_->text());
        Q_EMIT profileChanged();
        bindPages();
        return true;
    }
    // The grid wrote each edit as it was made.
    Q_EMIT profileChanged();
    bindPages();
    return true;
}

void FrmPanelInfo::done(int result)
{
    // Runs for OK, Cancel and closing alike, so the datum and legend choices are stored in every
    // case. The grid is unbound before the dialog closes.
    applyDatumAndLegend(state_.panels, datum_->currentIndex(), legend_->currentIndex());
    grid_->unbind();
    QDialog::done(result);
}

} // namespace tambril::gui
