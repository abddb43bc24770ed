#include "gui/editor/FrmVectorDraw.h"

#include "drawing/drawingWriter.h"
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

const QString kGripSet = QStringLiteral("Grip_SET");
const QString kCaption = QStringLiteral("DXF/DWG Editor Program");
const QString kNoCommand = QStringLiteral("No Command");

struct Button {
    const char *key;
    const char *text;
    const char *image = nullptr; // the key's name when not given
};

const Button kMainButtons[] = {
    {"OPEN", "Open"},
    {"SAVE", "Save"},
    {"PRINT", "Print"},
    {"UNDO", "Undo"},
    {"REDO", "Redo"},
    {"REDRAW", "Redraw"},
    {"LAYERS", "Layers"},
    {"ZOOM_WINDOW", "Zoom Window"},
    {"ZOOM_EXTENDS", "Zoom Extends"},
    {"ZOOM_PREVIOUS", "Zoom Previous"},
    {"PAN", "Pan"},
    {"ZOOM_IN", "Zoom In", "ZOOMIN"},
    {"ZOOM_OUT", "Zoom Out", "ZOOMOUT"},
    {"DIST", "Distance"},
};
const Button kLeftButtons[] = {
    {"LINE", "Draw a Line"},    {"POLYLINE", "Draw a PolyLine"}, {"ARC", "Draw an Arc"}, {"CIRCLE", "Draw a Circle"},
    {"TEXT", "Draw a Text"},    {"ERASE", "Erase"},              {"COPY", "Copy"},       {"MOVE", "Move"},
    {"ROTATE", "Rotate"},       {"SCALE", "Scale"},              {"EXPLODE", "Explode"},
};
const Button kRightButtons[] = {
    {"SNAP_ENDPOINT", "Snap to Endpoint"},
    {"SNAP_MIDPOINT", "Snap to MidPoint"},
    {"SNAP_CENTER", "Snap to Center"},
    {"SNAP_PERPENDICULAR", "Snap to Perpendicular"},
    {"SNAP_INSERT", "Snap to InsertPoint"},
    {"SNAP_NEAREST", "Snap to Nearest"},
    {"SNAP_INTERSECTION", "Snap to Intersection"},
    {"SNAP_CLEAR", "Snap clear"},
};

// The keys a main-toolbar click passes on.
bool mainToolbarKey(const QString &key)
{
    for (const Button &b : kMainButtons)
        if (key == QLatin1String(b.key))
            return true;
    return key == QLatin1String("ZOOM_ALL") || key == QLatin1String("INSERT_BLOCK") ||
           key == QLatin1String("EDIT_ATTRIBUTES");
}

// Object snap modes by their keys; one at a time.
int snapMaskOf(const QString &key)
{
    static const QHash<QString, int> masks = {
        {QStringLiteral("SNAP_CLEAR"), 0},
        {QStringLiteral("SNAP_ENDPOINT"), SnapEndpoint},
        {QStringLiteral("SNAP_MIDPOINT"), SnapMidpoint},
        {QStringLiteral("SNAP_CENTER"), SnapCentre},
        {QStringLiteral("SNAP_INSERT"), SnapInsertion},
        {QStringLiteral("SNAP_PERPENDICULAR"), SnapPerpendicular},
        {QStringLiteral("SNAP_NEAREST"), SnapNearest},
        {QStringLiteral("SNAP_INTERSECTION"), SnapIntersection},
    };
    return masks.value(key, -1);
}

// The keys of Undo and Redo: Ctrl+Z; Ctrl+Y, and the desktop's own redo key when it has another.
QList<QKeySequence> undoKeys()
{
    return {QKeySequence(Qt::CTRL | Qt::Key_Z)};
}
QList<QKeySequence> redoKeys()
{
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_Y)};
    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!keys.contains(k))
            keys << k;
    return keys;
}
bool isUndoOrRedoKey(const QKeyEvent &event)
{
    const QKeySequence pressed(event.keyCombination());
    return undoKeys().contains(pressed) || redoKeys().contains(pressed);
}

