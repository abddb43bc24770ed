// The drawing editor, "DXF/DWG Editor Program": a canvas between toolbars, menus, a message label
// and a command box, its menus and toolbars built from the editor's command table
// (drawing/editorCommandTable.h). Every command key goes through CallMenu;
// the commands take their points from the canvas (picked, snapped, or typed in the command box as
// "x,y", "@dx,dy", "@d<a" or a distance along the rubber line), and every change they make is one
// step of the drawing's undo history.
#pragma once

#include "base/ui.h"
#include "drawing/dwgFile.h"
#include "drawing/editHistory.h"
#include "drawing/editorCommandTable.h"
#include "gui/canvas/drawingCanvas.h"
#include "gui/printing/FrmPrintDialog.h"
#include "gui/shell/windowUi.h"
#include "printing/panelPrinting.h"
#include "shell/appState.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QIODevice;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;

namespace tambril {
class SettingsStore;
}

namespace tambril::gui {

// The active drawing properties of new figures, as the editor's dialogs show them.
struct ActiveDrawingProperties {
    int penColor = 2;
    int penWidth = 0;
    int fillMode = 0;
    int fillColor = 0;
    int fillBackColor = 0;
    int textHeight = 40;
    int textHorJustify = 0; // 0 Center, 1 Left, 2 Right
    int textVerJustify = 0; // 0 Baseline, 1 Bottom, 2 Top
    double dimArrowSize = 100;
    int dimTextHeight = 40;
    int dimTextHorJustify = 0;
    int dimTextVerJustify = 0;
    int dimTextColor = 0;
};

class FrmVectorDraw : public QMainWindow {
    Q_OBJECT
public:
    // The editor over the program's settings (recent files, the last sheet file written); without
    // a store it keeps no recent files. The window shows no drawing until one is opened; when the
    // state names a last sheet file that exists, that one is opened.
    explicit FrmVectorDraw(AppState *state = nullptr, SettingsStore *store = nullptr, QWidget *parent = nullptr);
    ~FrmVectorDraw() override;

    // The editor shown on a drawing (empty path: none), not blocking the caller; deleted when closed.
    static FrmVectorDraw *showEditor(const QString &path, AppState *state = nullptr, SettingsStore *store = nullptr,
                                     QWidget *parent = nullptr);

    // Messages and questions go through ui (the window's own message boxes unless told otherwise).
    void setUi(Ui *ui);
    Ui &ui();
    // The window's own boxes and dialogs; a prompter set on them answers in their place.
    WindowUi &windowUi() { return windowUi_; }
    // The open and save dialogs (the window's own unless told otherwise): caption, filter in Qt's
    // form, saving; "" when cancelled.
    using FileChooser = std::function<QString(const QString &caption, const QString &filter, bool saving)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // A line of text asked of the person; nothing when cancelled.
    using TextAsker = std::function<std::optional<QString>(const QString &title, const QString &label, const QString &initial)>;
    void setTextAsker(TextAsker asker) { askText_ = std::move(asker); }

    // Where the editor prints: the program's print globals, settings, PDF printer and printers
    // as a print context over this editor's drawing and boxes; nothing when the program cannot
    // print now. Without it Print, Print All and Printer Setup do nothing.
    using PrintContextSource = std::function<std::optional<PrintContext>(FrmVectorDraw &)>;
    void setPrinting(PrintContextSource source) { printing_ = std::move(source); }

    // The next saves write into this device instead of the file (null: the file again); a device
    // that fails stands for a full disk.
    void setSaveDevice(QIODevice *device) { saveDevice_ = device; }

    // The converter DWG drawings are opened through (the installed one unless told otherwise).
    void setDwgConverter(const drawing::DwgConverter &converter) { dwgConverter_ = converter; }

    // The dispatcher of every command key (the keys of drawing::editorCommands()).
    void CallMenu(const QString &cCommand);
    // Whether the window acts on the command of that key (from its menu entry, button or the
    // command box).
    bool handles(const QString &key) const;
    // Opens a DXF or DWG file; false (with a message) when it cannot be read, the drawing shown so
    // far staying open as it was. A DWG is converted off the window's thread, the window answering
    // meanwhile, with a progress dialog whose Cancel stops it; a cancelled open says nothing and
    // returns false. It does not ask about the changes of the drawing shown.
    bool openExistFile(const QString &path);
    // The open under way, if any.
    drawing::DrawingOpenJob *openingJob() const { return opening_; }
    // Asks about the unsaved changes of the drawing shown ("Do you want to save the drawing?"):
    // false when the person cancelled or the drawing could not be saved (it stays as it is).
    bool closeFile();
    // Saves the drawing to its file, or under a name by its type; false with a message on failure.
    bool saveDrawing();
    bool saveDrawingAs(const QString &path);

