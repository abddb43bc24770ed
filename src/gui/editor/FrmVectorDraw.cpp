/*
 * Runs the drawing editor's main window: a canvas, a prompt label and a command box, with toolbars
 * and menus built from the shared command table and a key-to-handler map. Buttons, menu items and
 * typed commands mostly go through CallMenu and runCommand. These apply snap and zoom values
 * directly, leave next-click commands for the canvas, and run interactive handlers with running_
 * set, so a newer command cancels the one waiting. The canvas owns the open drawing, and the
 * picked figures live in the document's Grip_SET set.
 */
#include "gui/editor/FrmVectorDraw.h"

#include "drawing/drawingWriter.h"
#include "drawing/editorCommandTable.h"
#include "drawing/dwgFile.h"
#include "drawing/figure.h"
#include "drawing/plotOutput.h"
#include "drawing/typedPoint.h"
#include "gui/editor/FrmActiveProperty.h"
#include "gui/editor/FrmHatch.h"
#include "gui/editor/FrmSelectList.h"
#include "gui/editor/FrmTextInput.h"
#include "gui/editor/SelectStyle.h"
#include "gui/editor/editorIcons.h"
#include "gui/shell/helpDesk.h"
#include "platform/settingsStore.h"
#include "platform/settings.h"
#include "shell/sheetFont.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QSaveFile>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace tambril::gui {

using namespace drawing;

namespace {

// The name of the selection set that holds figures picked outside any command; selection(),
// clearSelection(), openExistFile and onCanvasClick all use it.
const QString kGripSet = QStringLiteral("Grip_SET");
const QString kCaption = QStringLiteral("DXF/DWG Editor Program");
const QString kNoCommand = QStringLiteral("No Command");

// The keys of Undo and Redo: Ctrl+Z; Ctrl+Y, and the desktop's own redo key when it has another.
QList<QKeySequence> undoKeys()
{
    return {QKeySequence(Qt::CTRL | Qt::Key_Z)};
}
QList<QKeySequence> redoKeys()
{
    // The desktop's own redo bindings are added after Ctrl+Y without duplicates. Where Redo is
    // Ctrl+Shift+Z, the list is Ctrl+Y then Ctrl+Shift+Z.
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_Y)};
    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!keys.contains(k))
            keys << k;
    return keys;
}
bool isUndoOrRedoKey(const QKeyEvent &event)
{
    // Key and modifiers are compared together, so Ctrl+Shift+Z matches only if it is in a list
    // itself.
    const QKeySequence pressed(event.keyCombination());
    return undoKeys().contains(pressed) || redoKeys().contains(pressed);
}

// The canvas's justification codes of the dialogs' list positions.
int horizontalCode(int listIndex)
{
    // List position 1 is left, 2 is right, and anything else, 0 included, is centre.
    return listIndex == 1 ? JustifyLeft : listIndex == 2 ? JustifyRight : JustifyCentre;
}
int verticalCode(int listIndex)
{
    // List position 1 is bottom, 2 is top, and anything else is the baseline.
    return listIndex == 1 ? JustifyBottom : listIndex == 2 ? JustifyTop : JustifyBaseline;
}

} // namespace

FrmVectorDraw::FrmVectorDraw(AppState *state, SettingsStore *store, QWidget *parent)
    : QMainWindow(parent)
    , state_(state)
    , store_(store)
    , windowUi_(this)
    , ui_(&windowUi_)
{
    setObjectName(QStringLiteral("FrmVectorDraw"));
    setWindowTitle(kCaption);
    // File and text prompts are kept as callables, so the commands ask through them rather than
    // calling windowUi_ directly.
    chooseFile_ = [this](const QString &caption, const QString &filter, bool saving) {
        return saving ? windowUi_.saveFileName(caption, filter) : windowUi_.openFileName(caption, filter);
    };
    askText_ = [this](const QString &title, const QString &label, const QString &initial) {
        return windowUi_.inputText(title, label, initial);
    };

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    canvas_ = new DrawingCanvas(central);
    // eventFilter watches the canvas for cursor moves and keys typed over the drawing.
    canvas_->installEventFilter(this);
    column->addWidget(canvas_, 1);
    auto *strip = new QHBoxLayout;
    message_ = new QLabel(kNoCommand, central);
    message_->setObjectName(QStringLiteral("message"));
    message_->setMinimumWidth(220);
    commandBox_ = new QLineEdit(central);
    commandBox_->setObjectName(QStringLiteral("commandBox"));
    commandBox_->setFont(QFont(QStringLiteral("Tahoma"), 9));
    commandBox_->installEventFilter(this);
    strip->addWidget(message_);
    strip->addWidget(commandBox_, 1);
    column->addLayout(strip);
    setCentralWidget(central);

    // Toolbars come before the menus, because each toggle menu item connects to toolbarOf(c.bar),
    // which is null until its bar exists.
    buildToolbars();
    installHandlers();
    buildMenus();

    // Ties redraws and the caption to the current document's history; openExistFile calls this
    // again after setting a new document.
    watchHistory();
    connect(canvas_, &DrawingCanvas::promptChanged, this, &FrmVectorDraw::onPrompt);
    connect(canvas_, &DrawingCanvas::clicked, this, &FrmVectorDraw::onCanvasClick);
    connect(canvas_, &DrawingCanvas::commandStarted, this, [this] {
        commandBox_->clear();
        commandBox_->setFocus();
    });
    connect(canvas_, &DrawingCanvas::commandFinished, commandBox_, &QLineEdit::clear);
    connect(canvas_, &DrawingCanvas::keyPressed, this, [this](int key) {
        // Escape with no command running clears the picked figures and any remembered next-click
        // command.
        if (key == Qt::Key_Escape && !running_) {
            clearSelection();
            currentCommand_.clear();
            message_->setText(QStringLiteral("No Command:"));
        }
    });
    connect(commandBox_, &QLineEdit::returnPressed, this, &FrmVectorDraw::onCommandEntered);
    // The keyboard starts at the command box: a command can be typed at once.
    commandBox_->setFocus();

    aFonts_ = QFontDatabase::families();
    // If the face is not installed, indexOf gives -1 and the index falls back to 0.
    defaultFontIndex_ = std::max<qsizetype>(0, aFonts_.indexOf(QStringLiteral("Univers Condensed")));
    // The font check speaks once the window is up (and its messages go where they are told).
    QTimer::singleShot(0, this, &FrmVectorDraw::fontFind);
    canvas_->setSnapMask(0);
    // Needs recentSeparator_ and the recent entries, which only exist after buildMenus.
    listFileName();
    // Reopens the last drawing only if its file still exists.
    if (state_ && !state_->sheets.lastDxfFile.isEmpty() && QFileInfo::exists(state_->sheets.lastDxfFile))
        openExistFile(state_->sheets.lastDxfFile);
    applyActiveProperties();

    // At the screen's top left corner with 85 % of its width and height; the corner is the
    // frame's, so the title bar is on the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // 85 % of the available area: 1920 × 1040 gives 1632 × 884.
        resize(area.width() * 85 / 100, area.height() * 85 / 100);
        move(area.topLeft());
    }
}

