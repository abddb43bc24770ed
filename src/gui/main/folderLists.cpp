#include "gui/main/folderLists.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStorageInfo>
#include <QTreeView>

namespace tambril::gui {

namespace {

// Scrolls a tree to its current item whenever asked, until the person takes the tree in hand.
class CurrentFollower : public QObject {
public:
    explicit CurrentFollower(QTreeView *tree) : QObject(tree), tree_(tree)
    {
        tree->installEventFilter(this);
        tree->viewport()->installEventFilter(this);
    }

    void show()
    {
        if (following_ && tree_->currentIndex().isValid())
            tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            following_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QTreeView *tree_;
    bool following_ = true;
};

} // namespace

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
    // The folders are read by the model's own thread, and each folder read may insert and sort rows
    // above the current one: the tree keeps the current folder in view as they come, until the
    // person scrolls or clicks in it.
    auto *follower = new CurrentFollower(tree);
    QObject::connect(folders, &QFileSystemModel::directoryLoaded, follower, &CurrentFollower::show);
    QObject::connect(folders, &QAbstractItemModel::rowsInserted, follower, &CurrentFollower::show);
    QObject::connect(folders, &QAbstractItemModel::layoutChanged, follower, &CurrentFollower::show);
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
