// The program's settings: the start-up read of every key, and the recent-file lists of the main
// window and of the drawing editor.
#pragma once

#include "platform/settingsStore.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tambril {

// Seconds HEC-2 may run when no time limit is set.
constexpr int kDefaultHec2TimeLimit = 600;

// The per-user settings read at start-up and by the dialogs that use them.
struct Settings {
    QString hecrasProgram;
    QString hec2Program;
    QString defaultDir;
    QString printerName, printerSize, printerDir;
    std::array<QString, 4> recentFiles;
    std::array<QString, 4> editorRecentFiles;
    QString editorPrinterName, editorPrinterSize, editorPrinterDir;
    double printOffsetX = 0.0;
    double printOffsetY = 0.0;
    // How long HEC-2 may run before it is stopped, in seconds ("HEC2TimeLimit"; 0 for no limit).
    int hec2TimeLimit = kDefaultHec2TimeLimit;
};

class Ui;

inline const QString kAppName = QStringLiteral("TAMBRIL");
inline const QString kMainSection = QStringLiteral("TAMBRIL");
inline const QString kEditorSection = QStringLiteral("DXF EDITOR");

// The text "no" (any case) means "not set".
bool isNotSet(const QString &value);

// The key of HEC-2's time limit in section "TAMBRIL"; stored by the setup dialog only.
inline const QString kHec2TimeLimitKey = QStringLiteral("HEC2TimeLimit");
// A time limit as typed or stored: whole seconds, 0 for none; nullopt for anything else.
std::optional<int> timeLimitOf(const QString &text);

// Reads every key into `settings`; a key that is missing or empty is created with "no" and leaves
// its value unchanged. False at the first read or write that fails.
bool readSettings(Settings &settings, SettingsStore &store);

// Which recent-file list: the main window's (section TAMBRIL) or the drawing editor's.
enum class RecentList { Main, Editor };

// The menu captions of the recent files ("&1. path" ...): each stored entry that is set and names
// an existing file, at most four. nullopt when the settings cannot be read (the caller shows
// "ERROR: create TAMBRIL registry..." and hides the entries).
std::optional<QStringList> recentFileCaptions(Settings &settings, SettingsStore &store, RecentList list = RecentList::Main);

// Records `path` as the newest recent file: File1 = path, then the earlier entries that still
// exist and differ from it. Entries beyond those keep their stored values.
bool recordRecentFile(const QString &path, Settings &settings, SettingsStore &store, RecentList list = RecentList::Main);

// The path of a recent-file caption: the caption less "&N." and trimmed.
QString recentFileFromCaption(const QString &caption);

// What OK of the program setup dialog did.
enum class SetupOutcome {
    Stored,           // the three keys were stored; the dialog closes
    ProgramNotFound,  // the HEC-RAS field names no file: told, the field is to be cleared, nothing stored
    FolderNotFound,   // the directory field names no folder: told, nothing stored
    TimeLimitNotValid, // the time limit is not a whole number of seconds: told, nothing stored
};
// OK of the setup dialog with its two fields: HEC-RAS's program (or "" for none) and the default
// data directory (or ""). HEC2 is always the program folder's hec2.exe; an empty field is stored
// as "No". timeLimitField, when not null, is HEC-2's time limit in seconds ("" for the default).
SetupOutcome acceptProgramSetup(Settings &settings, SettingsStore &store, const QString &programFolder,
                                const QString &hecrasField, const QString &directoryField, Ui &ui,
                                const QString &timeLimitField = QString());

} // namespace tambril