FrmVectorDraw::~FrmVectorDraw()
{
    // The canvas and its drawing go with the widgets below this window, after this window's own
    // members: their history's last signals must not reach it.
    disconnect(historyWatch_);
    canvas_->cancelInput();
}

FrmVectorDraw *FrmVectorDraw::showEditor(const QString &path, AppState *state, SettingsStore *store, QWidget *parent)
{
    auto *editor = new FrmVectorDraw(state, store, parent);
    // The window deletes itself when closed, and show() makes it a separate window even with a
    // parent. The caller keeps the pointer only while the window is open.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowFlag(Qt::Window);
    editor->show();
    if (!path.isEmpty())
        editor->openExistFile(path);
    return editor;
}

void FrmVectorDraw::setUi(Ui *ui)
{
    // Passing null goes back to the window's own Ui.
    ui_ = ui ? ui : &windowUi_;
}

Ui &FrmVectorDraw::ui()
{
    return *ui_;
}

// ---- toolbars and menus

void FrmVectorDraw::buildToolbars()
{
    // Each bar takes the table's commands for that bar that have button text, ordered by barPlace.
    // Every button runs its key through CallMenu.
    const auto make = [this](const QString &name, Qt::ToolBarArea area, CommandBar which) {
        auto *bar = new QToolBar(name, this);
        bar->setObjectName(name);
        bar->setIconSize(QSize(24, 24));
        bar->setMovable(false);
        std::vector<const EditorCommand *> buttons;
        for (const EditorCommand &c : editorCommands())
            if (c.bar == which && c.buttonText)
                buttons.push_back(&c);
        std::sort(buttons.begin(), buttons.end(),
                  [](const EditorCommand *a, const EditorCommand *b) { return a->barPlace < b->barPlace; });
        for (const EditorCommand *c : buttons) {
            const QString key = c->keyText();
            QAction *a = bar->addAction(editorIcon(c->iconName()), QString::fromLatin1(c->buttonText));
            a->setObjectName(key);
            a->setToolTip(QString::fromLatin1(c->buttonText));
            connect(a, &QAction::triggered, this, [this, key] { CallMenu(key); });
        }
        addToolBar(area, bar);
        return bar;
    };
    toolbar1_ = make(QStringLiteral("Toolbar1"), Qt::TopToolBarArea, CommandBar::Main);
    toolbar2_ = make(QStringLiteral("Toolbar2"), Qt::LeftToolBarArea, CommandBar::Left);
    toolbar3_ = make(QStringLiteral("Toolbar3"), Qt::RightToolBarArea, CommandBar::Right);
}

QToolBar &FrmVectorDraw::toolbar(int which)
{
    // Any value other than 1 or 2 gives the third toolbar.
    return which == 1 ? *toolbar1_ : which == 2 ? *toolbar2_ : *toolbar3_;
}

QToolBar *FrmVectorDraw::toolbarOf(CommandBar bar) const
{
    switch (bar) {
    case CommandBar::Main: return toolbar1_;
    case CommandBar::Left: return toolbar2_;
    case CommandBar::Right: return toolbar3_;
    case CommandBar::None: break;
    }
    return nullptr;
}

QAction *FrmVectorDraw::menuAction(const QString &caption) const
{
    // Returns the first action in the window whose text matches exactly, or null when there is
    // none.
    for (QAction *a : findChildren<QAction *>())
        if (a->text() == caption)
            return a;
    return nullptr;
}

