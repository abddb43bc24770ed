// The folder tree and the drive list the open and folder dialogs share: folders only, one column,
// and the mounted volumes that are ready.
#pragma once

class QComboBox;
class QFileSystemModel;
class QTreeView;
class QWidget;

namespace tambril::gui {

// A tree of the file system's folders over its own model (a child of parent).
QTreeView *folderTree(QWidget *parent, QFileSystemModel **model);
// The mounted volumes, each with its root path as the item's data.
QComboBox *driveList(QWidget *parent);

} // namespace tambril::gui
