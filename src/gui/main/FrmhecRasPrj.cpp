/*
 * Builds a read-only summary of an open model. There are four rows for the project, plan, geometry
 * and flow, each a label with its title field and, below it, the file path in native separators.
 * Then comes the project description in an unwrapped box with both scroll bars always shown, and
 * an OK button that only accepts. Every field is a read-only line edit scrolled to its start.
 */
#include "gui/main/FrmhecRasPrj.h"

#include "shell/appState.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tambril::gui {

FrmhecRasPrj::FrmhecRasPrj(const OpenModel &model, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmhecRasPrj"));
    setWindowTitle(QStringLiteral("HECRAS Project: "));
    auto *grid = new QGridLayout(this);
    // Each field is read only and put at position 0, so a long path shows its beginning, not its
    // end.
    const auto field = [this](const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setReadOnly(true);
        e->setCursorPosition(0);
        return e;
    };
    struct Row {
        const char *label;
        QString title, file;
    };
    // Each entry takes two grid rows, label and title on row r and the file on row r+1 in column
    // 1; the four entries fill rows 0 to 7, so the description starts at row 8.
    const Row rows[] = {{"Project:", model.projectTitle, model.currentFile},
                        {"Plan::", model.planTitle, model.planFile},
                        {"Geometry:", model.geometryTitle, model.geometryFile},
                        {"Flow:", model.flowTitle, model.flowFile}};
    int r = 0;
    for (const Row &row : rows) {
        auto *label = new QLabel(QString::fromLatin1(row.label), this);
        auto *title = field(row.title);
        // The label's buddy is the title field; the file field below has no label.
        label->setBuddy(title);
        grid->addWidget(label, r, 0);
        grid->addWidget(title, r, 1);
        auto *file = field(QDir::toNativeSeparators(row.file));
        file->setMinimumWidth(420);
        grid->addWidget(file, r + 1, 1);
        r += 2;
    }
    auto *descriptionLabel = new QLabel(QStringLiteral("Project Description:"), this);
    auto *description = new QPlainTextEdit(model.projectDescription, this);
    description->setReadOnly(true);
    description->setLineWrapMode(QPlainTextEdit::NoWrap);
    description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    description->setMinimumHeight(110);
    descriptionLabel->setBuddy(description);
    // The description and its label span both columns, below the last file row.
    grid->addWidget(descriptionLabel, r, 0, 1, 2);
    grid->addWidget(description, r + 1, 0, 1, 2);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    grid->addWidget(buttons, r + 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

} // namespace tambril::gui