void FrmVectorDraw::installHandlers()
{
    // Wraps a member function so the map holds plain callables.
    const auto call = [this](void (FrmVectorDraw::*f)()) { return [this, f] { (this->*f)(); }; };
    const auto transform = [this](const char *key) { return [this, key] { transformCommand(QString::fromLatin1(key)); }; };
    handlers_ = {
        {QStringLiteral("OPEN"), call(&FrmVectorDraw::openCommand)},
        {QStringLiteral("SAVE"), [this] { saveDrawing(); }},
        {QStringLiteral("SAVE_AS"), call(&FrmVectorDraw::saveAsCommand)},
        {QStringLiteral("PRINT"), call(&FrmVectorDraw::printCommand)},
        {QStringLiteral("PRINT_ALL"), [this] { printAllCommand(false); }},
        {QStringLiteral("PRINT_ALL_PDF"), [this] { printAllCommand(true); }},
        {QStringLiteral("PRINTER_SETUP"), call(&FrmVectorDraw::printerSetup)},
        {QStringLiteral("EXIT"), [this] { close(); }},
        {QStringLiteral("UNDO"), call(&FrmVectorDraw::undo)},
        {QStringLiteral("REDO"), call(&FrmVectorDraw::redo)},
        {QStringLiteral("CLIPCOPY"), [this] { clipboardCopy(false); }},
        {QStringLiteral("CLIPCUT"), [this] { clipboardCopy(true); }},
        {QStringLiteral("CLIPPASTE"), call(&FrmVectorDraw::clipboardPaste)},
        {QStringLiteral("REDRAW"), [this] { redrawCommand(false); }},
        {QStringLiteral("REGEN"), [this] { redrawCommand(true); }},
        {QStringLiteral("ZOOM_WINDOW"), [this] { canvas_->zoomWindow(); }},
        {QStringLiteral("ZOOM_EXTENDS"), [this] { canvas_->zoomExtents(); }},
        {QStringLiteral("ZOOM_PREVIOUS"), [this] { canvas_->zoomPrevious(); }},
        {QStringLiteral("ZOOM_ALL"), [this] { canvas_->zoomAll(); }},
        {QStringLiteral("PAN"), call(&FrmVectorDraw::panCommand)},
        {QStringLiteral("LINE"), call(&FrmVectorDraw::drawLine)},
        {QStringLiteral("ARC"), call(&FrmVectorDraw::drawArc)},
        {QStringLiteral("CIRCLE"), call(&FrmVectorDraw::drawCircle)},
        {QStringLiteral("RECTANGLE"), call(&FrmVectorDraw::drawRectangle)},
        {QStringLiteral("POLYLINE"), call(&FrmVectorDraw::drawPolyline)},
        {QStringLiteral("TEXT"), call(&FrmVectorDraw::drawText)},
        {QStringLiteral("BACKWATER"), call(&FrmVectorDraw::backwaterCommand)},
        {QStringLiteral("LEADER"),
         [this] {
             if (blockTest(QStringLiteral("LEADER")))
                 drawLeader();
         }},
        {QStringLiteral("HORIZONTAL DIMENTION"), [this] { dimensionCommand(0, QStringLiteral("HORIZONTAL DIMENTION")); }},
        {QStringLiteral("VERTICAL DIMENTION"), [this] { dimensionCommand(1.57, QStringLiteral("VERTICAL DIMENTION")); }},
        {QStringLiteral("LAYERS"), call(&FrmVectorDraw::layersDialog)},
        {QStringLiteral("SELECT_STYLE"),
         [this] {
             SelectStyle dialog(*this);
             dialog.exec();
         }},
        {QStringLiteral("ACTIVE_PROPERTIES"),
         [this] {
             FrmActiveProperty dialog(*this);
             dialog.exec();
         }},
        {QStringLiteral("PROPERTIES"),
         [this] {
             // Properties opens only with a drawing loaded and no next-click command remembered.
             if (!currentDrawing_.isEmpty() && currentCommand_.isEmpty())
                 showSelectedProperties(*this);
         }},
        {QStringLiteral("ERASE"), call(&FrmVectorDraw::eraseCommand)},
        {QStringLiteral("COPY"), transform("COPY")},
        {QStringLiteral("MOVE"), transform("MOVE")},
        {QStringLiteral("ROTATE"), transform("ROTATE")},
        {QStringLiteral("SCALE"), transform("SCALE")},
        {QStringLiteral("MIRROR"), transform("MIRROR")},
        {QStringLiteral("MODIFY_TEXT"), call(&FrmVectorDraw::modifyText)},
        {QStringLiteral("EXPLODE"), call(&FrmVectorDraw::explodeCommand)},
        {QStringLiteral("TRIM"), [this] { cutCommand(QStringLiteral("TRIM")); }},
        {QStringLiteral("EXTEND"), [this] { cutCommand(QStringLiteral("EXTEND")); }},
        {QStringLiteral("BREAK"), call(&FrmVectorDraw::breakCommand)},
        {QStringLiteral("DIST"), call(&FrmVectorDraw::distanceCommand)},
        {QStringLiteral("EDIT_ATTRIBUTES"), call(&FrmVectorDraw::editAttributes)},
        {QStringLiteral("INSERTBLOCKDIALOG"), call(&FrmVectorDraw::insertBlockDialog)},
        {QStringLiteral("WBLOCK"), [this] { writeBlock(QString()); }},
        {QStringLiteral("WBLOCK_WBLOK1"), [this] { writeBlock(QStringLiteral("WBLOCK1")); }},
    };
}

