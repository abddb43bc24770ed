// "Online Help" and the Help buttons of the dialogs: the manual tambril.pdf the program ships,
// opened with the desktop's PDF viewer, at the chapter that explains the dialog.
#pragma once

#include "platform/pdfViewer.h"

#include <QString>
#include <functional>

namespace tambril {

class Ui;

// What a Help button asks for, by the help context the dialog has always had; Manual is the
// manual from its start.
enum class HelpTopic {
    Manual = 0,
    RiverReachConnection = 30,
    Backwater = 31,
    SelectProfile = 32,
    TitleInformation = 33,
    PanelSetup = 43,
    Landmarks = 44,
    DrawingEditor = 47,
    EditorOpen = 48,
    EditorSave = 49,
    EditorPrint = 50,
    PenAssignments = 52,
};

// The manual's named destination of a topic: the chapter or section that explains it ("" for
// the manual's start).
QString helpDestination(HelpTopic topic);

// The manual's path: beside the program (a build tree, a portable copy) or where an installed
// program has it (../share/tambril); the program folder's path when it is in neither.
QString manualFile(const QString &programFolder);

// The page (1 for the first) the manual shows a topic at; 0 for its start, and when the manual
// has no such destination or cannot be read.
int helpPage(const QString &manual, HelpTopic topic);

// Hands the manual to the desktop's PDF viewer, open at a page (1 for the first; 0 its start).
using ManualViewer = std::function<ViewerStart(const QString &file, int page)>;

// Opens the manual at the topic's page. A missing manual or viewer is told, saying where the
// manual is and how to get a viewer.
void openOnlineHelp(const QString &programFolder, HelpTopic topic, const ManualViewer &viewer, Ui &ui);

} // namespace tambril