    DrawingCanvas &canvas() { return *canvas_; }
    drawing::Document *document() { return canvas_->document(); }
    // The open drawing's history.
    drawing::DrawingHistory &history() { return canvas_->document()->history(); }
    QString currentDrawing() const { return currentDrawing_; }
    QString currentCommand() const { return currentCommand_; }
    // Whether an interactive command is running (waiting for the person).
    bool commandRunning() const { return running_; }
    int drawingScale() const { return drawingScale_; }
    // The panels of the open drawing's panel window file (Print All), in file order.
    const std::vector<printing::PanelWindow> &panelWindows() const { return panelWindows_; }
    // The part of the drawing the canvas shows, in drawing units.
    drawing::Box currentView() const;
    ActiveDrawingProperties &active() { return active_; }
    // Hands the active properties to the drawing (after the dialog changed them).
    void applyActiveProperties();
    QLabel &messageLabel() { return *message_; }
    QLineEdit &commandBox() { return *commandBox_; }
    QToolBar &toolbar(int which); // 1 main, 2 left, 3 right
    QAction *menuAction(const QString &caption) const;
    // The installed font names and the default font (0 when "Univers Condensed" is absent).
    const QStringList &fonts() const { return aFonts_; }
    // The figures picked by clicks ("Grip_SET").
    std::vector<quint32> selection() const;
    void clearSelection();
    // A change to the drawing as one undoable step; the picture follows.
    drawing::DrawingEdit *beginEdit(const QString &text);
    void commitEdit(drawing::DrawingEdit *edit);

    // The two points the backwater block dialog asks for, picked; false when cancelled.
    bool pickBackwater(QPointF &first, QPointF &second);
    // The two corners of a window to print, picked as a box; false when cancelled.
    bool pickPrintWindow(QPointF &first, QPointF &second);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildToolbars();
    void installHandlers();
    void buildMenus();
    QToolBar *toolbarOf(drawing::CommandBar bar) const;
    void rememberCommand(const drawing::EditorCommand &command);
    void redrawCommand(bool regenerate);
    void watchHistory();
    void listFileName();
    void openCommand();
    void openRecent(QAction *entry);
    void readPanelWindows();
    void printCommand();
    void printAllCommand(bool toPdfFile);
    void printerSetup();
    std::optional<PrintContext> printContext();
    void saveAsCommand();
    void fontFind();
    void afterOpen();
    drawing::DrawingReadResult readWithProgress(const QString &path);
    void updateCaption();
    void onCommandEntered();
    void onCanvasClick(QPointF point);
    void onPrompt(const QString &text);

    // ---- points and figures from the person
    std::optional<QPointF> pick(const QString &prompt, std::optional<QPointF> base = std::nullopt);
    std::optional<double> pickDistance(const QString &prompt, QPointF base);
    std::optional<QPointF> pickCorner(const QString &prompt, QPointF first);
    // Two points outside any command (for a dialog that waits): the second from the first along a
    // rubber line, or as the other corner of a box.
    bool pickTwoPoints(const QString &firstPrompt, const QString &secondPrompt, bool box, QPointF &first, QPointF &second);
    // The figures to work on: those picked beforehand, else picked now (points or a box; Enter ends).
    std::vector<quint32> selectFigures(const QString &prompt = QStringLiteral("Select objects:"));
    bool enterEnded();
    // A text for the message label that stays there once the running command has ended.
    void sayAfterCommand(const QString &text);

    // ---- commands (editorCommands.cpp)
    void runCommand(const QString &key);
    void drawLine();
    void drawPolyline();
    void drawArc();
    void drawCircle();
    void drawRectangle();
    void drawText();
    void eraseCommand();
    void transformCommand(const QString &key);
    void explodeCommand();
    void cutCommand(const QString &key);
    void breakCommand();
    void dimensionCommand(double angle, const QString &command);
    void panCommand();
    void clipboardCopy(bool cut);
    void clipboardPaste();
    void distanceCommand();
    void writeBlock(const QString &name);
    void insertBlockDialog();
    void editAttributes();
    void layersDialog();
    void modifyText();
    void gripDrag(quint32 figure, int grip, QPointF from);
    void drawLeader();
    void backwaterCommand();
    bool blockTest(const QString &name);
    void undo();
    void redo();

    AppState *state_ = nullptr;
    SettingsStore *store_ = nullptr;
    WindowUi windowUi_;
    Ui *ui_ = nullptr;
    FileChooser chooseFile_;
    TextAsker askText_;
    QIODevice *saveDevice_ = nullptr;
    PrintContextSource printing_;
    std::vector<printing::PanelWindow> panelWindows_;
    QAction *printAll_ = nullptr, *printAllPdf_ = nullptr;
    DrawingCanvas *canvas_ = nullptr;
    QMetaObject::Connection historyWatch_;
    // What each command key does in this window (the table says how it is reached and run).
    QHash<QString, std::function<void()>> handlers_;
    QToolBar *toolbar1_ = nullptr, *toolbar2_ = nullptr, *toolbar3_ = nullptr;
    QLabel *message_ = nullptr;
    QLineEdit *commandBox_ = nullptr;
    std::vector<QAction *> recentActions_;
    QAction *recentSeparator_ = nullptr;
    QString currentDrawing_;
    QString currentCommand_;
    QString lastCommand_;
    QString pendingCommand_;
    bool running_ = false;
    bool enterPressed_ = false;
    bool gripDragging_ = false;
    int drawingScale_ = 0;
    ActiveDrawingProperties active_;
    QStringList aFonts_;
    int defaultFontIndex_ = 0;
    quint32 curSelFigure_ = 0;
    std::optional<QPointF> lastPoint_, rubberBase_;
    std::optional<QPointF> cursor_; // where the mouse was last over the canvas
    drawing::DwgConverter dwgConverter_ = drawing::DwgConverter::located();
    QPointer<drawing::DrawingOpenJob> opening_;
    bool closeWhenOpened_ = false;
};

} // namespace tambril::gui
