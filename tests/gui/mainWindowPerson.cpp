/*
 * Drives the main window the way a person would, with mouse clicks and key presses sent through
 * QTest rather than by triggering actions directly. A menu command is reached by pressing Alt with
 * the menu's access key. The item is then chosen with its own access key when that key is unique
 * in the menu, or with the Down arrow until the item is active; submenus are entered with Right.
 * Other helpers click toolbar buttons, fill the file-open dialog, edit grid cells and pick reaches
 * on the drawing canvas. Each helper stops on a gtest assertion when the widget it needs is
 * missing, hidden or disabled.
 */
#include "mainWindowPerson.h"

#include "drawing/document.h"
#include "drawing/figure.h"
#include "network/connectionGraph.h"
#include "gui/canvas/drawingCanvas.h"
#include "gui/main/dataGrid.h"
#include "gui/main/frmOpen.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QLineF>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace tambril::test {

namespace {

// The access key of a caption ("Save &Database" has D), or none.
QChar accessKey(const QString &caption)
{
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    // For "Save &Database" the ampersand is at 5, giving 'D'; a caption with no ampersand, or one
    // ending in it, gives a null QChar.
    return amp >= 0 && amp + 1 < caption.size() ? caption.at(amp + 1).toUpper() : QChar();
}

// The keyboard's way into a menu: Alt with the menu's access key, once no other menu is open.
void openMenuByKeyboard(QWidget &window, QMenu *menu, QChar key)
{
    // Closes every open popup first, so that Alt goes to the menu bar and not to a menu left open.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QApplication::processEvents();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000)) << "the window cannot take the keyboard";
    QTest::keyClick(&window, key.toLatin1(), Qt::AltModifier);
    // The first wait is half a second, so a retry still leaves the full two-second wait below.
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 500)) {
        // A menu bar left in its keyboard mode by the command before takes the keys as leaving
        // it; a person presses Alt once more.
        QTest::keyClick(&window, Qt::Key_Alt);
        QTest::keyClick(&window, key.toLatin1(), Qt::AltModifier);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000))
        << menu->title().toStdString() << " did not open; active window "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none")
        << ", focus " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
}

} // namespace

void clickToolbar(gui::FrmMain &window, Command button)
{
    QAction *a = window.action(button);
    ASSERT_NE(a, nullptr);
    // The toolbar lays its buttons out again once the window's state has shown or hidden some.
    QApplication::processEvents();
    // widgetForAction gives null when the action has no widget on the toolbar, which the next
    // assertion reports.
    QWidget *w = window.toolBar()->widgetForAction(a);
    ASSERT_NE(w, nullptr) << commandText(button).toStdString();
    ASSERT_TRUE(w->isVisible() && w->isEnabled())
        << commandText(button).toStdString() << " cannot be clicked: visible " << w->isVisible() << ", enabled "
        << w->isEnabled() << ", action visible " << a->isVisible() << ", toolbar width " << window.toolBar()->width();
    QTest::mouseClick(w, Qt::LeftButton);
}

void chooseByKeyboard(gui::FrmMain &window, Command command)
{
    QAction *target = window.action(command);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->isEnabled() && target->isVisible()) << commandText(command).toStdString() << " cannot be chosen";
    QMenu *menu = nullptr;
    // If the target were found in several top menus, the last one would be used.
    for (QAction *top : window.menuBar()->actions())
        if (top->menu() && top->menu()->actions().contains(target))
            menu = top->menu();
    ASSERT_NE(menu, nullptr) << commandText(command).toStdString() << " is in no menu";
    openMenuByKeyboard(window, menu, accessKey(menu->title()));
    // A failed ASSERT inside openMenuByKeyboard returns only from that helper, so the fatal
    // failure is checked here to stop before keys are sent to a menu that never opened.
    if (::testing::Test::HasFatalFailure())
        return;
    const QChar key = accessKey(target->text());
    // Counts the visible items that share the target's key; the key is pressed only when exactly
    // one item has it, and with none or several the arrows are used instead.
    int sameKey = 0;
    for (QAction *a : menu->actions())
        sameKey += a->isVisible() && !a->isSeparator() && !key.isNull() && accessKey(a->text()) == key ? 1 : 0;
    if (sameKey == 1) {
        QTest::keyClick(menu, key.toLatin1());
        return;
    }
    // Gives up after 40 Down presses and leaves the assertion below to report it.
    for (int i = 0; i < 40 && menu->activeAction() != target; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), target) << commandText(command).toStdString() << " not reached with the arrows";
    QTest::keyClick(menu, Qt::Key_Return);
}

