// The file the desktop program is started on (`tambril FILE`, a file manager's "Open with"): which
// kind of file it is and what the program does with it, decided before any window acts on it.
#pragma once

#include "shell/appState.h"

#include <QString>
#include <QStringList>

namespace tambril {

enum class StartAction {
    Nothing,     // no file was given
    OpenModel,   // opened as the Open command opens a file of modelKind
    OpenDrawing, // opened in the drawing editor
    Refuse,      // not opened: message (and detail) say why
};

struct StartFile {
    StartAction action = StartAction::Nothing;
    QString path; // absolute
    int modelKind = NoModel; // for OpenModel
    QString message, detail;
};

// What to do with the program's arguments (its own name and Qt's options already taken off):
// - a HEC-RAS project (.prj whose first line is its "Proj Title="), a HEC-RAS plan results file
//   (NAME.p01.hdf), a HEC-2 data file (.dat) or a project database (.mdb) opens as a model;
// - a drawing (.dxf, .dwg) opens in the drawing editor;
// - a file that does not exist, one of another kind, or more than one file is refused.
// Names are compared without regard to case; a relative path is taken from the current folder.
StartFile startFileOf(const QStringList &arguments);

} // namespace tambril