// The canvas's justification codes of the dialogs' list positions.
int horizontalCode(int listIndex)
{
    return listIndex == 1 ? JustifyLeft : listIndex == 2 ? JustifyRight : JustifyCentre;
}
int verticalCode(int listIndex)
{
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

    buildToolbars();
    buildMenus();

    history_.setDocument(canvas_->document());
    connect(&history_, &DrawingHistory::changed, this, [this] {
        canvas_->redraw();
        updateCaption();
    });
    connect(canvas_, &DrawingCanvas::promptChanged, this, &FrmVectorDraw::onPrompt);
    connect(canvas_, &DrawingCanvas::clicked, this, &FrmVectorDraw::onCanvasClick);
    connect(canvas_, &DrawingCanvas::commandStarted, this, [this] {
        commandBox_->clear();
        commandBox_->setFocus();
    });
    connect(canvas_, &DrawingCanvas::commandFinished, commandBox_, &QLineEdit::clear);
    connect(canvas_, &DrawingCanvas::keyPressed, this, [this](int key) {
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
    defaultFontIndex_ = std::max<qsizetype>(0, aFonts_.indexOf(QStringLiteral("Univers Condensed")));
    // The font check speaks once the window is up (and its messages go where they are told).
    QTimer::singleShot(0, this, &FrmVectorDraw::fontFind);
    canvas_->setSnapMask(0);
    listFileName();
    if (state_ && !state_->sheets.lastDxfFile.isEmpty() && QFileInfo::exists(state_->sheets.lastDxfFile))
        openExistFile(state_->sheets.lastDxfFile);
    applyActiveProperties();

    // At the screen's top left corner with 85 % of its width and height; the corner is the
    // frame's, so the title bar is on the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(area.width() * 85 / 100, area.height() * 85 / 100);
        move(area.topLeft());
    }
}

FrmVectorDraw::~FrmVectorDraw()
{
    canvas_->cancelInput();
}

FrmVectorDraw *FrmVectorDraw::showEditor(const QString &path, AppState *state, SettingsStore *store, QWidget *parent)
{
    auto *editor = new FrmVectorDraw(state, store, parent);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowFlag(Qt::Window);
    editor->show();
    if (!path.isEmpty())
        editor->openExistFile(path);
    return editor;
}

void FrmVectorDraw::setUi(Ui *ui)
{
    ui_ = ui ? ui : &windowUi_;
}

Ui &FrmVectorDraw::ui()
{
    return *ui_;
}

// ---- toolbars and menus

void FrmVectorDraw::buildToolbars()
{
    const auto make = [this](const QString &name, Qt::ToolBarArea area, const auto &buttons, auto onClick) {
        auto *bar = new QToolBar(name, this);
        bar->setObjectName(name);
        bar->setIconSize(QSize(24, 24));
        bar->setMovable(false);
        for (const Button &b : buttons) {
            const QString key = QString::fromLatin1(b.key);
            QAction *a = bar->addAction(editorIcon(QString::fromLatin1(b.image ? b.image : b.key)), QString::fromLatin1(b.text));
            a->setObjectName(key);
            a->setToolTip(QString::fromLatin1(b.text));
            connect(a, &QAction::triggered, this, [onClick, key] { onClick(key); });
        }
        addToolBar(area, bar);
        return bar;
    };
    toolbar1_ = make(QStringLiteral("Toolbar1"), Qt::TopToolBarArea, kMainButtons, [this](const QString &key) {
        if (mainToolbarKey(key))
            CallMenu(key);
    });
    toolbar2_ = make(QStringLiteral("Toolbar2"), Qt::LeftToolBarArea, kLeftButtons, [this](const QString &key) {
        currentCommand_ = key;
        CallMenu(key);
    });
    toolbar3_ = make(QStringLiteral("Toolbar3"), Qt::RightToolBarArea, kRightButtons, [this](const QString &key) { CallMenu(key); });
}

QToolBar &FrmVectorDraw::toolbar(int which)
{
    return which == 1 ? *toolbar1_ : which == 2 ? *toolbar2_ : *toolbar3_;
}

QAction *FrmVectorDraw::menuAction(const QString &caption) const
{
    for (QAction *a : findChildren<QAction *>())
        if (a->text() == caption)
            return a;
    return nullptr;
}

void FrmVectorDraw::buildMenus()
{
    QMenuBar *bar = menuBar();
    const auto item = [this](QMenu *menu, const QString &caption, std::function<void()> f) {
        QAction *a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, std::move(f));
        return a;
    };
    const auto send = [this, item](QMenu *menu, const QString &caption, const QString &key) {
        return item(menu, caption, [this, key] { CallMenu(key); });
    };
    const auto remember = [this, item](QMenu *menu, const QString &caption, const QString &key) {
        return item(menu, caption, [this, key] {
            clearSelection();
            currentCommand_ = key;
            message_->setText(key == QLatin1String("HATCH") ? QStringLiteral("Pick a figure to hatch:")
                                                            : QStringLiteral("Pick the text's place:"));
        });
    };

    fileMenu_ = bar->addMenu(QStringLiteral("&File"));
    send(fileMenu_, QStringLiteral("&Open"), QStringLiteral("OPEN"));
    send(fileMenu_, QStringLiteral("Save"), QStringLiteral("SAVE"));
    send(fileMenu_, QStringLiteral("Save As"), QStringLiteral("SAVE_AS"));
    send(fileMenu_, QStringLiteral("Print"), QStringLiteral("PRINT"));
    // Shown while the drawing has a panel window file.
    printAll_ = item(fileMenu_, QStringLiteral("Print All"), [this] { printAllCommand(false); });
    printAllPdf_ = item(fileMenu_, QStringLiteral("Print All to PDF File(s)"), [this] { printAllCommand(true); });
    printAll_->setVisible(false);
    printAllPdf_->setVisible(false);
    item(fileMenu_, QStringLiteral("Printer Setup"), [this] { printerSetup(); });
    recentSeparator_ = fileMenu_->addSeparator();
    for (int i = 0; i < 4; ++i) {
        QAction *a = fileMenu_->addAction(QString());
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, a] { openRecent(a); });
        recentActions_.push_back(a);
    }
    fileMenu_->addSeparator();
    item(fileMenu_, QStringLiteral("Exit"), [this] { close(); });

    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    // Ctrl+Z and Ctrl+Y wherever the focus is in the window, the command box included.
    send(edit, QStringLiteral("Undo"), QStringLiteral("UNDO"))->setShortcuts(undoKeys());
    send(edit, QStringLiteral("Redo"), QStringLiteral("REDO"))->setShortcuts(redoKeys());
    send(edit, QStringLiteral("Copy"), QStringLiteral("CLIPCOPY"));
    send(edit, QStringLiteral("Cut"), QStringLiteral("CLIPCUT"));
    send(edit, QStringLiteral("Paste"), QStringLiteral("CLIPPASTE"));

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    for (auto [caption, toolbar] : {std::pair{QStringLiteral("Main Toolbar"), toolbar1_},
                                    std::pair{QStringLiteral("Left Toolbar"), toolbar2_},
                                    std::pair{QStringLiteral("Right Toolbar"), toolbar3_}}) {
        QAction *a = view->addAction(caption);
        a->setCheckable(true);
        a->setChecked(true);
        QToolBar *t = toolbar;
        connect(a, &QAction::toggled, t, &QToolBar::setVisible);
    }
    send(view, QStringLiteral("Redraw"), QStringLiteral("REDRAW"));
    send(view, QStringLiteral("Regen"), QStringLiteral("REGEN"));
    QMenu *zoom = view->addMenu(QStringLiteral("Zoom"));
    send(zoom, QStringLiteral("Window"), QStringLiteral("ZOOM_WINDOW"));
    send(zoom, QStringLiteral("Extents"), QStringLiteral("ZOOM_EXTENDS"));
    send(zoom, QStringLiteral("Previous"), QStringLiteral("ZOOM_PREVIOUS"));
    send(zoom, QStringLiteral("Pan"), QStringLiteral("PAN"));
    send(zoom, QStringLiteral("Zoom In"), QStringLiteral("ZOOM_IN"));
    send(zoom, QStringLiteral("Zoom Out"), QStringLiteral("ZOOM_OUT"));

    QMenu *draw = bar->addMenu(QStringLiteral("&Draw"));
    send(draw, QStringLiteral("Line"), QStringLiteral("LINE"));
    send(draw, QStringLiteral("Arc"), QStringLiteral("ARC"));
    send(draw, QStringLiteral("Circle"), QStringLiteral("CIRCLE"));
    send(draw, QStringLiteral("Rectangle"), QStringLiteral("RECTANGLE"));
    send(draw, QStringLiteral("Polyline"), QStringLiteral("POLYLINE"));
    remember(draw, QStringLiteral("Text"), QStringLiteral("INSERT TEXT"));
    draw->addSeparator();
    item(draw, QStringLiteral("Backwater"), [this] { backwaterCommand(); });
    send(draw, QStringLiteral("Leader Line"), QStringLiteral("LEADER"));
    send(draw, QStringLiteral("Horizontal Dimention"), QStringLiteral("HORIZONTAL DIMENTION"));
    send(draw, QStringLiteral("Vertical Dimention"), QStringLiteral("VERTICAL DIMENTION"));

    QMenu *format = bar->addMenu(QStringLiteral("F&ormat"));
    format->setTitle(QStringLiteral("&Format"));
    send(format, QStringLiteral("Layers"), QStringLiteral("LAYERS"));
    send(format, QStringLiteral("Text Style"), QStringLiteral("SELECT_STYLE"));
    item(format, QStringLiteral("Active Properties"), [this] {
        FrmActiveProperty dialog(*this);
        dialog.exec();
    });
    item(format, QStringLiteral("Properties"), [this] {
        if (!currentDrawing_.isEmpty() && currentCommand_.isEmpty())
            showSelectedProperties(*this);
    });

    QMenu *modify = bar->addMenu(QStringLiteral("&Modify"));
    send(modify, QStringLiteral("Erase"), QStringLiteral("ERASE"));
    send(modify, QStringLiteral("Copy"), QStringLiteral("COPY"));
    send(modify, QStringLiteral("Move"), QStringLiteral("MOVE"));
    send(modify, QStringLiteral("Rotation"), QStringLiteral("ROTATE"));
    send(modify, QStringLiteral("Scale"), QStringLiteral("SCALE"));
    send(modify, QStringLiteral("Text"), QStringLiteral("MODIFY_TEXT"));
    send(modify, QStringLiteral("Explode"), QStringLiteral("EXPLODE"));
    send(modify, QStringLiteral("Trim"), QStringLiteral("TRIM"));
    send(modify, QStringLiteral("Extend"), QStringLiteral("EXTEND"));
    send(modify, QStringLiteral("Break"), QStringLiteral("BREAK"));
    remember(modify, QStringLiteral("Hatch"), QStringLiteral("HATCH"));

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
    const int snap = snapMaskOf(key);
    if (snap >= 0) {
        canvas_->setSnapMask(snap);
        return;
    }
    static const QStringList interactive = {
        QStringLiteral("LINE"),    QStringLiteral("POLYLINE"), QStringLiteral("CIRCLE"),   QStringLiteral("RECTANGLE"),
        QStringLiteral("ARC"),     QStringLiteral("TEXT"),     QStringLiteral("ERASE"),    QStringLiteral("COPY"),
        QStringLiteral("MOVE"),    QStringLiteral("ROTATE"),   QStringLiteral("SCALE"),    QStringLiteral("MIRROR"),
        QStringLiteral("EXPLODE"), QStringLiteral("EXTEND"),   QStringLiteral("TRIM"),     QStringLiteral("BREAK"),
        QStringLiteral("PAN"),     QStringLiteral("DIST"),     QStringLiteral("CLIPPASTE"), QStringLiteral("ZOOM_WINDOW"),
        QStringLiteral("CLIPCOPY"), QStringLiteral("CLIPCUT"), QStringLiteral("WBLOCK"),   QStringLiteral("WBLOCK_WBLOK1"),
        QStringLiteral("MODIFY_TEXT"), QStringLiteral("EDIT_ATTRIBUTES"), QStringLiteral("INSERTBLOCKDIALOG"),
        QStringLiteral("HORIZONTAL DIMENTION"), QStringLiteral("VERTICAL DIMENTION"), QStringLiteral("LEADER"),
    };
    if (interactive.contains(key)) {
        lastCommand_ = key;
        running_ = true;
        const auto done = qScopeGuard([this] {
            running_ = false;
            rubberBase_.reset();
            message_->setText(kNoCommand);
        });
        if (key == QLatin1String("LINE"))
            drawLine();
        else if (key == QLatin1String("POLYLINE"))
            drawPolyline();
        else if (key == QLatin1String("CIRCLE"))
            drawCircle();
        else if (key == QLatin1String("RECTANGLE"))
            drawRectangle();
        else if (key == QLatin1String("ARC"))
            drawArc();
        else if (key == QLatin1String("TEXT"))
            drawText();
        else if (key == QLatin1String("ERASE"))
            eraseCommand();
        else if (key == QLatin1String("EXPLODE"))
            explodeCommand();
        else if (key == QLatin1String("TRIM") || key == QLatin1String("EXTEND"))
            cutCommand(key);
        else if (key == QLatin1String("BREAK"))
            breakCommand();
        else if (key == QLatin1String("PAN"))
            panCommand();
        else if (key == QLatin1String("DIST"))
            distanceCommand();
        else if (key == QLatin1String("CLIPCOPY") || key == QLatin1String("CLIPCUT"))
            clipboardCopy(key == QLatin1String("CLIPCUT"));
        else if (key == QLatin1String("CLIPPASTE"))
            clipboardPaste();
        else if (key == QLatin1String("ZOOM_WINDOW"))
            canvas_->zoomWindow();
        else if (key == QLatin1String("WBLOCK"))
            writeBlock(QString());
        else if (key == QLatin1String("WBLOCK_WBLOK1"))
            writeBlock(QStringLiteral("WBLOCK1"));
        else if (key == QLatin1String("MODIFY_TEXT"))
            modifyText();
        else if (key == QLatin1String("EDIT_ATTRIBUTES"))
            editAttributes();
        else if (key == QLatin1String("INSERTBLOCKDIALOG"))
            insertBlockDialog();
        else if (key == QLatin1String("HORIZONTAL DIMENTION"))
            dimensionCommand(0, key);
        else if (key == QLatin1String("VERTICAL DIMENTION"))
            dimensionCommand(1.57, key);
        else if (key == QLatin1String("LEADER")) {
            if (blockTest(QStringLiteral("LEADER")))
                drawLeader();
        } else
            transformCommand(key);
        return;
    }
    if (key == QLatin1String("UNDO"))
        undo();
    else if (key == QLatin1String("REDO"))
        redo();
    else if (key == QLatin1String("LAYERS"))
        layersDialog();
    else if (key == QLatin1String("REDRAW") || key == QLatin1String("REGEN")) {
        ui_->busy(true);
        // Measuring the figures again changes nothing of the drawing.
        const bool modified = canvas_->isModified();
        key == QLatin1String("REDRAW") ? canvas_->redraw() : canvas_->regenerate();
        canvas_->document()->setModified(modified);
        ui_->busy(false);
    } else if (key == QLatin1String("ZOOM_EXTENDS"))
        canvas_->zoomExtents();
    else if (key == QLatin1String("ZOOM_PREVIOUS"))
        canvas_->zoomPrevious();
    else if (key == QLatin1String("ZOOM_ALL"))
        canvas_->zoomAll();
    else if (key == QLatin1String("ZOOM_IN"))
        canvas_->zoomScale(1.2);
    else if (key == QLatin1String("ZOOM_OUT"))
        canvas_->zoomScale(0.8333333333333334);
    else if (key == QLatin1String("SELECT_STYLE")) {
        SelectStyle dialog(*this);
        dialog.exec();
    } else if (key == QLatin1String("OPEN"))
        openCommand();
    else if (key == QLatin1String("SAVE")) {
        if (!currentDrawing_.isEmpty())
            saveDrawing();
    } else if (key == QLatin1String("SAVE_AS")) {
        if (!currentDrawing_.isEmpty())
            saveAsCommand();
    } else if (key == QLatin1String("PRINT")) {
        if (!currentDrawing_.isEmpty())
            printCommand();
    }
    // Other keys ("ABOUT", "INSERT_DRI" ...) do nothing.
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
    if (!state_ || !store_)
        return;
    const std::optional<QStringList> captions = recentFileCaptions(state_->settings, *store_, RecentList::Editor);
    if (!captions) {
        ui_->message(QStringLiteral("ERROR: create TAMBRIL registry..."), Icon::Error);
        return;
    }
    for (qsizetype i = 0; i < captions->size() && i < qsizetype(recentActions_.size()); ++i) {
        recentActions_[size_t(i)]->setText(captions->at(i));
        recentActions_[size_t(i)]->setVisible(true);
    }
    recentSeparator_->setVisible(!captions->isEmpty());
}