void chooseMenuPath(QWidget &window, const QStringList &path)
{
    // Texts are compared exactly, ampersands included, e.g. {"&File", "&Export", "Drawing"}: the
    // top menu first, then at least one item.
    ASSERT_GE(path.size(), 2);
    QMenuBar *bar = window.findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    QMenu *menu = nullptr;
    for (QAction *top : bar->actions())
        if (top->text() == path.front())
            menu = top->menu();
    ASSERT_NE(menu, nullptr) << path.front().toStdString();
    openMenuByKeyboard(window, menu, accessKey(path.front()));
    if (::testing::Test::HasFatalFailure())
        return;
    for (qsizetype i = 1; i < path.size(); ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000)) << menu->title().toStdString();
        QAction *target = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == path[i])
                target = a;
        ASSERT_NE(target, nullptr) << path[i].toStdString();
        for (int k = 0; k < 40 && menu->activeAction() != target; ++k)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), target) << path[i].toStdString() << " not reached with the arrows";
        if (i + 1 < path.size()) {
            // Right opens the active item's submenu, and the next round waits for it to become
            // visible.
            QTest::keyClick(menu, Qt::Key_Right);
            menu = target->menu();
            ASSERT_NE(menu, nullptr) << path[i].toStdString() << " has no submenu";
        } else {
            QTest::keyClick(menu, Qt::Key_Return);
        }
    }
}

void answerOpenDialog(QDialog &dialog, const QString &file, int modelOption)
{
    auto &open = dynamic_cast<gui::frmOpen &>(dialog);
    // An empty file name means the dialog is to be cancelled.
    if (file.isEmpty()) {
        QTest::mouseClick(open.cancelButton(), Qt::LeftButton);
        return;
    }
    // On its round indicator: the rest of the button's width is not its to click.
    QRadioButton *option = open.modelOption(modelOption);
    // For a button 20 pixels high, the click lands at (10, 10): the centre of a square as wide as
    // the button is high, at its left edge.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(option->height() / 2, option->height() / 2));
    ASSERT_EQ(open.modelKind(), modelOption) << "the model option was not taken";
    open.chooseDirectory(QFileInfo(file).absolutePath());
    QListView *list = open.fileList();
    auto *files = qobject_cast<QFileSystemModel *>(list->model());
    ASSERT_NE(files, nullptr);
    // The list is filled by the file system model's own thread.
    QModelIndex at;
    // Polls for up to five seconds, because the row must also be laid out and not hidden before
    // its rectangle's centre can be clicked.
    const bool listed = QTest::qWaitFor(
        [&] {
            at = files->index(file);
            return at.isValid() && list->visualRect(at).isValid() && !list->isRowHidden(at.row());
        },
        5000);
    ASSERT_TRUE(listed) << file.toStdString() << " is not in the dialog's list";
    // Scrolling first keeps the row's centre inside the viewport when it is clicked.
    list->scrollTo(at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(at).center());
    QTest::mouseClick(open.okButton(), Qt::LeftButton);
}

void typeIntoCell(gui::DataGrid &grid, int row, const QString &column, const QString &text)
{
    // Columns are looked up by name through the row-set model; a negative index means there is no
    // such column.
    const int c = grid.rowSetModel()->columnOf(column);
    ASSERT_GE(c, 0) << column.toStdString();
    const QModelIndex at = grid.model()->index(row, c);
    grid.scrollTo(at);
    const QPoint centre = grid.visualRect(at).center();
    // The single click selects the cell before the double click asks for its editor.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre);
    QWidget *editor = grid.currentEditor();
    ASSERT_NE(editor, nullptr) << column.toStdString() << " opened no editor";
    // Only line editors are typed into; any other editor is just confirmed with Return.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // Selecting everything first makes the typed text replace the old value instead of adding
        // to it.
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits and closes the editor from the event loop.
    QApplication::processEvents();
}

void clickReach(gui::DrawingCanvas &canvas, const QString &label)
{
    // A person clicks near the line, not on it: a few pixels beside the middle of its longest
    // segment (a vertex there would be a grip of a picked reach).
    for (quint32 id : reachFigures(*canvas.document())) {
        const drawing::Entity &e = *canvas.document()->entity(id);
        if (e.label != label)
            continue;
        const std::vector<QPointF> path = reachFigurePath(e);
        QLineF longest;
        // Each point is paired with the one before it; a path with fewer than two points leaves
        // longest as a null line.
        for (size_t i = 1; i < path.size(); ++i) {
            // Segments are measured in widget pixels, so the segment chosen is the longest on
            // screen at the canvas's current view.
            const QLineF segment(canvas.toWidget(path[i - 1]), canvas.toWidget(path[i]));
            if (segment.length() > longest.length())
                longest = segment;
        }
        const QLineF across = longest.normalVector().unitVector();
        // A segment from (0,0) to (100,0) has a unit normal pointing along (0,-1), so the click
        // lands at (50,-3), three pixels off its middle.
        const QPointF beside = longest.center() + (across.p2() - across.p1()) * 3;
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, beside.toPoint());
        return;
    }
    // Reached only when no reach figure carries this label.
    ADD_FAILURE() << "no reach drawn for " << label.toStdString();
}

} // namespace tambril::test