bool FrmVectorDraw::handles(const QString &key) const
{
    const EditorCommand *c = editorCommand(key);
    if (!c)
        return false;
    // Snap, zoom and next-click commands need no handler: runCommand or onCanvasClick acts on them
    // from the table's values.
    if (c->snapMask >= 0 || c->zoomFactor > 0 || c->run == CommandRun::NextClick)
        return true; // acted on through the table's own values
    if (c->run == CommandRun::Toggle)
        return toolbarOf(c->bar) != nullptr;
    // True only after buildMenus has made the four recent-file entries.
    if (c->keyText() == QLatin1String("RECENT_FILES"))
        return recentActions_.size() == 4;
    return handlers_.contains(key);
}

void FrmVectorDraw::rememberCommand(const EditorCommand &c)
{
    clearSelection();
    // The next canvas click reads this key: onCanvasClick acts on INSERT TEXT and HATCH. It stays
    // set until Escape clears it, so each later click repeats it.
    currentCommand_ = c.keyText();
    message_->setText(QString::fromLatin1(c.prompt));
}

void FrmVectorDraw::buildMenus()
{
    QMenuBar *bar = menuBar();
    QHash<QString, QMenu *> menus;
    const auto menuOf = [&](const QString &path) {
        QMenu *&menu = menus[path];
        if (!menu) {
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            // A path with a slash nests: "Draw/Sub" becomes a submenu of Draw. The parent path
            // must appear earlier in the table, because menus.value returns null for one not yet
            // seen.
            menu = slash < 0 ? bar->addMenu(path) : menus.value(path.left(slash))->addMenu(path.mid(slash + 1));
        }
        return menu;
    };
    for (const EditorCommand &c : editorCommands()) {
        if (!c.menu)
            continue;
        QMenu *menu = menuOf(QString::fromLatin1(c.menu));
        if (c.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        const QString key = c.keyText();
        if (key == QLatin1String("RECENT_FILES")) {
            // A separator and four hidden entries; listFileName fills in their captions and shows
            // them.
            recentSeparator_ = menu->addSeparator();
            for (int i = 0; i < 4; ++i) {
                QAction *a = menu->addAction(QString());
                a->setVisible(false);
                connect(a, &QAction::triggered, this, [this, a] { openRecent(a); });
                recentActions_.push_back(a);
            }
            continue;
        }
        QAction *a = menu->addAction(QString::fromLatin1(c.caption));
        switch (c.run) {
        case CommandRun::Toggle:
            // Toggle items start checked because the toolbars start visible, and they show or hide
            // their entry's bar.
            a->setCheckable(true);
            a->setChecked(true);
            connect(a, &QAction::toggled, toolbarOf(c.bar), &QToolBar::setVisible);
            break;
        case CommandRun::NextClick:
            connect(a, &QAction::triggered, this, [this, &c] { rememberCommand(c); });
            break;
        case CommandRun::MenuOnly:
            // Menu-only items call their handler directly, skipping CallMenu's running_ check and
            // runCommand's needs-a-drawing test.
            connect(a, &QAction::triggered, this, [this, key] { handlers_.value(key)(); });
            break;
        case CommandRun::Now:
        case CommandRun::Interactive:
            connect(a, &QAction::triggered, this, [this, key] { CallMenu(key); });
            break;
        }
        // Ctrl+Z and Ctrl+Y wherever the focus is in the window, the command box included.
        if (c.shortcut == CommandShortcut::Undo)
            a->setShortcuts(undoKeys());
        else if (c.shortcut == CommandShortcut::Redo)
            a->setShortcuts(redoKeys());
    }
    // Shown while the drawing has a panel window file.
    printAll_ = menuAction(QStringLiteral("Print All"));
    printAllPdf_ = menuAction(QStringLiteral("Print All to PDF File(s)"));
    printAll_->setVisible(false);
    printAllPdf_->setVisible(false);

    // The manual's chapters, through the help desk the main window gives the editor.
    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    const std::pair<const char *, HelpTopic> topics[] = {{"What is DXF Editor?", HelpTopic::DrawingEditor},
                                                         {"Open an existing DXF File", HelpTopic::EditorOpen},
                                                         {"Save changes in DXF format", HelpTopic::EditorSave},
                                                         {"Print the DXF File", HelpTopic::EditorPrint}};
    for (const auto &[caption, topic] : topics)
        wireHelp(help->addAction(QString::fromLatin1(caption)), this, topic);
}

// ---- the dispatcher

void FrmVectorDraw::CallMenu(const QString &cCommand)
{
    // A command arriving while another waits for a point is queued, and the waiting input is
    // cancelled. When that handler returns, the loop below in the outer call runs the queued one.
    // With LINE waiting, pressing CIRCLE cancels LINE and then runs CIRCLE. Only the latest queued
    // key is kept.
    if (running_) {
        // A new command ends the one that is waiting for a point.
        pendingCommand_ = cCommand;
        canvas_->cancelInput();
        return;
    }
    currentCommand_ = cCommand;
    runCommand(cCommand);
    while (!pendingCommand_.isEmpty()) {
        const QString next = pendingCommand_;
        pendingCommand_.clear();
        currentCommand_ = next;
        runCommand(next);
    }
}

void FrmVectorDraw::runCommand(const QString &key)
{
    // Keys the editor does not take ("ABOUT", "INSERT_DRI" ...) do nothing.
    const EditorCommand *c = dispatchedCommand(key);
    if (!c)
        return;
    // Snap and zoom entries only set the canvas and never mark a command as running.
    if (c->snapMask >= 0) {
        canvas_->setSnapMask(c->snapMask);
        return;
    }
    if (c->zoomFactor > 0) {
        canvas_->zoomScale(c->zoomFactor);
        return;
    }
    // Commands that need a drawing do nothing while none is open.
    if (c->needsDrawing && currentDrawing_.isEmpty())
        return;
    const auto handler = handlers_.constFind(key);
    if (handler == handlers_.constEnd())
        return; // remembered only: the next click acts on it
    // Non-interactive handlers run directly, with running_ left false.
    if (c->run != CommandRun::Interactive) {
        (*handler)();
        return;
    }
    // Kept so that Enter in an empty command box repeats this command.
    lastCommand_ = key;
    running_ = true;
    // The guard resets running_, the rubber-band base and the prompt when the handler leaves,
    // however it leaves.
    const auto done = qScopeGuard([this] {
        running_ = false;
        rubberBase_.reset();
        message_->setText(kNoCommand);
    });
    (*handler)();
}

void FrmVectorDraw::redrawCommand(bool regenerate)
{
    ui_->busy(true);
    // Measuring the figures again changes nothing of the drawing.
    const bool modified = canvas_->isModified();
    regenerate ? canvas_->regenerate() : canvas_->redraw();
    canvas_->document()->setModified(modified);
    ui_->busy(false);
}

// ---- opening and saving

void FrmVectorDraw::fontFind()
{
    // Said once (the settings remember the face told), as information: texts are drawn all the same.
    if (const std::optional<Notice> notice = sheetFontNotice(sheetFontStandIn(), store_))
        ui_->message(notice->text, notice->icon, notice->detail);
}

void FrmVectorDraw::listFileName()
{
    for (QAction *a : recentActions_)
        a->setVisible(false);
    recentSeparator_->setVisible(false);
    // Without settings the recent list stays hidden.
    if (!state_ || !store_)
        return;
    const std::optional<QStringList> captions = recentFileCaptions(state_->settings, *store_, RecentList::Editor);
    if (!captions) {
        ui_->message(QStringLiteral("ERROR: create TAMBRIL registry..."), Icon::Error);
        return;
    }
    // At most as many captions as there are entries are shown; an empty list also hides the
    // separator.
    for (qsizetype i = 0; i < captions->size() && i < qsizetype(recentActions_.size()); ++i) {
        recentActions_[size_t(i)]->setText(captions->at(i));
        recentActions_[size_t(i)]->setVisible(true);
    }
    recentSeparator_->setVisible(!captions->isEmpty());
}

bool FrmVectorDraw::closeFile()
{
    // true means the caller may go on. No discards the changes; Yes goes on only if saving works.
    if (currentDrawing_.isEmpty() || !canvas_->isModified())
        return true;
    const Answer a = ui_->ask(QStringLiteral("Do you want to save the drawing?"), Buttons::YesNoCancel);
    if (a == Answer::Cancel)
        return false;
    return a != Answer::Yes || saveDrawing();
}

void FrmVectorDraw::openCommand()
{
    // Cancel (or a save that failed) returns to the drawing: nothing is asked or discarded.
    if (!closeFile())
        return;
    const QString name = chooseFile_(QStringLiteral("Open"),
                                     QStringLiteral("DXF Files (*.DXF *.dxf);;AutoCad Files (*.DWG *.dwg)"), false);
    if (name.isEmpty())
        return;
    if (!QFileInfo::exists(name)) {
        ui_->message(QStringLiteral("The drawing %1 is not there any more.").arg(QDir::toNativeSeparators(name)), Icon::Error);
        return;
    }
    openExistFile(name);
}

void FrmVectorDraw::openRecent(QAction *entry)
{
    if (!closeFile())
        return;
    openExistFile(recentFileFromCaption(entry->text()));
}

bool FrmVectorDraw::openExistFile(const QString &path)
{
    // An open cancels any command waiting for a point.
    if (running_)
        canvas_->cancelInput();
    if (!QFileInfo(path).isFile()) {
        ui_->message(QStringLiteral("The drawing %1 is not there.").arg(QDir::toNativeSeparators(path)), Icon::Error);
        return false;
    }
    // readWithProgress runs an event loop, so a second open could arrive while one is reading;
    // that second open is refused.
    if (opening_)
        return false; // one open at a time
    DrawingReadResult read = readWithProgress(path);
    // closeEvent sets this flag while a read is running. The close is then repeated from the event
    // loop, after this call has returned.
    if (closeWhenOpened_) {
        // The window was closed while the drawing was being read: it closes now.
        closeWhenOpened_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
        return false;
    }
    if (!read.document) {
        // An empty error, as after a cancelled read, fails with no message.
        if (!read.error.isEmpty())
            ui_->message(QStringLiteral("The drawing %1 could not be opened.").arg(QDir::toNativeSeparators(path)),
                         Icon::Error, read.error);
        return false;
    }
    const double elevation = read.document->headerNumber("$ELEVATION", 0);
    // The header's $ELEVATION (0 when missing) times 12, rounded: 20 gives 240, and 0 leaves the
    // scale at 0.
    drawingScale_ = int(std::lround(elevation * 12));
    clearSelection();
    curSelFigure_ = 0;
    canvas_->setDocument(std::move(read.document));
    currentDrawing_ = QFileInfo(path).absoluteFilePath();
    Document &doc = *canvas_->document();
    // operator[] creates the empty grip set when the drawing has none.
    doc.selectionSets[kGripSet];
    gripDragging_ = false;
    currentCommand_.clear();
    // A scale of 240 gives 240 × 0.1 / 12 = 2. A scale of 0 gives 40 and leaves the dimension text
    // height as it was.
    active_.textHeight = drawingScale_ != 0 ? int(std::lround(drawingScale_ * 0.1 / 12)) : 40;
    if (drawingScale_ != 0)
        active_.dimTextHeight = active_.textHeight;
    applyActiveProperties();
    // The caption's " *" and closeFile's save question both follow this flag, so a fresh drawing
    // starts clean after the properties are applied.
    doc.setModified(false);
    // Called after setDocument, so the new document's history is watched and the old connection is
    // dropped.
    watchHistory();
    lastPoint_.reset();
    if (state_ && store_) {
        recordRecentFile(currentDrawing_, state_->settings, *store_, RecentList::Editor);
        listFileName();
    }
    readPanelWindows();
    canvas_->zoomExtents();
    canvas_->redraw();
    updateCaption();
    if (!read.warnings.isEmpty())
        ui_->message(read.warnings.join(QLatin1Char('\n')), Icon::Warning);
    return true;
}

DrawingReadResult FrmVectorDraw::readWithProgress(const QString &path)
{
    // opening_ points at this local job only while it runs; closeEvent and openExistFile check it.
    DrawingOpenJob job(path, dwgConverter_);
    opening_ = &job;
    QProgressDialog dialog(this);
    dialog.setWindowTitle(kCaption);
    dialog.setLabelText(QStringLiteral("Opening %1").arg(QFileInfo(path).fileName()));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    dialog.setRange(0, 100);
    dialog.setWindowModality(Qt::WindowModal);
    // The progress dialog appears only if the read takes longer than 300 ms; it is not reset or
    // closed automatically at 100.
    dialog.setMinimumDuration(300);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    connect(&job, &DrawingOpenJob::progress, &dialog, [&dialog, &path](int percent, const QString &stage) {
        if (!stage.isEmpty())
            dialog.setLabelText(QStringLiteral("Opening %1\n%2").arg(QFileInfo(path).fileName(), stage));
        dialog.setValue(percent);
    });
    connect(&dialog, &QProgressDialog::canceled, &job, &DrawingOpenJob::cancel);
    QEventLoop loop;
    connect(&job, &DrawingOpenJob::finished, &loop, &QEventLoop::quit);
    ui_->busy(true);
    job.start();
    // start() may finish the job at once; otherwise the local loop runs until finished. Other
    // events, a close included, are still handled meanwhile.
    if (!job.isFinished())
        loop.exec();
    ui_->busy(false);
    DrawingReadResult read = job.takeResult();
    if (job.wasCancelled())
        read.error.clear(); // the person asked for it: nothing to say
    opening_ = nullptr;
    return read;
}

void FrmVectorDraw::updateCaption()
{
    if (currentDrawing_.isEmpty()) {
        setWindowTitle(kCaption);
        return;
    }
    // " *" is appended while the drawing has changes not yet saved.
    setWindowTitle(QStringLiteral("Open File: ") + QDir::toNativeSeparators(currentDrawing_) +
                   (canvas_->isModified() ? QStringLiteral(" *") : QString()));
}

bool FrmVectorDraw::saveDrawing()
{
    if (currentDrawing_.isEmpty())
        return false;
    // A drawing that came from a DWG file is never written back there; the method returns false
    // with a warning.
    if (isDwgFile(currentDrawing_)) {
        // The drawing came from a DWG: it is kept as DXF beside it, never written over the DWG.
        ui_->message(QStringLiteral("TAMBRIL cannot write DWG files; save the drawing as DXF (File > Save As) to keep "
                                    "the changes. DXF is the way to exchange drawings with other CAD programs."),
                     Icon::Warning);
        return false;
    }
    Document &doc = *canvas_->document();
    if (!saveDrawingAsking(doc, currentDrawing_, *ui_, saveDevice_))
        return false;
    // Moves the history's saved point here, and the caption is updated to match.
    doc.history().markSaved();
    updateCaption();
    return true;
}

bool FrmVectorDraw::saveDrawingAs(const QString &path)
{
    Document &doc = *canvas_->document();
    const QString suffix = QFileInfo(path).suffix().toUpper();
    // A DXF suffix, or no suffix, is written as DXF. The document's path and modified flag are put
    // back either way, so Save As writes a copy: a modified drawing still asks to be saved on
    // close.
    if (suffix == QLatin1String("DXF") || suffix.isEmpty()) {
        // Saved under another name, the drawing still belongs to its own file.
        const QString own = doc.path();
        const bool wasModified = doc.modified();
        if (!saveDrawingAsking(doc, path, *ui_, saveDevice_)) {
            doc.setPath(own);
            doc.setModified(wasModified);
            return false;
        }
        doc.setPath(own);
        doc.setModified(wasModified);
        return true;
    }
    if (suffix == QLatin1String("BMP") || suffix == QLatin1String("PNG")) {
        const std::optional<QString> width =
            askText_(QStringLiteral("Save As"), QStringLiteral("Width of the image in pixels:"), QStringLiteral("2000"));
        if (!width)
            return false;
        bool ok = false;
        const int pixels = width->trimmed().toInt(&ok);
        // Only widths from 16 to 20000 pixels are accepted; anything else shows a warning and
        // writes nothing.
        if (!ok || pixels < 16 || pixels > 20000) {
            ui_->message(QStringLiteral("The width of the image is a number of pixels from 16 to 20000."), Icon::Warning);
            return false;
        }
        const QImage image = plotImage(doc, pixels);
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any existing file untouched. The upper-case suffix names the image format.
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, suffix.toLatin1().constData()) || !file.commit()) {
            ui_->message(QStringLiteral("ERROR: SaveAs..."), Icon::Error,
                         QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
            return false;
        }
        return true;
    }
    // Every other suffix only gets a message: EMF gives "EMF metafiles".
    const QString kind = suffix == QLatin1String("DWG")   ? QStringLiteral("DWG files")
                         : suffix == QLatin1String("VDF") ? QStringLiteral("VDF files")
                                                          : QStringLiteral("%1 metafiles").arg(suffix);
    ui_->message(QStringLiteral("TAMBRIL cannot write %1. Save the drawing as DXF: DXF is the way to exchange drawings "
                                "with other CAD programs.")
                     .arg(kind),
                 Icon::Warning);
    return false;
}