bool FrmVectorDraw::closeFile()
{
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
    if (running_)
        canvas_->cancelInput();
    if (!QFileInfo(path).isFile()) {
        ui_->message(QStringLiteral("The drawing %1 is not there.").arg(QDir::toNativeSeparators(path)), Icon::Error);
        return false;
    }
    if (opening_)
        return false; // one open at a time
    DrawingReadResult read = readWithProgress(path);
    if (closeWhenOpened_) {
        // The window was closed while the drawing was being read: it closes now.
        closeWhenOpened_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
        return false;
    }
    if (!read.document) {
        if (!read.error.isEmpty())
            ui_->message(QStringLiteral("The drawing %1 could not be opened.").arg(QDir::toNativeSeparators(path)),
                         Icon::Error, read.error);
        return false;
    }
    const double elevation = read.document->headerNumber("$ELEVATION", 0);
    drawingScale_ = int(std::lround(elevation * 12));
    clearSelection();
    curSelFigure_ = 0;
    canvas_->setDocument(std::move(read.document));
    currentDrawing_ = QFileInfo(path).absoluteFilePath();
    Document &doc = *canvas_->document();
    doc.selectionSets[kGripSet];
    gripDragging_ = false;
    currentCommand_.clear();
    active_.textHeight = drawingScale_ != 0 ? int(std::lround(drawingScale_ * 0.1 / 12)) : 40;
    if (drawingScale_ != 0)
        active_.dimTextHeight = active_.textHeight;
    applyActiveProperties();
    doc.setModified(false);
    history_.setDocument(&doc);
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
    DrawingOpenJob job(path, dwgConverter_);
    opening_ = &job;
    QProgressDialog dialog(this);
    dialog.setWindowTitle(kCaption);
    dialog.setLabelText(QStringLiteral("Opening %1").arg(QFileInfo(path).fileName()));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    dialog.setRange(0, 100);
    dialog.setWindowModality(Qt::WindowModal);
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
    setWindowTitle(QStringLiteral("Open File: ") + QDir::toNativeSeparators(currentDrawing_) +
                   (canvas_->isModified() ? QStringLiteral(" *") : QString()));
}

