/*
 * Holds every editor command as one fixed array of rows and answers lookups by key. editorCommands
 * hands out the whole array in row order, which is the order the menus and toolbars are built in.
 * editorCommand finds a row by scanning for an exactly equal key. dispatchedCommand narrows that
 * to rows whose run mode the dispatcher takes. Rows use designated initialisers over
 * EditorCommand's defaults, so any field a row leaves out keeps its default: runs Now, no toolbar,
 * snap mask -1 (not a snap key), zoom factor 0.
 */
#include "drawing/editorCommandTable.h"

#include "drawing/objectSnap.h"

#include <iterator>

namespace tambril::drawing {

namespace {

using enum CommandBar;
using enum CommandRun;

// Each menu path is written once here, so every row of one menu carries the same text, with "&"
// before the mnemonic letter.
constexpr const char *kFile = "&File";
constexpr const char *kEdit = "&Edit";
constexpr const char *kView = "&View";
constexpr const char *kZoom = "&View/Zoom";
constexpr const char *kDraw = "&Draw";
constexpr const char *kFormat = "&Format";
constexpr const char *kModify = "&Modify";

// Row order is menu order: each menu's rows form one contiguous run, and a row with a menu but no
// key is that menu's separator. Button order comes from barPlace, not row order. For example,
// POLYLINE stands after CIRCLE but has place 2, so the Left bar reads LINE, POLYLINE, ARC, CIRCLE,
// TEXT, ERASE. Keys must stay distinct, because the lookup returns the first equal key. Zoom Out's
// factor is the inverse of Zoom In's 1.2, so one step of each returns to the same scale.
// SNAP_CLEAR's mask 0 turns every snap mode off, while rows without a mask keep -1.
const EditorCommand kCommands[] = {
    {.key = "OPEN", .menu = kFile, .caption = "&Open", .bar = Main, .barPlace = 1, .buttonText = "Open"},
    {.key = "SAVE", .menu = kFile, .caption = "Save", .bar = Main, .barPlace = 2, .buttonText = "Save", .needsDrawing = true},
    {.key = "SAVE_AS", .menu = kFile, .caption = "Save As", .needsDrawing = true},
    {.key = "PRINT", .menu = kFile, .caption = "Print", .bar = Main, .barPlace = 3, .buttonText = "Print", .needsDrawing = true},
    // Shown while the drawing has a panel window file.
    {.key = "PRINT_ALL", .menu = kFile, .caption = "Print All", .run = MenuOnly},
    {.key = "PRINT_ALL_PDF", .menu = kFile, .caption = "Print All to PDF File(s)", .run = MenuOnly},
    {.key = "PRINTER_SETUP", .menu = kFile, .caption = "Printer Setup", .run = MenuOnly},
    // The four recent drawings, behind a separator of their own.
    {.key = "RECENT_FILES", .menu = kFile, .run = MenuOnly},
    {.menu = kFile},
    {.key = "EXIT", .menu = kFile, .caption = "Exit", .run = MenuOnly},

    {.key = "UNDO", .menu = kEdit, .caption = "Undo", .bar = Main, .barPlace = 4, .buttonText = "Undo",
     .shortcut = CommandShortcut::Undo},
    {.key = "REDO", .menu = kEdit, .caption = "Redo", .bar = Main, .barPlace = 5, .buttonText = "Redo",
     .shortcut = CommandShortcut::Redo},
    {.key = "CLIPCOPY", .menu = kEdit, .caption = "Copy", .run = Interactive},
    {.key = "CLIPCUT", .menu = kEdit, .caption = "Cut", .run = Interactive},
    {.key = "CLIPPASTE", .menu = kEdit, .caption = "Paste", .run = Interactive},

    {.key = "MAIN_TOOLBAR", .menu = kView, .caption = "Main Toolbar", .bar = Main, .run = Toggle},
    {.key = "LEFT_TOOLBAR", .menu = kView, .caption = "Left Toolbar", .bar = Left, .run = Toggle},
    {.key = "RIGHT_TOOLBAR", .menu = kView, .caption = "Right Toolbar", .bar = Right, .run = Toggle},
    {.key = "REDRAW", .menu = kView, .caption = "Redraw", .bar = Main, .barPlace = 6, .buttonText = "Redraw"},
    {.key = "REGEN", .menu = kView, .caption = "Regen"},
    {.key = "ZOOM_WINDOW", .menu = kZoom, .caption = "Window", .bar = Main, .barPlace = 8, .buttonText = "Zoom Window",
     .run = Interactive},
    {.key = "ZOOM_EXTENDS", .menu = kZoom, .caption = "Extents", .bar = Main, .barPlace = 9, .buttonText = "Zoom Extends"},
    {.key = "ZOOM_PREVIOUS", .menu = kZoom, .caption = "Previous", .bar = Main, .barPlace = 10,
     .buttonText = "Zoom Previous"},
    {.key = "PAN", .menu = kZoom, .caption = "Pan", .bar = Main, .barPlace = 11, .buttonText = "Pan", .run = Interactive},
    {.key = "ZOOM_IN", .menu = kZoom, .caption = "Zoom In", .bar = Main, .barPlace = 12, .buttonText = "Zoom In",
     .icon = "ZOOMIN", .zoomFactor = 1.2},
    {.key = "ZOOM_OUT", .menu = kZoom, .caption = "Zoom Out", .bar = Main, .barPlace = 13, .buttonText = "Zoom Out",
     .icon = "ZOOMOUT", .zoomFactor = 0.8333333333333334},

    {.key = "LINE", .menu = kDraw, .caption = "Line", .bar = Left, .barPlace = 1, .buttonText = "Draw a Line",
     .run = Interactive},
    {.key = "ARC", .menu = kDraw, .caption = "Arc", .bar = Left, .barPlace = 3, .buttonText = "Draw an Arc",
     .run = Interactive},
    {.key = "CIRCLE", .menu = kDraw, .caption = "Circle", .bar = Left, .barPlace = 4, .buttonText = "Draw a Circle",
     .run = Interactive},
    {.key = "RECTANGLE", .menu = kDraw, .caption = "Rectangle", .run = Interactive},
    {.key = "POLYLINE", .menu = kDraw, .caption = "Polyline", .bar = Left, .barPlace = 2, .buttonText = "Draw a PolyLine",
     .run = Interactive},
    {.key = "INSERT TEXT", .menu = kDraw, .caption = "Text", .run = NextClick, .prompt = "Pick the text's place:"},
    {.menu = kDraw},
    {.key = "BACKWATER", .menu = kDraw, .caption = "Backwater", .run = MenuOnly},
    {.key = "LEADER", .menu = kDraw, .caption = "Leader Line", .run = Interactive},
    {.key = "HORIZONTAL DIMENTION", .menu = kDraw, .caption = "Horizontal Dimention", .run = Interactive},
    {.key = "VERTICAL DIMENTION", .menu = kDraw, .caption = "Vertical Dimention", .run = Interactive},

    {.key = "LAYERS", .menu = kFormat, .caption = "Layers", .bar = Main, .barPlace = 7, .buttonText = "Layers"},
    {.key = "SELECT_STYLE", .menu = kFormat, .caption = "Text Style"},
    {.key = "ACTIVE_PROPERTIES", .menu = kFormat, .caption = "Active Properties", .run = MenuOnly},
    {.key = "PROPERTIES", .menu = kFormat, .caption = "Properties", .run = MenuOnly},

    {.key = "ERASE", .menu = kModify, .caption = "Erase", .bar = Left, .barPlace = 6, .buttonText = "Erase",
     .run = Interactive},
    {.key = "COPY", .menu = kModify, .caption = "Copy", .bar = Left, .barPlace = 7, .buttonText = "Copy",
     .run = Interactive},
    {.key = "MOVE", .menu = kModify, .caption = "Move", .bar = Left, .barPlace = 8, .buttonText = "Move",
     .run = Interactive},
    {.key = "ROTATE", .menu = kModify, .caption = "Rotation", .bar = Left, .barPlace = 9, .buttonText = "Rotate",
     .run = Interactive},
    {.key = "SCALE", .menu = kModify, .caption = "Scale", .bar = Left, .barPlace = 10, .buttonText = "Scale",
     .run = Interactive},
    {.key = "MODIFY_TEXT", .menu = kModify, .caption = "Text", .run = Interactive},
    {.key = "EXPLODE", .menu = kModify, .caption = "Explode", .bar = Left, .barPlace = 11, .buttonText = "Explode",
     .run = Interactive},
    {.key = "TRIM", .menu = kModify, .caption = "Trim", .run = Interactive},
    {.key = "EXTEND", .menu = kModify, .caption = "Extend", .run = Interactive},
    {.key = "BREAK", .menu = kModify, .caption = "Break", .run = Interactive},
    {.key = "HATCH", .menu = kModify, .caption = "Hatch", .run = NextClick, .prompt = "Pick a figure to hatch:"},

    // Buttons without a menu entry.
    {.key = "TEXT", .bar = Left, .barPlace = 5, .buttonText = "Draw a Text", .run = Interactive},
    {.key = "DIST", .bar = Main, .barPlace = 14, .buttonText = "Distance", .run = Interactive},
    {.key = "SNAP_ENDPOINT", .bar = Right, .barPlace = 1, .buttonText = "Snap to Endpoint", .snapMask = SnapEndpoint},
    {.key = "SNAP_MIDPOINT", .bar = Right, .barPlace = 2, .buttonText = "Snap to MidPoint", .snapMask = SnapMidpoint},
    {.key = "SNAP_CENTER", .bar = Right, .barPlace = 3, .buttonText = "Snap to Center", .snapMask = SnapCentre},
    {.key = "SNAP_PERPENDICULAR", .bar = Right, .barPlace = 4, .buttonText = "Snap to Perpendicular",
     .snapMask = SnapPerpendicular},
    {.key = "SNAP_INSERT", .bar = Right, .barPlace = 5, .buttonText = "Snap to InsertPoint", .snapMask = SnapInsertion},
    {.key = "SNAP_NEAREST", .bar = Right, .barPlace = 6, .buttonText = "Snap to Nearest", .snapMask = SnapNearest},
    {.key = "SNAP_INTERSECTION", .bar = Right, .barPlace = 7, .buttonText = "Snap to Intersection",
     .snapMask = SnapIntersection},
    {.key = "SNAP_CLEAR", .bar = Right, .barPlace = 8, .buttonText = "Snap clear", .snapMask = 0},

    // Keys only the command box reaches.
    {.key = "MIRROR", .run = Interactive},
    {.key = "ZOOM_ALL"},
    {.key = "EDIT_ATTRIBUTES", .run = Interactive},
    {.key = "INSERTBLOCKDIALOG", .run = Interactive},
    {.key = "WBLOCK", .run = Interactive},
    {.key = "WBLOCK_WBLOK1", .run = Interactive},
};

} // namespace

// The array has static storage, so the span stays valid for the whole run of the program and never
// needs copying.
std::span<const EditorCommand> editorCommands()
{
    return kCommands;
}

// The linear scan is enough for a table of this size and keeps the array the only place a command
// is defined.
const EditorCommand *editorCommand(QStringView key)
{
    // The null-key test skips separator rows, so a separator is never returned. The comparison is
    // exact and case-sensitive: "line" finds nothing, while "LINE" finds its row.
    for (const EditorCommand &c : kCommands)
        if (c.key && key == QLatin1StringView(c.key))
            return &c;
    // Reached for any key with no row, including an empty one, since no row has an empty key.
    return nullptr;
}

// Callers that run commands go through this, so a menu-only or toggle row is never started from a
// button or the command box.
const EditorCommand *dispatchedCommand(QStringView key)
{
    const EditorCommand *c = editorCommand(key);
    // "EXIT" has a row but runs MenuOnly, and "MAIN_TOOLBAR" is a Toggle, so both give nullptr
    // here. "LINE" is Interactive and comes back; an unknown key is already nullptr from the
    // lookup.
    return c && c->dispatched() ? c : nullptr;
}

} // namespace tambril::drawing