void FrmVectorDraw::saveAsCommand()
{
    const QString name = chooseFile_(QStringLiteral("Save As"),
                                     QStringLiteral("DXF Files (*.DXF *.dxf);;VDF files (*.VDF *.vdf);;AutoCad Files "
                                                    "(*.DWG *.dwg);;Enhached Metafile (*.EMF *.emf);;Windows Metafile "
                                                    "(*.WMF *.wmf);;Bitmap (*.BMP *.bmp);;PNG image (*.PNG *.png)"),
                                     true);
    if (name.isEmpty())
        return;
    // An existing file is overwritten only when the answer is Yes.
    if (QFileInfo::exists(name) &&
        ui_->ask(QStringLiteral("The file is already existed. Do you want to overwrite it?"), Buttons::YesNo) != Answer::Yes)
        return;
    saveDrawingAs(name);
}

void FrmVectorDraw::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open. Cancelling the job makes openExistFile return, and
    // openExistFile then closes the window through closeWhenOpened_.
    if (opening_) {
        // A drawing is being read: that stops, and the window closes once it has.
        opening_->cancel();
        closeWhenOpened_ = true;
        event->ignore();
        return;
    }
    if (running_)
        canvas_->cancelInput();
    // Cancel, or a failed save, keeps the window open.
    if (!closeFile()) {
        event->ignore();
        return;
    }
    clearSelection();
    curSelFigure_ = 0;
    event->accept();
}

