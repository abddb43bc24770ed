/*
 * Shows the landmark table of the shown database in an editable RecordGrid with OK and Help
 * buttons. The grid is filled on the first showing only, after the dialog moves to the top-left
 * corner of its screen. OK unbinds the grid, closes the dialog and, when reloadOnOk is set,
 * reloads the model.
 */
#include "gui/profile/FrmLandmark.h"

#include "gui/shell/helpDesk.h"
#include "profile/profileModel.h"
#include "shell/profileCommands.h"
#include "shell/session.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tambril::gui {

FrmLandmark::FrmLandmark(AppState &state, Ui &ui, QWidget *parent, bool reloadOnOk)
    : QDialog(parent), state_(state), ui_(ui), reloadOnOk_(reloadOnOk), grid_(new RecordGrid(ui, this)),
      ok_(new QPushButton(QStringLiteral("&OK"), this)), help_(new QPushButton(QStringLiteral("&Help"), this))
{
    setWindowTitle(QStringLiteral("Landmark Table"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addSpacing(13);
    buttons->addWidget(help_);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &FrmLandmark::accept);
    wireHelp(help_, HelpTopic::Landmarks);
    resize(760, 320);
}

void FrmLandmark::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent runs at every showing, and loaded_ keeps the move and the load to the first.
    if (loaded_)
        return;
    loaded_ = true;
    if (const QScreen *s = screen())
        move(s->availableGeometry().topLeft());
    load();
}

void FrmLandmark::load()
{
    try {
        db::Database db = openShownDatabase(state_);
        window_.open(db);
        db::RowSet rows = db.openRowSet(landmarkSource());
        std::vector<GridColumn> columns;
        // Builds a column with a fixed set of choices for its header, mapping each stored value to
        // its shown text and each shown text back to what is stored.
        auto choice = [](const QString &field, const QString &header) {
            GridColumn c(field, header);
            c.choices = landmarkChoices(header);
            c.show = [header](const db::Value &v) { return landmarkChoiceFor(header, v); };
            c.store = [header](const QString &t) { return landmarkStoredFor(header, t); };
            return c;
        };
        GridColumn distance(QStringLiteral("Cumulative Distance"), QStringLiteral("Cumulative Distance"));
        distance.numeric = true;
        GridColumn elevation(QStringLiteral("Elevation"), QStringLiteral("Elevation"));
        elevation.numeric = true;
        GridColumn text(QStringLiteral("Text"), QStringLiteral("Text"));
        text.width = 220;
        // The four base columns always come first, in this order.
        columns = {distance, elevation, text,
                   choice(QStringLiteral("Orientation"), QStringLiteral("Orientation"))};
        // The Adjusted and Underline columns are added only when the row set has those fields, so
        // a table without them opens with the base columns.
        if (rows.hasField(QStringLiteral("adjusted")))
            columns.push_back(choice(QStringLiteral("adjusted"), QStringLiteral("Adjusted")));
        if (rows.hasField(QStringLiteral("underline")))
            columns.push_back(choice(QStringLiteral("underline"), QStringLiteral("Underline")));
        // The grid takes ownership of the rows and columns, and applyLandmarkSaveDefaults goes
        // with them as its save hook.
        grid_->bind(std::move(rows), std::move(columns), applyLandmarkSaveDefaults);
    } catch (const db::DbError &e) {
        // After a read failure the grid stays unbound and the dialog still shows.
        ui_.message(QStringLiteral("The landmark table could not be read."), Icon::Error, e.text());
    }
}

void FrmLandmark::accept()
{
    // The grid is unbound before the dialog closes and before any reload opens the data again.
    grid_->unbind();
    QDialog::accept();
    if (reloadOnOk_)
        reloaded_ = OpenData(state_, false, ui_);
}

} // namespace tambril::gui
