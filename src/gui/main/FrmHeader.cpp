#include "gui/main/FrmHeader.h"

#include "gui/shell/windowUi.h"
#include "shell/projectDatabase.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tambril::gui {

namespace {

db::Database openOrNothing(const QString &path, WindowUi &ui)
{
    try {
        return db::Database::open(path);
    } catch (const db::DbError &e) {
        ui.message(QStringLiteral("The title information cannot be read."), Icon::Error, e.text());
        throw;
    }
}

} // namespace

FrmHeader::FrmHeader(const QString &database, WindowUi &ui, QWidget *parent)
    : QDialog(parent), db_(openOrNothing(database, ui)), ui_(ui)
{
    setObjectName(QStringLiteral("FrmHeader"));
    setWindowTitle(QStringLiteral("Header Information"));
    auto *form = new QFormLayout(this);
    const std::vector<TitleField> &titles = titleFields();
    for (size_t i = 0; i < titles.size(); ++i) {
        QString value;
        try {
            value = titleValue(db_, titles[i].column);
        } catch (const db::DbError &e) {
            ui_.message(QStringLiteral("The title information cannot be read."), Icon::Error, e.text());
        }
        auto *edit = new QLineEdit(value, this);
        edit->setMinimumWidth(320);
        fields_.push_back(edit);
        form->addRow(titles[i].label, edit);
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString &text) { store(int(i), text); });
    }
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *help = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    ok->setDefault(true);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(33); });
}

void FrmHeader::store(int index, const QString &text)
{
    try {
        storeTitleValue(db_, titleFields()[size_t(index)].column, text);
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The title information was not saved."), Icon::Error, e.text());
    }
}

} // namespace tambril::gui
