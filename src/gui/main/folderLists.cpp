#include "gui/main/folderLists.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStorageInfo>
#include <QTreeView>

namespace tambril::gui {

QTreeView *folderTree(QWidget *parent, QFileSystemModel **model)
{
    auto *folders = new QFileSystemModel(parent);
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders->setRootPath(QString());
    auto *tree = new QTreeView(parent);
    tree->setModel(folders);
    for (int c = 1; c < folders->columnCount(); ++c)
        tree->hideColumn(c);
    tree->header()->hide();
    *model = folders;
    return tree;
}

QComboBox *driveList(QWidget *parent)
{
    auto *drives = new QComboBox(parent);
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            drives->addItem(QDir::toNativeSeparators(volume.rootPath()), volume.rootPath());
    return drives;
}

} // namespace tambril::gui
