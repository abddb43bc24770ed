/*
 * The program setup dialog shows the stored HEC-RAS program, the default data folder and the HEC-2
 * time limit. The two paths can be changed only through their Browse buttons. On OK it hands all
 * three texts to acceptProgramSetup. The settings are read once, when the dialog is built, and the
 * outcome of acceptProgramSetup alone decides whether the dialog closes. Browse for the folder
 * opens FrmSelectDir on the folder text shown.
 */
#include "gui/main/FrmSetUp.h"

#include "gui/main/FrmSelectDir.h"
#include "gui/shell/windowUi.h"
#include "platform/settings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tambril::gui {

FrmSetUp::FrmSetUp(Settings &settings, SettingsStore &store, const QString &programFolder, WindowUi &ui, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      settings_(settings), store_(store), programFolder_(programFolder), ui_(ui)
{
    setObjectName(QStringLiteral("FrmSetUp"));
    setWindowTitle(QStringLiteral("Program Setup"));
    program_ = new QLineEdit(this);
    // Read only: the program path, like the directory below, changes only through Browse.
    program_->setReadOnly(true);
    program_->setMinimumWidth(360);
    directory_ = new QLineEdit(this);
    directory_->setReadOnly(true);
    programBrowse_ = new QPushButton(QStringLiteral("Browse"), this);
    directoryBrowse_ = new QPushButton(QStringLiteral("Browse"), this);
    timeLimit_ = new QLineEdit(this);
    timeLimit_->setMaximumWidth(100);
    auto *buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);

    auto *grid = new QGridLayout(this);
    auto *programLabel = new QLabel(QStringLiteral("HEC-RAS Program:"), this);
    auto *directoryLabel = new QLabel(QStringLiteral("Default Data Directory:"), this);
    programLabel->setBuddy(program_);
    directoryLabel->setBuddy(directory_);
    grid->addWidget(programLabel, 0, 0);
    grid->addWidget(program_, 1, 0);
    grid->addWidget(programBrowse_, 1, 1);
    grid->addWidget(directoryLabel, 2, 0);
    grid->addWidget(directory_, 3, 0);
    grid->addWidget(directoryBrowse_, 3, 1);
    auto *limitLabel = new QLabel(QStringLiteral("HEC-2 Time Limit (seconds, 0 for none):"), this);
    limitLabel->setBuddy(timeLimit_);
    grid->addWidget(limitLabel, 4, 0);
    grid->addWidget(timeLimit_, 5, 0);
    // An empty row 6, eight pixels high, spaces the buttons from the time limit.
    grid->setRowMinimumHeight(6, 8);
    grid->addWidget(buttons, 7, 0, 1, 2);
    // With the fixed-size window hint, the layout keeps the dialog at the size it asks for.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // The tab order skips the read-only path fields: Browse, Browse, time limit, OK, Cancel.
    setTabOrder(programBrowse_, directoryBrowse_);
    setTabOrder(directoryBrowse_, timeLimit_);
    setTabOrder(timeLimit_, ok_);
    setTabOrder(ok_, cancel_);

    connect(programBrowse_, &QPushButton::clicked, this, &FrmSetUp::browseProgram);
    connect(directoryBrowse_, &QPushButton::clicked, this, &FrmSetUp::browseDirectory);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmSetUp::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FrmSetUp::reject);

    // When the settings cannot be read both path fields stay empty; the time limit is shown in any
    // case, from whatever settings_ holds.
    if (readSettings(settings_, store_)) {
        // A setting for which isNotSet is true leaves its field empty instead of showing its
        // value.
        if (!isNotSet(settings_.hecrasProgram))
            program_->setText(settings_.hecrasProgram);
        if (!isNotSet(settings_.defaultDir))
            directory_->setText(settings_.defaultDir);
    }
    timeLimit_->setText(QString::number(settings_.hec2TimeLimit));
}

void FrmSetUp::browseProgram()
{
    // Whatever openFileName returns replaces the field, with no check here.
    program_->setText(ui_.openFileName(QStringLiteral("HEC-RAS Program"),
                                       QStringLiteral("HEC-RAS Program (ras.exe);;HEC-2 Program (hec2.exe)")));
}

void FrmSetUp::browseDirectory()
{
    FrmSelectDir chooser(directory_->text(), this);
    // Cancel, or an OK on text that is not a folder (chosenDirectory ""), leaves the field as it
    // was.
    if (chooser.exec() == QDialog::Accepted && !chooser.chosenDirectory().isEmpty())
        directory_->setText(chooser.chosenDirectory());
}

void FrmSetUp::accept()
{
    // The paths and the time limit go as the fields hold them; only Stored closes the dialog.
    switch (acceptProgramSetup(settings_, store_, programFolder_, program_->text(), directory_->text(), ui_,
                               timeLimit_->text())) {
    case SetupOutcome::Stored:
        QDialog::accept();
        break;
    case SetupOutcome::ProgramNotFound:
        // A program not found empties its field and keeps the dialog open so another can be
        // browsed.
        program_->clear();
        break;
    // These refusals keep the dialog open with every field as it was.
    case SetupOutcome::FolderNotFound:
    case SetupOutcome::TimeLimitNotValid:
        break;
    }
}

} // namespace tambril::gui