// The picture and the caption follow the open drawing's history.
void FrmVectorDraw::watchHistory()
{
    // Dropping the old connection first means only one document's history drives the redraws.
    disconnect(historyWatch_);
    historyWatch_ = connect(&canvas_->document()->history(), &DrawingHistory::changed, this, [this] {
        canvas_->redraw();
        updateCaption();
    });
}

// ---- active properties

void FrmVectorDraw::applyActiveProperties()
{
    Document &doc = *canvas_->document();
    // Copies the editor's active settings into the document, which draws new figures with them;
    // the justification list positions become canvas codes.
    doc.active.penColour = active_.penColor;
    doc.active.penWidth = active_.penWidth;
    doc.active.fill = Fill{active_.fillMode, active_.fillColor};
    doc.active.fillBackColour = active_.fillBackColor;
    doc.active.textHeight = active_.textHeight;
    doc.active.textHorizontal = horizontalCode(active_.textHorJustify);
    doc.active.textVertical = verticalCode(active_.textVerJustify);
    // The dimension properties stay with the editor: dimensions are drawn from them.
    canvas_->redraw();
}

// ---- selection

std::vector<quint32> FrmVectorDraw::selection() const
{
    const Document *doc = canvas_->document();
    if (!doc)
        return {};
    const auto it = doc->selectionSets.constFind(kGripSet);
    // Returns a copy, or an empty list when there is no drawing or no grip set.
    return it == doc->selectionSets.constEnd() ? std::vector<quint32>() : *it;
}

