// The drawing editor's commands, one row each: the key the dispatcher knows it by, where the person
// finds it (a menu entry, a toolbar button, a shortcut, the command box) and how it runs. The
// editor window builds its menus and toolbars from this table and dispatches every key through it;
// a key that is not in the table, or that only a menu entry runs, does nothing when dispatched.
#pragma once

#include <QString>
#include <QStringView>
#include <span>

namespace tambril::drawing {

// The toolbar a command's button sits on.
enum class CommandBar : quint8 { None, Main, Left, Right };

// A command's shortcut keys (the window turns them into the desktop's key sequences).
enum class CommandShortcut : quint8 { None, Undo, Redo };

// How a command runs.
enum class CommandRun : quint8 {
    Now,         // acts at once
    Interactive, // takes its points from the person; the editor counts as busy until it ends
    NextClick,   // remembered only: each following click on the drawing acts on it
    MenuOnly,    // the menu entry's own action; the dispatcher does not take its key
    Toggle,      // a ticked menu entry (a toolbar shown or hidden); the dispatcher does not take it
};

struct EditorCommand {
    const char *key = nullptr; // nullptr: a separator in its menu
    const char *menu = nullptr;    // "&File", "&View/Zoom" ...; nullptr when no menu shows it
    const char *caption = nullptr; // the menu entry's text
    CommandBar bar = CommandBar::None;
    int barPlace = 0; // the button's place on its toolbar, from 1
    const char *buttonText = nullptr;
    const char *icon = nullptr; // the button's image; the key's name when not given
    CommandShortcut shortcut = CommandShortcut::None;
    CommandRun run = CommandRun::Now;
    bool needsDrawing = false;    // does nothing while no drawing is open
    int snapMask = -1;            // an object snap key: the mask it sets (one mode at a time)
    double zoomFactor = 0;        // Zoom In and Zoom Out: the factor of the view's scale
    const char *prompt = nullptr; // a remembered command: what the message label asks for

    bool isSeparator() const { return key == nullptr; }
    QString keyText() const { return QString::fromLatin1(key); }
    QString iconName() const { return QString::fromLatin1(icon ? icon : key); }
    // Whether the dispatcher takes the key (from a menu, a button, the command box).
    bool dispatched() const { return key && run != CommandRun::MenuOnly && run != CommandRun::Toggle; }
};

// Every command, menus in the order they stand in the menu bar and entries in menu order; then
// the keys only the command box reaches. The separators of the menus are rows without a key.
std::span<const EditorCommand> editorCommands();
// The row of a key; nullptr for a key the editor does not know (and for a separator).
const EditorCommand *editorCommand(QStringView key);
// The row of a key the dispatcher takes; nullptr for any other key ("ABOUT", "INSERT_DRI" ...).
const EditorCommand *dispatchedCommand(QStringView key);

} // namespace tambril::drawing
