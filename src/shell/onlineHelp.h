// "Online Help": the manual tambril.pdf the program ships, opened with the desktop's PDF viewer.
#pragma once

#include <QString>
#include <functional>

namespace tambril {

class Ui;

// The manual's path: beside the program (a build tree, a portable copy) or where an installed
// program has it (../share/tambril); the program folder's path when it is in neither.
QString manualFile(const QString &programFolder);

// Opens the manual with openWithViewer (the desktop's viewer for the file; false when there is
// none or it could not start). A missing manual or viewer is told.
void openOnlineHelp(const QString &programFolder, const std::function<bool(const QString &)> &openWithViewer, Ui &ui);

} // namespace tambril