bool FrmVectorDraw::saveDrawing()
{
    if (currentDrawing_.isEmpty())
        return false;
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
    history_.markSaved();
    updateCaption();
    return true;
}

bool FrmVectorDraw::saveDrawingAs(const QString &path)
{
    Document &doc = *canvas_->document();
    const QString suffix = QFileInfo(path).suffix().toUpper();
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
        if (!ok || pixels < 16 || pixels > 20000) {
            ui_->message(QStringLiteral("The width of the image is a number of pixels from 16 to 20000."), Icon::Warning);
            return false;
        }
        const QImage image = plotImage(doc, pixels);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, suffix.toLatin1().constData()) || !file.commit()) {
            ui_->message(QStringLiteral("ERROR: SaveAs..."), Icon::Error,
                         QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
            return false;
        }
        return true;
    }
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
    if (QFileInfo::exists(name) &&
        ui_->ask(QStringLiteral("The file is already existed. Do you want to overwrite it?"), Buttons::YesNo) != Answer::Yes)
        return;
    saveDrawingAs(name);
}

void FrmVectorDraw::closeEvent(QCloseEvent *event)
{
    if (opening_) {
        // A drawing is being read: that stops, and the window closes once it has.
        opening_->cancel();
        closeWhenOpened_ = true;
        event->ignore();
        return;
    }
    if (running_)
        canvas_->cancelInput();
    if (!closeFile()) {
        event->ignore();
        return;
    }
    clearSelection();
    curSelFigure_ = 0;
    event->accept();
}

