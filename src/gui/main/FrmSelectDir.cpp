/*
 * The directory chooser: a folder tree over a file-system model and a drive list both feed one
 * text box, and OK turns that box's final text into the chosen folder. Moving the tree's current
 * item sets the box and also the process's current directory; picking a drive that exists only
 * moves the tree's current item. The box stays editable, so accept reads whatever text it holds at
 * the end.
 */
#include "gui/main/FrmSelectDir.h"

#include "gui/main/folderLists.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tambril::gui {

FrmSelectDir::FrmSelectDir(const QString &start, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSelectDir"));
    setWindowTitle(QStringLiteral("Setup Default Directory"));
    selected_ = new QLineEdit(this);
    tree_ = folderTree(this, &folders_);
    tree_->setMinimumSize(340, 260);
    drives_ = driveList(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));

    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Selected Directory:"), this);
    label->setBuddy(selected_);
    layout->addWidget(label);
    layout->addWidget(selected_);
    layout->addWidget(tree_, 1);
    layout->addWidget(drives_);
    layout->addWidget(buttons);

    // The tree's current item drives the text box; chooseDrive reaches the box only by moving this
    // current item.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { chooseDirectory(folders_->filePath(current)); });
    connect(drives_, &QComboBox::activated, this, &FrmSelectDir::chooseDrive);
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmSelectDir::accept);

    // A start that is not an existing folder (empty, a file, gone) falls back to the home folder.
    const QString first = QFileInfo(start).isDir() ? start : QDir::homePath();
    tree_->setCurrentIndex(folders_->index(first));
    tree_->scrollTo(folders_->index(first));
    // Set directly as well, in case moving the current item emits no change.
    selected_->setText(QDir::toNativeSeparators(first));
}

void FrmSelectDir::chooseDrive(int index)
{
    const QString root = drives_->itemData(index).toString();
    if (!QFileInfo(root).isDir())
        return; // an unavailable drive is ignored
    tree_->setCurrentIndex(folders_->index(root));
}

void FrmSelectDir::chooseDirectory(const QString &path)
{
    if (path.isEmpty())
        return;
    // Each move in the tree changes the process's working directory, not just the text shown.
    QDir::setCurrent(path);
    selected_->setText(QDir::toNativeSeparators(path));
}

void FrmSelectDir::accept()
{
    const QString text = selected_->text().trimmed();
    // Typed text is checked only here: empty or not an existing folder gives "", and the dialog
    // still closes as accepted.
    chosen_ = !text.isEmpty() && QFileInfo(text).isDir() ? QDir::fromNativeSeparators(text) : QString();
    QDialog::accept();
}

} // namespace tambril::gui
