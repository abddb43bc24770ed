// The editor's toolbar images, drawn as small pictures of what each command does; each is named by
// its command key ("LINE", "ZOOMIN" ...).
#pragma once

#include <QIcon>
#include <QString>

namespace tambril::gui {

QIcon editorIcon(const QString &image);

} // namespace tambril::gui