// ---- active properties

void FrmVectorDraw::applyActiveProperties()
{
    Document &doc = *canvas_->document();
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
    return it == doc->selectionSets.constEnd() ? std::vector<quint32>() : *it;
}

void FrmVectorDraw::clearSelection()
{
    Document *doc = canvas_->document();
    if (!doc)
        return;
    auto it = doc->selectionSets.find(kGripSet);
    if (it != doc->selectionSets.end()) {
        for (quint32 id : *it)
            if (Entity *e = doc->entity(id))
                e->highlighted = e->gripsShown = false;
        it->clear();
    }
    if (curSelFigure_)
        if (Entity *e = doc->entity(curSelFigure_))
            e->highlighted = false;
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
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Backspace)
        return true;
    return !key.text().isEmpty() && key.text().at(0).isPrint();
}

} // namespace

bool FrmVectorDraw::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == canvas_ && event->type() == QEvent::MouseMove)
        cursor_ = canvas_->toDrawing(static_cast<QMouseEvent *>(event)->position());
    if (watched == commandBox_ && event->type() == QEvent::ShortcutOverride &&
        isUndoOrRedoKey(*static_cast<QKeyEvent *>(event))) {
        // Ctrl+Z and Ctrl+Y undo and redo the drawing, not the box's text.
        event->ignore();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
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
        QCoreApplication::sendEvent(commandBox_, event);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmVectorDraw::keyPressEvent(QKeyEvent *event)
{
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
    CallMenu(text.toUpper());
}

void FrmVectorDraw::onCanvasClick(QPointF point)
{
    if (currentDrawing_.isEmpty() || running_)
        return;
    Document &doc = *canvas_->document();
    const double tolerance = canvas_->pickTolerance();
    if (currentCommand_ == QLatin1String("INSERT TEXT")) {
        FrmTextInput dialog(*this);
        dialog.getData(point.x(), point.y());
        dialog.exec();
        commandBox_->setFocus();
        return;
    }
    if (currentCommand_ == QLatin1String("HATCH")) {
        const quint32 id = figureAt(doc, point, tolerance);
        if (!id)
            return;
        curSelFigure_ = id;
        Figure(doc, id).setHighlighted(true);
        canvas_->redraw();
        GetInfo(*this, id);
        if (Entity *e = doc.entity(id))
            e->highlighted = false;
        curSelFigure_ = 0;
        canvas_->redraw();
        return;
    }
    if (!gripDragging_) {
        const GripHit grip = gripAt(doc, point, tolerance * 1.5);
        if (grip.figure) {
            gripDrag(grip.figure, grip.grip, gripPointsOf(*doc.entity(grip.figure))[size_t(grip.grip)]);
            return;
        }
    }
    const quint32 id = figureAt(doc, point, tolerance);
    if (!id)
        return;
    Entity *e = doc.entity(id);
    e->highlighted = e->gripsShown = true;
    auto &set = doc.selectionSets[kGripSet];
    if (std::find(set.begin(), set.end(), id) == set.end())
        set.push_back(id);
    canvas_->redraw();
}

} // namespace tambril::gui
