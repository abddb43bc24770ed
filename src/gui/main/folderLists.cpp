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
    // The folders are read by the model's own thread: the current one is scrolled to as they come.
    QObject::connect(folders, &QFileSystemModel::directoryLoaded, tree,
                     [tree] { tree->scrollTo(tree->currentIndex(), QAbstractItemView::PositionAtCenter); });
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