void FrmVectorDraw::clearSelection()
{
    Document *doc = canvas_->document();
    if (!doc)
        return;
    auto it = doc->selectionSets.find(kGripSet);
    if (it != doc->selectionSets.end()) {
        // Each figure is unpicked and the set emptied; the set itself stays.
        for (quint32 id : *it)
            doc->selection.pick(id, false);
        it->clear();
    }
    // The highlighted figure is unhighlighted, but curSelFigure_ keeps its value.
    if (curSelFigure_)
        doc->selection.setHighlighted(curSelFigure_, false);
    canvas_->redraw();
}

// ---- notifications

void FrmVectorDraw::onPrompt(const QString &text)
{
    message_->setText(text.trimmed().isEmpty() ? kNoCommand : text);
}

namespace {

// A key that belongs to the command box wherever it is typed: text, Backspace, Enter.
bool commandBoxKey(const QKeyEvent &key)
{
    // Ctrl, Alt and Meta keys stay with the window, so shortcuts work; "a" returns true, while Tab
    // returns false because its text is not printable.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Backspace)
        return true;
    return !key.text().isEmpty() && key.text().at(0).isPrint();
}

} // namespace

bool FrmVectorDraw::eventFilter(QObject *watched, QEvent *event)
{
    // The cursor in drawing coordinates gives the direction for a bare distance typed in the
    // command box.
    if (watched == canvas_ && event->type() == QEvent::MouseMove)
        cursor_ = canvas_->toDrawing(static_cast<QMouseEvent *>(event)->position());
    // Ignoring ShortcutOverride stops the line edit from claiming the key, so the Undo and Redo
    // menu shortcuts fire.
    if (watched == commandBox_ && event->type() == QEvent::ShortcutOverride &&
        isUndoOrRedoKey(*static_cast<QKeyEvent *>(event))) {
        // Ctrl+Z and Ctrl+Y undo and redo the drawing, not the box's text.
        event->ignore();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Escape in the box cancels a waiting command, or otherwise clears the selection and the
    // remembered command.
    if (watched == commandBox_ && key->key() == Qt::Key_Escape) {
        if (running_) {
            canvas_->cancelInput();
        } else {
            clearSelection();
            currentCommand_.clear();
        }
        commandBox_->clear();
        return true;
    }
    if (watched == canvas_ && commandBoxKey(*key)) {
        // Typed over the drawing (after a pick with the mouse), a command, a point or Enter goes
        // to the command box, which keeps the focus for what is typed next.
        commandBox_->setFocus(Qt::OtherFocusReason);
        // The same event object is sent on, so the box gets the key exactly as it was typed.
        QCoreApplication::sendEvent(commandBox_, event);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmVectorDraw::keyPressEvent(QKeyEvent *event)
{
    // Escape elsewhere in the window always clears the selection and the remembered command, and
    // first cancels any waiting input.
    if (event->key() == Qt::Key_Escape) {
        if (running_)
            canvas_->cancelInput();
        clearSelection();
        currentCommand_.clear();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void FrmVectorDraw::onCommandEntered()
{
    const QString text = commandBox_->text().trimmed();
    commandBox_->clear();
    // While the canvas waits for input, the text is an answer. Empty text ends the run of picks; a
    // point such as "10,20", "@5,0" or "@3<90" answers it; anything else only changes the prompt.
    if (canvas_->isWaiting()) {
        if (text.isEmpty()) {
            // Enter ends a run of picks (a selection, a polyline).
            enterPressed_ = true;
            canvas_->cancelInput();
            return;
        }
        TypedPointContext context;
        context.last = lastPoint_;
        context.base = rubberBase_;
        context.towards = cursor_;
        if (const std::optional<QPointF> p = typedPoint(text, context)) {
            canvas_->answerPoint(*p);
            return;
        }
        message_->setText(QStringLiteral("Not a point: %1 (x,y  @dx,dy  @distance<angle  or a distance)").arg(text));
        return;
    }
    // Empty text with no command waiting repeats the last interactive command, if there is one.
    if (text.isEmpty()) {
        if (!lastCommand_.isEmpty())
            CallMenu(lastCommand_);
        return;
    }
    if (!currentDrawing_.isEmpty()) {
        TypedPointContext context;
        context.last = lastPoint_;
        if (const std::optional<QPointF> p = typedPoint(text, context)) {
            // A point typed outside any command is a click there: the place of Draw > Text, the
            // figure of Modify > Hatch, a figure picked, a grip taken.
            lastPoint_ = p;
            onCanvasClick(*p);
            return;
        }
    }
    // Anything else is taken as a command name in capitals: "line" runs LINE.
    CallMenu(text.toUpper());
}

void FrmVectorDraw::onCanvasClick(QPointF point)
{
    // Clicks count only with a drawing open and no interactive command waiting for a point.
    if (currentDrawing_.isEmpty() || running_)
        return;
    Document &doc = *canvas_->document();
    const double tolerance = canvas_->pickTolerance();
    if (currentCommand_ == QLatin1String("INSERT TEXT")) {
        FrmTextInput dialog(*this);
        dialog.getData(point.x(), point.y());
        // The text dialog opens modally at the clicked point.
        dialog.exec();
        commandBox_->setFocus();
        return;
    }
    if (currentCommand_ == QLatin1String("HATCH")) {
        const quint32 id = figureAt(doc, point, tolerance);
        if (!id)
            return;
        curSelFigure_ = id;
        // The figure under the click stays highlighted while the hatch dialog is open and is
        // cleared after it closes.
        Figure(doc, id).setHighlighted(true);
        canvas_->redraw();
        GetInfo(*this, id);
        doc.selection.setHighlighted(id, false);
        curSelFigure_ = 0;
        canvas_->redraw();
        return;
    }
    if (!gripDragging_) {
        // Grips are looked for first, with 1.5 times the pick tolerance, so a click near a grip
        // drags it instead of picking a figure.
        const GripHit grip = gripAt(doc, point, tolerance * 1.5);
        if (grip.figure) {
            gripDrag(grip.figure, grip.grip, gripPointsOf(*doc.entity(grip.figure))[size_t(grip.grip)]);
            return;
        }
    }
    const quint32 id = figureAt(doc, point, tolerance);
    if (!id)
        return;
    doc.selection.pick(id, true);
    auto &set = doc.selectionSets[kGripSet];
    // A figure picked twice is added to the grip set only once.
    if (std::find(set.begin(), set.end(), id) == set.end())
        set.push_back(id);
    canvas_->redraw();
}

} // namespace tambril::gui
