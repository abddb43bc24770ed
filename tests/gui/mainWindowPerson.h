// A person at the main window: toolbar buttons clicked with the mouse, menu commands chosen with
// the keyboard (Alt and the menu's letter, then the item's letter, or the arrows and Enter), the
// Open dialog answered with the mouse, reaches picked on the connection graph.
#pragma once

#include "gui/main/FrmMain.h"

#include <QString>
#include <functional>

class QDialog;

namespace tambril::gui {
class DataGrid;
class DrawingCanvas;
}

namespace tambril::test {

// A mouse click on the toolbar's button of the command.
void clickToolbar(gui::FrmMain &window, Command button);
// The menu command chosen by the keyboard: Alt with the access key of its menu ("F" for &File),
// then the item's access key when it has one, else the arrows down to it and Enter.
void chooseByKeyboard(gui::FrmMain &window, Command command);

// A menu item chosen by the keyboard along its path of captions from the menu bar ("&Edit",
// "Select River/Reach", "Select River/Reach From List"): Alt with the first menu's access key,
// then the arrows down to each item, Right into a submenu, Enter on the last.
void chooseMenuPath(QWidget &window, const QStringList &path);

// What the Open dialog does in a person's hands: the model option clicked (0 HEC-RAS, 1 HEC-2,
// 2 project database), the folder's files read, the file clicked in the list, OK clicked; or,
// with an empty file, Cancel clicked.
void answerOpenDialog(QDialog &dialog, const QString &file, int modelOption);

// A value typed into a cell of the grid as a person does: the cell clicked, then clicked twice to
// edit it, the text typed over what was there, Enter.
void typeIntoCell(gui::DataGrid &grid, int row, const QString &column, const QString &text);

// Clicks the middle of the reach's line on the connection graph's canvas.
void clickReach(gui::DrawingCanvas &canvas, const QString &label);

} // namespace tambril::test
