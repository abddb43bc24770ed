/*
 * The program's main window holds one AppState and shows its project either as a row table in the
 * DataGrid or as a profile picture in the view area, never both at once. Menus, the toolbar and
 * the recent-file entries all register QActions in actions_, and after each change of what is
 * shown, states_ is told and applyStates copies its enabled and visible flags onto every
 * registered action. Opening builds the new project in a separate AppState and replaces state_
 * only once the file has opened; extraction locks the menus and toolbar while it runs. Every
 * dialog goes through runDialog, so a hook can answer dialogs in place of a person. Closing asks
 * the drawing editors, then the project, before the session's working tables are emptied.
 */
#include "gui/main/FrmMain.h"

#include "dxf/dxfRun.h"
#include "extraction/hec2Run.h"
#include "gui/editor/FrmVectorDraw.h"
#include "gui/main/FrmHeader.h"
#include "gui/main/FrmInput.h"
#include "gui/main/FrmSetUp.h"
#include "gui/main/FrmhecRasPrj.h"
#include "gui/main/dataGrid.h"
#include "gui/main/frmAbout.h"
#include "gui/main/frmOpen.h"
#include "gui/network/FrmConnect.h"
#include "gui/network/frmConnectList.h"
#include "gui/printing/FrmPrintDialog.h"
#include "gui/printing/dataPrinting.h"
#include "gui/profile/FrmBackwater.h"
#include "gui/profile/FrmLandmark.h"
#include "gui/profile/FrmPanelInfo.h"
#include "gui/profile/FrmSelectProfile.h"
#include "gui/profile/profileViewWidget.h"
#include "gui/shell/helpDesk.h"
#include "platform/pdfViewer.h"
#include "gui/shell/FrmProgress.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "profile/profileView.h"
#include "profile/workingTable.h"
#include "shell/extractionDriver.h"
#include "shell/onlineHelp.h"
#include "shell/profileCommands.h"
#include "shell/unsavedChanges.h"
#include "shell/openFile.h"
#include "shell/projectDatabase.h"
#include "shell/session.h"
#include "platform/settings.h"
#include "shell/startFile.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>

namespace tambril::gui {

namespace {

// Set as the window title at start and put back when an extraction stops on a database error.
const QString kCaption = QStringLiteral("TAMBRIL Program");

// The toolbar's buttons: caption, tooltip and image; separators have neither.
struct Button {
    Command command;
    const char *caption;
    const char *tooltip;
    const char *image;
};
// Left-to-right toolbar order; an entry with a null caption becomes a separator, which
// buildToolBar still registers under its Command so applyStates can show or hide it.
const Button kButtons[] = {
    {Command::ButtonOpen, "Open", "Open", "open"},
    {Command::ButtonSave, "Save", "Save Database", "save"},
    {Command::ButtonExtractData, "Extract", "Extract Data", "extract"},
    {Command::ButtonDatabase, "Data", "Edit Database", "database"},
    {Command::ButtonPlot, "Plot", "Create Plot", "plot"},
    {Command::ButtonSep1, nullptr, nullptr, nullptr},
    {Command::ButtonPanel, "Panel", "Set Panel(s)", "panel"},
    {Command::ButtonSep2, nullptr, nullptr, nullptr},
    {Command::ButtonZoomIn, "In", "Zoom In", "zoomin"},
    {Command::ButtonZoomOut, "Out", "Zoom Out", "zoomout"},
    {Command::ButtonPan, "Pan", "Pan", "pan"},
    {Command::ButtonFull, "Full", "Full Extent", "full"},
    {Command::ButtonSep3, nullptr, nullptr, nullptr},
    {Command::ButtonMake, "DXF", "Make DXF File", "make"},
};

} // namespace

// Help opens PDF manuals at a page through openPdfAtPage, run with this window's processes_.
FrmMain::FrmMain(AppState &state, SettingsStore &store, WorkingSession &session, Processes &processes, QWidget *parent)
    : QMainWindow(parent), state_(state), store_(store), session_(session), processes_(processes), ui_(this),
      helpDesk_(new HelpDesk(this, state.paths.programFolder, ui_,
                             [this](const QString &file, int page) { return openPdfAtPage(file, page, processes_); }))
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(QStringLiteral(":/tambril/icons/tambril.svg")));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    viewArea_ = new QWidget(central);
    viewArea_->setObjectName(QStringLiteral("profileView"));
    auto *viewLayout = new QVBoxLayout(viewArea_);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    // The view's readout handler writes panels_[2] and panels_[3], which buildStatusBar creates
    // further down; it only runs once the view emits, after construction.
    makeProfileView();
    grid_ = new DataGrid(central);
    progress_ = new QProgressBar(central);
    progress_->setRange(0, kExtractionProgressMaximum);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(16);
    // View and grid share a stretch of 1; only one of them is shown at a time, so the shown one
    // fills the space.
    layout->addWidget(viewArea_, 1);
    layout->addWidget(grid_, 1);
    layout->addStretch(0);
    layout->addWidget(progress_);
    setCentralWidget(central);
    // All three start hidden: the table or view appears once a project is shown, the bar only
    // while a HEC-RAS project is extracted.
    viewArea_->hide();
    grid_->hide();
    progress_->hide();
    ui_.setProgressBar(progress_);

    // Actions must exist before the menus look them up with action(); the toolbar and the two
    // submenus then add their own entries to actions_.
    buildActions();
    buildMenus();
    buildToolBar();
    buildStatusBar();

    connect(grid_->rowSetModel(), &RowSetModel::editRefused, this,
            [this](const QString &text, const QString &detail) { ui_.message(text, Icon::Information, detail); });

    // Loading the window: 95% of the screen, at its top-left corner.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // For a 1920x1040 available area this gives 1824x988, placed at the area's top-left.
        resize(area.width() * 95 / 100, area.height() * 95 / 100);
        move(area.topLeft());
    }
    // A fresh start: no model kind, no extraction error, no profile, panels numbered from 1.
    state_.model.modelKindName.clear();
    state_.extraction.clearError();
    state_.profile.clear();
    state_.model.modelKind = NoModel;
    state_.panels.startPanelNo = 1;
    // Loads the command states, applies them to every registered action and fills the recent-file
    // entries.
    states_.load();
    applyStates();
    listFileName();
}

FrmMain::~FrmMain() = default;

void FrmMain::makeProfileView()
{
    // A new project gets a view of its own: no zoom, mouse mode or armed command of the one before.
    delete view_;
    view_ = new ProfileViewWidget(state_, ui_, viewArea_);
    viewArea_->layout()->addWidget(view_);
    connect(view_, &ProfileViewWidget::readout, this, [this](const QString &x, const QString &y) {
        panels_[2]->setText(x);
        panels_[3]->setText(y);
    });
    // The read-out under the cursor, in a line of its own under the view.
    if (!probeLine_) {
        probeLine_ = new QLabel(viewArea_);
        probeLine_->setObjectName(QStringLiteral("profileReadout"));
        probeLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // Removing and adding it again puts it back at the layout's end, below the view just added.
    viewArea_->layout()->removeWidget(probeLine_);
    viewArea_->layout()->addWidget(probeLine_);
    probeLine_->clear();
    // Connected anew for each view, since the old view and its connection are gone.
    connect(view_, &ProfileViewWidget::probed, probeLine_, &QLabel::setText);
}

QAction *FrmMain::addCommand(Command c, const QString &text)
{
    // Inserting under a Command already present replaces the earlier action in actions_.
    auto *a = new QAction(text, this);
    actions_.insert(c, a);
    return a;
}

void FrmMain::buildActions()
{
    // Every Command value from 0 through OnlineHelp gets an action, except the two that are
    // submenus; buildMenus registers those submenus' own menu actions under these Commands.
    for (int i = 0; i <= int(Command::OnlineHelp); ++i) {
        const Command c = Command(i);
        if (c != Command::SelectRiverReach && c != Command::XsecTextOrientation)
            addCommand(c, commandText(c));
    }
    connect(action(Command::Open), &QAction::triggered, this, &FrmMain::openCommand);
    connect(action(Command::ExtractData), &QAction::triggered, this, &FrmMain::extractData);
    connect(action(Command::SaveDatabase), &QAction::triggered, this, &FrmMain::saveDatabaseCommand);
    // Printing only acts while the table is shown.
    connect(action(Command::PrintData), &QAction::triggered, this, [this] {
        if (tableShown())
            printDataCommand();
    });
    connect(action(Command::SaveDxfFile), &QAction::triggered, this, &FrmMain::saveDxfFileCommand);
    connect(action(Command::DxfEditor), &QAction::triggered, this, [this] { openDxfEditor(); });
    connect(action(Command::SetupProgram), &QAction::triggered, this, &FrmMain::setupProgram);
    connect(action(Command::CreateBlankDatabase), &QAction::triggered, this, &FrmMain::createBlankDatabase);
    connect(action(Command::Exit), &QAction::triggered, this, &FrmMain::close);
    connect(action(Command::HecrasProjectInfo), &QAction::triggered, this, &FrmMain::projectInfo);
    connect(action(Command::RecomputeCumulativeDistance), &QAction::triggered, this,
            &FrmMain::recomputeCumulativeDistance);
    connect(action(Command::EditDatabase), &QAction::triggered, this, &FrmMain::editDatabase);
    connect(action(Command::EditTitleInfo), &QAction::triggered, this, &FrmMain::editTitleInfo);
    connect(action(Command::PanelingPlotting), &QAction::triggered, this, &FrmMain::plot);
    connect(action(Command::EditPanelInfo), &QAction::triggered, this, &FrmMain::panelInfo);
    connect(action(Command::SetupBackwater), &QAction::triggered, this, &FrmMain::setupBackwater);
    connect(action(Command::SetupProfile), &QAction::triggered, this, &FrmMain::setupProfile);
    connect(action(Command::EditLandmarkTable), &QAction::triggered, this, &FrmMain::editLandmarkTable);
    // Zoom and extent commands only act while the view is shown.
    connect(action(Command::ZoomIn), &QAction::triggered, this, [this] {
        if (viewShown())
            view_->zoomIn();
    });
    connect(action(Command::ZoomOut), &QAction::triggered, this, [this] {
        if (viewShown())
            view_->zoomOut();
    });
    connect(action(Command::FullExtent), &QAction::triggered, this, [this] {
        if (viewShown())
            view_->fullExtent();
    });
    connect(action(Command::About), &QAction::triggered, this, &FrmMain::about);
    connect(action(Command::OnlineHelp), &QAction::triggered, this, &FrmMain::onlineHelp);
}

void FrmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    fileMenu_ = bar->addMenu(QStringLiteral("&File"));
    fileMenu_->addAction(action(Command::Open));
    fileMenu_->addSeparator();
    fileMenu_->addAction(action(Command::ExtractData));
    fileMenu_->addSeparator();
    fileMenu_->addAction(action(Command::SaveDatabase));
    fileMenu_->addAction(action(Command::PrintData));
    fileMenu_->addSeparator();
    fileMenu_->addAction(action(Command::SaveDxfFile));
    fileMenu_->addAction(action(Command::DxfEditor));
    fileMenu_->addSeparator();
    fileMenu_->addAction(action(Command::SetupProgram));
    fileMenu_->addAction(action(Command::CreateBlankDatabase));
    // listFileName shows this separator only when there is at least one recent file.
    recentSeparator_ = fileMenu_->addSeparator();
    // Four recent-file entries; k is the 1-based number openRecent receives.
    for (int k = 1; k <= 4; ++k) {
        QAction *a = fileMenu_->addAction(QString());
        connect(a, &QAction::triggered, this, [this, k] { openRecent(k); });
        recent_ << a;
    }
    fileMenu_->addSeparator();
    fileMenu_->addAction(action(Command::Exit));

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    view->addAction(action(Command::HecrasProjectInfo));
    view->addSeparator();
    view->addAction(action(Command::ZoomIn));
    view->addAction(action(Command::ZoomOut));
    view->addAction(action(Command::FullExtent));

    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addAction(action(Command::SetupProfile));
    edit->addAction(action(Command::SetupBackwater));
    QMenu *select = edit->addMenu(commandText(Command::SelectRiverReach));
    // Registering the submenu's own action lets applyStates enable or hide the whole submenu.
    actions_.insert(Command::SelectRiverReach, select->menuAction());
    connect(select->addAction(QStringLiteral("Select River/Reach From  Graphics")), &QAction::triggered, this,
            [this] { selectRiverReach(true); });
    connect(select->addAction(QStringLiteral("Select River/Reach From List")), &QAction::triggered, this,
            [this] { selectRiverReach(false); });
    edit->addAction(action(Command::RecomputeCumulativeDistance));
    edit->addSeparator();
    edit->addAction(action(Command::EditDatabase));
    edit->addAction(action(Command::EditTitleInfo));
    edit->addAction(action(Command::EditPanelInfo));
    edit->addAction(action(Command::EditLandmarkTable));
    QMenu *orientation = edit->addMenu(commandText(Command::XsecTextOrientation));
    actions_.insert(Command::XsecTextOrientation, orientation->menuAction());
    // The group makes the two orientation choices exclusive.
    auto *group = new QActionGroup(this);
    horizontalText_ = orientation->addAction(QStringLiteral("Horizontal Text"));
    verticalText_ = orientation->addAction(QStringLiteral("Vertical Text"));
    for (QAction *a : {horizontalText_, verticalText_}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    horizontalText_->setChecked(true);
    // Horizontal writes 0 and vertical 1 into the selection state.
    connect(horizontalText_, &QAction::triggered, this, [this] { state_.selection.verticalSectionText = 0; });
    connect(verticalText_, &QAction::triggered, this, [this] { state_.selection.verticalSectionText = 1; });
    edit->addSeparator();
    edit->addAction(action(Command::PanelingPlotting));

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(action(Command::About));
    help->addAction(action(Command::OnlineHelp));
}

void FrmMain::buildToolBar()
{
    toolBar_ = addToolBar(QStringLiteral("Toolbar"));
    toolBar_->setObjectName(QStringLiteral("toolbar"));
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar_->setIconSize(QSize(24, 24));
    for (const Button &b : kButtons) {
        QAction *a = nullptr;
        if (!b.caption) {
            a = toolBar_->addSeparator();
        } else {
            a = toolBar_->addAction(QIcon(QStringLiteral(":/tambril/icons/%1.svg").arg(QLatin1String(b.image))),
                                    QString::fromLatin1(b.caption));
            a->setToolTip(QString::fromLatin1(b.tooltip));
            const Command c = b.command;
            connect(a, &QAction::triggered, this, [this, c] { toolbarClick(c); });
        }
        // Separators get an object name too, from their own Command.
        a->setObjectName(commandText(b.command));
        // Toolbar actions sit in actions_ beside the menu ones, so applyStates governs the buttons
        // as well.
        actions_.insert(b.command, a);
    }
}

void FrmMain::buildStatusBar()
{
    // Five panels: 0 shows the last toolbar button's tooltip, 1 the file shown (stretching, at
    // least 200 wide), 2 and 3 the view's x and y readout, 4 a clock.
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        panels_[i]->setMinimumWidth(i == 1 ? 200 : 90);
    }
    statusBar()->addWidget(panels_[0]);
    statusBar()->addWidget(panels_[1], 1);
    statusBar()->addPermanentWidget(panels_[2]);
    statusBar()->addPermanentWidget(panels_[3]);
    statusBar()->addPermanentWidget(panels_[4]);
    // The clock reads like 2:05 PM; it is set at once, then once a second.
    const auto tick = [this] { panels_[4]->setText(QTime::currentTime().toString(QStringLiteral("h:mm AP"))); };
    tick();
    connect(&clock_, &QTimer::timeout, this, tick);
    clock_.start(1000);
}

QLabel *FrmMain::statusPanel(int n) const
{
    // Numbered from 1: statusPanel(2) gives panels_[1], the file panel; 0 or 6 give nullptr.
    return n >= 1 && n <= 5 ? panels_[n - 1] : nullptr;
}

bool FrmMain::tableShown() const
{
    return !grid_->isHidden();
}

bool FrmMain::viewShown() const
{
    return !viewArea_->isHidden();
}

void FrmMain::applyStates()
{
    // Each registered action, menu or toolbar, takes its enabled and visible flags from states_.
    for (auto it = actions_.constBegin(); it != actions_.constEnd(); ++it) {
        it.value()->setEnabled(states_.enabled(it.key()));
        it.value()->setVisible(states_.visible(it.key()));
    }
    // toolbarButton(false) hides the profile picture.
    if (!states_.visible(Command::ButtonZoomIn) && viewShown())
        viewArea_->hide();
}

int FrmMain::runDialog(QDialog &dialog)
{
    // With a hook the dialog is shown without a modal loop; the result is whatever accept, reject
    // or done left after the hook returned.
    if (dialogHook_) {
        // Shown without waiting: the hook answers it as a person would.
        dialog.show();
        dialogHook_(dialog);
        return dialog.result();
    }
    return dialog.exec();
}

void FrmMain::hideViewAndGrid()
{
    // The grid releases its rows before it is hidden.
    grid_->release();
    grid_->hide();
    viewArea_->hide();
}

// ---- Opening ------------------------------------------------------------------------------------

void FrmMain::openCommand()
{
    // Nothing changes until a file has opened: Cancel, or a file that does not open, leaves the
    // project shown, its table, view and edits as they were.
    grid_->commitPendingEdit();
    // Settings are read again so the dialog starts in the current default folder; an unset folder
    // gives an empty start folder.
    readSettings(state_.settings, store_);
    frmOpen dialog(state_.model.modelKind, isNotSet(state_.settings.defaultDir) ? QString() : state_.settings.defaultDir,
                   [this](const QString &path, int kind) {
                       // The flag is cleared before each attempt and set only by a refused choice;
                       // any other failure, such as declining to leave the project or a file that
                       // fails to open, returns true and closes the dialog.
                       choiceRefused_ = false;
                       openFile(path, kind);
                       // A refusal of the choice itself (no model or file) keeps the dialog open.
                       return !choiceRefused_;
                   },
                   this);
    runDialog(dialog);
}

bool FrmMain::openFile(const QString &path, int modelKind)
{
    grid_->commitPendingEdit();
    // A refused choice is told through ui_ and leaves the dialog open.
    if (!acceptOpenChoice(state_.paths, path, modelKind, ui_)) {
        choiceRefused_ = true;
        return false;
    }
    // Unsaved changes are saved through saveBeforeLeaving, left, or the open stops here.
    if (!mayLeaveProject(state_, ui_, [this] { return saveBeforeLeaving(); }))
        return false;
    // The file opens into a state of its own; the project shown stays until it has opened.
    AppState next;
    // Only paths, settings and the chosen model kind carry over into the new state.
    next.paths = state_.paths;
    next.settings = state_.settings;
    next.model.modelKind = modelKind;
    ui_.busy(true);
    // For a model that needs it, the callback runs HEC-2 with a progress window; longWorkStarted
    // hands that window to listeners.
    const bool opened = openModelFile(next, path, store_, ui_, [this](AppState &state, Ui &ui) {
        // HEC-2 runs on the work deck now, with its progress and a Cancel; what it did not finish
        // Extract Data does not read as whole.
        FrmProgress progress(QStringLiteral("Running HEC-2"), progressDelay_, this);
        Q_EMIT longWorkStarted(&progress);
        hec2Run(state.model.currentFile, state.extraction, state.settings, state.paths, processes_, ui, &progress);
    });
    ui_.busy(false);
    // Settings come back even when the open failed, keeping any change made to them during the
    // attempt.
    state_.settings = next.settings;
    if (!opened)
        return false;

    // The project shown before goes, with everything of it: its state, its table and view, what
    // the status bar said of it, its private copy of a project database.
    const QString oldCopy = state_.model.modelKind == ProjectDatabase ? state_.model.databaseName : QString();
    hideViewAndGrid();
    state_ = std::move(next);
    // The old copy is kept when the new project uses the same file name.
    if (!oldCopy.isEmpty() && oldCopy != state_.model.databaseName)
        QFile::remove(oldCopy);
    makeProfileView();
    // Panels 1, 3 and 4 are cleared; the file panel is set below and the clock runs on.
    for (QLabel *panel : {panels_[0], panels_[2], panels_[3]})
        panel->clear();
    // The orientation menu goes back to Horizontal Text for the new project.
    horizontalText_->setChecked(true);
    // States are applied once for the opening and again after opened(); bindGrid applies its own
    // in between.
    states_.openStarted();
    applyStates();
    QString shown = QDir::toNativeSeparators(state_.model.currentFile);
    // Example: a file opened read-only shows as its native path followed by " (read-only)".
    if (state_.model.readOnly)
        shown += QStringLiteral(" (read-only)");
    panels_[1]->setText(shown);
    // A project database shows its table at once; a model waits for Extract Data.
    if (modelKind == ProjectDatabase)
        bindGrid();
    states_.opened(modelKind);
    listFileName();
    applyStates();
    // The project just opened counts as saved.
    markSaved(state_);
    return true;
}

void FrmMain::openRecent(int entry)
{
    // entry is 1-based; numbers outside the four entries do nothing.
    if (entry < 1 || entry > recent_.size())
        return;
    // The path is taken back out of the entry's caption, and its model kind is worked out from the
    // path.
    const QString path = recentFileFromCaption(recent_[entry - 1]->text());
    openFile(path, modelKindOfRecentFile(path));
}

void FrmMain::openStartFile(const QStringList &arguments)
{
    // The command line gives nothing to do, a model to open, a drawing for the editor, or a
    // refusal to show.
    const StartFile f = startFileOf(arguments);
    switch (f.action) {
    case StartAction::Nothing:
        break;
    case StartAction::OpenModel:
        openFile(f.path, f.modelKind);
        break;
    case StartAction::OpenDrawing:
        openDxfEditor(f.path);
        break;
    case StartAction::Refuse:
        ui_.message(f.message, Icon::Error, f.detail);
        break;
    }
}

bool FrmMain::saveBeforeLeaving()
{
    grid_->commitPendingEdit();
    // A project database is saved where it came from; a model's extraction where the person says.
    QString target = state_.model.modelKind == ProjectDatabase ? state_.model.currentFile : QString();
    const bool ask = target.isEmpty();
    if (ask)
        target = ui_.saveFileName(QStringLiteral("Save Database"), QStringLiteral("TAMBRIL mdb files (*.mdb)"));
    // Cancel gives an empty name and a false result.
    if (target.isEmpty())
        return false;
    ui_.busy(true);
    // Only a name just chosen asks before overwriting an existing file.
    const SaveResult saved = saveDatabase(state_, target, ui_, ask ? Overwrite::Ask : Overwrite::Yes);
    ui_.busy(false);
    // Only a finished save marks the project saved and lets the caller go on.
    if (saved != SaveResult::Saved)
        return false;
    markSaved(state_);
    return true;
}

void FrmMain::listFileName()
{
    // All entries are hidden first; with two captions, entries 1 and 2 show, 3 and 4 stay hidden,
    // and the separator shows.
    recentSeparator_->setVisible(false);
    for (QAction *a : recent_)
        a->setVisible(false);
    const std::optional<QStringList> captions = recentFileCaptions(state_.settings, store_);
    // Without captions the error is told and every recent entry stays hidden.
    if (!captions) {
        ui_.message(QStringLiteral("ERROR: create TAMBRIL registry..."), Icon::Error);
        return;
    }
    for (qsizetype k = 0; k < captions->size() && k < recent_.size(); ++k) {
        recent_[k]->setText(captions->at(k));
        recent_[k]->setVisible(true);
    }
    recentSeparator_->setVisible(!captions->isEmpty());
}

void FrmMain::projectInfo()
{
    FrmhecRasPrj dialog(state_.model, this);
    runDialog(dialog);
}

// ---- Extraction ---------------------------------------------------------------------------------

void FrmMain::extractData()
{
    // The window's commands wait while an extraction runs: no second one starts meanwhile.
    if (extracting_)
        return;
    extracting_ = true;
    // Menus and toolbar are off until the extraction ends, whichever way it ends.
    menuBar()->setEnabled(false);
    toolBar_->setEnabled(false);
    // The window's own progress bar shows only for a HEC-RAS project.
    if (state_.model.modelKind == HecRasProject) {
        progress_->setValue(progress_->minimum());
        progress_->show();
    }
    // The stages' progress with a Cancel, which leaves every table as it was.
    FrmProgress feedback(QStringLiteral("Extract Data"), progressDelay_, this);
    Q_EMIT longWorkStarted(&feedback);
    // The stream choice runs once the stages are done; streamChooser_, when set, takes the place
    // of the FrmConnect window.
    ExtractionServices services{session_.database(), store_, processes_,
                                [this, &feedback](AppState &s, Ui &u) {
                                    // The stages are done: the stream is chosen in a window of its own.
                                    feedback.finish();
                                    states_.streamChoiceOffered();
                                    applyStates();
                                    if (streamChooser_) {
                                        streamChooser_(s, u);
                                        return;
                                    }
                                    FrmConnect window(s, u, this);
                                    runDialog(window);
                                },
                                {}, &feedback};
    bool ready = false;
    // Only database errors are caught here; any other exception leaves the window locked.
    try {
        ready = extractDatabase(state_, services, ui_);
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("ERROR: The extraction stopped on a database error."), Icon::Error, e.text());
        setWindowTitle(kCaption);
    }
    // The clean-up runs after success, failure or a caught database error alike.
    feedback.finish();
    progress_->hide();
    menuBar()->setEnabled(true);
    toolBar_->setEnabled(true);
    extracting_ = false;
    // Extracted data shown in the table counts as saved.
    if (ready && showTable())
        markSaved(state_); // the model's own data: nothing to save yet
    applyStates();
}

// ---- The table ----------------------------------------------------------------------------------

bool FrmMain::showTable()
{
    // When the table cannot open, the file panel shows the bare path, without a read-only mark.
    if (!OpenProfileTable(state_, ui_)) {
        panels_[1]->setText(QDir::toNativeSeparators(state_.model.currentFile));
        return false;
    }
    bindGrid();
    return true;
}

void FrmMain::printDataCommand()
{
    // The grid writes each edit through at once, so the printed rows are the ones shown.
    const QString printer = printing::printerToUse(state_.settings.printerName, installedPrinters(),
                                                   QPrinterInfo::defaultPrinterName());
    printGridData(state_.model.databaseName, workingSource(state_.model.modelKind), printer, pdfPrinter_, ui_,
                  [this](QWidget *) {
                      return ui_.saveFileName(QStringLiteral("Save Printing to a PDF File"), QStringLiteral("Print File(*.pdf)"));
                  },
                  this);
    // Emitted after printGridData returns, whatever it did.
    Q_EMIT printDataRequested();
}

FrmVectorDraw *FrmMain::openDxfEditor(const QString &path)
{
    // One editor per drawing: the one that shows it comes forward.
    const QString lastSheets =
        QFileInfo::exists(state_.sheets.lastDxfFile) ? state_.sheets.lastDxfFile : QString();
    const QString wanted = path.isEmpty() ? lastSheets : path;
    // With no path and no existing sheet file, the editor editors_.last() gives comes forward;
    // with a path, the one showing that drawing does.
    if (FrmVectorDraw *open = wanted.isEmpty() ? editors_.last() : editors_.showing(wanted)) {
        EditorWindows::bringForward(*open);
        return open;
    }
    // The editor opens the last sheet file written, when there is one; a path given is opened
    // after it (the program started on a drawing has written no sheets).
    FrmVectorDraw *editor = FrmVectorDraw::showEditor(QString(), &state_, &store_);
    editors_.add(editor);
    // The editor's boxes answer as this window's do; it prints with the program's print settings
    // and PDF printer while this window lives.
    editor->windowUi().setPrompter(ui_.prompter());
    // Its Help menu and its dialogs' Help buttons open the same manual with the same viewer.
    if (!HelpDesk::of(editor))
        new HelpDesk(editor, helpDesk_->programFolder(), editor->windowUi(), helpDesk_->viewer());
    // The QPointer lets the editor outlive this window: printing then gives nullopt, as it does
    // when the editor has no document.
    editor->setPrinting([self = QPointer<FrmMain>(this)](FrmVectorDraw &e) -> std::optional<PrintContext> {
        if (!self || !e.document())
            return std::nullopt;
        return PrintContext{*e.document(), self->printSettings_, self->state_.settings, self->store_,
                            self->pdfPrinter_, e.ui(), {}, {}, installedPrinters, {}};
    });
    Q_EMIT dxfEditorOpened(editor);
    if (!path.isEmpty())
        editor->openExistFile(path);
    return editor;
}

void FrmMain::bindGrid()
{
    // The table read depends on the model kind.
    const QString source = workingSource(state_.model.modelKind);
    try {
        db::Database d = openShownDatabase(state_);
        grid_->showRows(d.openRowSet(source), source, state_.model.databaseName);
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The profile table cannot be shown."), Icon::Error, e.text());
        return;
    }
    applyWorkingLooks();
    // Showing the table always hides the view.
    viewArea_->hide();
    grid_->show();
    states_.tableShown(state_.model.modelKind);
    applyStates();
}

void FrmMain::applyWorkingLooks()
{
    gui::applyWorkingLooks(*grid_, state_.model.modelKind, state_.model.profileNames);
}

void FrmMain::editDatabase()
{
    // Acts only while the view is shown and the table is not: it switches from picture to table.
    if (!viewShown() || tableShown())
        return;
    // Set before the table opens, so applyStates below hides the view by the ButtonZoomIn rule
    // even when showTable fails.
    states_.toolbarButton(false);
    if (showTable())
        viewArea_->hide();
    applyStates();
}

void FrmMain::saveDatabaseCommand()
{
    // A save needs the table or the view shown.
    if (!tableShown() && !viewShown())
        return;
    grid_->commitPendingEdit();
    // Always asks for a name, unlike saveBeforeLeaving.
    const QString name = ui_.saveFileName(QStringLiteral("Save Database"), QStringLiteral("TAMBRIL mdb files (*.mdb)"));
    if (name.isEmpty())
        return;
    ui_.busy(true);
    const SaveResult saved = saveDatabase(state_, name, ui_);
    ui_.busy(false);
    if (saved == SaveResult::Saved)
        markSaved(state_);
}

void FrmMain::createBlankDatabase()
{
    // The answer starts at 4 profiles; Cancel stops here.
    const std::optional<QString> answer =
        ui_.inputText(QStringLiteral("Create Blank Database"), QStringLiteral("Number of profiles:"), QStringLiteral("4"));
    if (!answer)
        return;
    // A count of 0 or less means the text was not accepted, and nothing more is asked.
    const int profiles = blankDatabaseProfiles(*answer, ui_);
    if (profiles <= 0)
        return;
    const QString name = ui_.saveFileName(QStringLiteral("Create Blank Database"), QStringLiteral("MS ACCESS Files (*.mdb)"));
    if (name.isEmpty())
        return;
    createBlankDb(state_, profiles, name, ui_);
}

void FrmMain::editTitleInfo()
{
    // A shown table with no rows gives nothing to head; with no table shown the dialog still
    // opens.
    if (tableShown() && grid_->rowSetModel()->recordCount() == 0)
        return;
    grid_->commitPendingEdit();
    try {
        // The header dialog's constructor can throw when its database will not open; the dialog
        // has already told the person.
        FrmHeader dialog(state_.model.databaseName, ui_, this);
        runDialog(dialog);
    } catch (const db::DbError &) {
        // Told by the dialog.
    }
}

void FrmMain::recomputeCumulativeDistance()
{
    // Needs a shown table with at least one row.
    if (!tableShown() || grid_->rowSetModel()->recordCount() == 0)
        return;
    grid_->commitPendingEdit();
    FrmInput dialog(this);
    runDialog(dialog);
    const std::optional<double> start = dialog.startingCumDist();
    // Cancel, or OK without a number, leaves the table as it is.
    if (!start)
        return;
    // The source the grid shows now, not one worked out again from the model kind.
    const QString source = grid_->rowSetModel()->source();
    try {
        db::Database d = openShownDatabase(state_);
        // Qualified to reach the free function rather than this member of the same name.
        tambril::recomputeCumulativeDistance(d, source, *start, state_.panels);
        // The grid reloads the rows so the new distances show, then moves to the first row.
        grid_->showRows(d.openRowSet(source), source, state_.model.databaseName);
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The cumulative distance was not recomputed."), Icon::Error, e.text());
        return;
    }
    grid_->moveFirst();
}

// ---- The view -----------------------------------------------------------------------------------

void FrmMain::plot()
{
    // A pending cell edit is written before the plot reads the rows.
    if (tableShown())
        grid_->commitPendingEdit();
    // Nothing to do when the picture is already up or there are no rows.
    if (viewShown() || grid_->rowSetModel()->recordCount() == 0)
        return;
    grid_->moveFirst();
    ui_.busy(true);
    // The panels a plot lays out and the header's default scales are the program's, not changes
    // the person made.
    bool ready = false;
    // Whatever the plot preparation changes leaves the project's saved mark as it was.
    keepingSavedMark(state_, [&] { ready = preparePlot(state_, tableShown(), ui_); });
    ui_.busy(false);
    if (!ready) {
        // On failure the Plot button is released and the table stays.
        states_.setPressed(Command::ButtonPlot, false);
        applyStates();
        return;
    }
    // The grid lets go of its rows before it is hidden, and the view takes its place.
    grid_->release();
    grid_->hide();
    states_.viewShown();
    viewArea_->show();
    applyStates();
    view_->showPlot();
    // The arrow keys, + and - move about the view at once.
    view_->setFocus();
}

void FrmMain::redrawView()
{
    // Redraws only while the view is shown; with the table up there is nothing to redraw.
    if (viewShown())
        view_->fullProfile();
}

bool FrmMain::profileShown() const
{
    // A profile counts as shown when the picture is up, or the table is up with rows.
    return viewShown() || (tableShown() && grid_->rowSetModel()->recordCount() > 0);
}

void FrmMain::panelInfo()
{
    if (!viewShown())
        return;
    FrmPanelInfo dialog(state_, ui_, this);
    // Each profileChanged the dialog sends redraws the picture while it is open.
    connect(&dialog, &FrmPanelInfo::profileChanged, this, &FrmMain::redrawView);
    runDialog(dialog);
}

void FrmMain::setupBackwater()
{
    if (!profileShown())
        return;
    grid_->commitPendingEdit();
    // The model is loaded again on OK only when the view shows it.
    FrmBackwater dialog(state_, ui_, this, viewShown());
    if (runDialog(dialog) == QDialog::Accepted)
        redrawView();
}

void FrmMain::setupProfile()
{
    if (!profileShown())
        return;
    grid_->commitPendingEdit();
    FrmSelectProfile dialog(state_, ui_, this, viewShown());
    if (runDialog(dialog) == QDialog::Accepted)
        redrawView();
}

void FrmMain::editLandmarkTable()
{
    // While the picture is up, the view edits the landmark table itself.
    if (viewShown()) {
        view_->editLandmarkTable();
        return;
    }
    if (!profileShown())
        return;
    grid_->commitPendingEdit();
    // false matches viewShown() here, as the view is not shown on this path.
    FrmLandmark dialog(state_, ui_, this, false);
    runDialog(dialog);
}

void FrmMain::selectRiverReach(bool fromGraphics)
{
    grid_->commitPendingEdit();
    // Cleared so that only a stream chosen in this window rebuilds the table.
    state_.streams.streamChosen = false;
    // A table built again from the model is not a change of the person's; edits made before it
    // stay unsaved.
    keepingSavedMark(state_, [&] {
        if (fromGraphics) {
            FrmConnect window(state_, ui_, this);
            runDialog(window);
        } else {
            frmConnectList dialog(state_, ui_, this);
            runDialog(dialog);
        }
    });
    // A chosen stream rebuilds the table; when showTable fails, both table and view stay hidden.
    if (state_.streams.streamChosen) {
        hideViewAndGrid();
        showTable();
    }
}

void FrmMain::saveDxfFileCommand()
{
    if (!viewShown())
        return;
    const QString name = ui_.saveFileName(QStringLiteral("Save DXF File"), QStringLiteral("DXF Files (*.dxf)"));
    ui_.busy(true);
    // The sheets are built from the current state and written under the chosen name.
    saveDxfFile(sheetJobOf(state_), ui_, name);
    ui_.busy(false);
}

// ---- Program ------------------------------------------------------------------------------------

void FrmMain::setupProgram()
{
    // The settings dialog edits state_.settings and the store directly.
    FrmSetUp dialog(state_.settings, store_, state_.paths.programFolder, ui_, this);
    runDialog(dialog);
}

void FrmMain::about()
{
    frmAbout dialog(this);
    runDialog(dialog);
}

void FrmMain::onlineHelp()
{
    helpDesk_->open(HelpTopic::Manual);
}

void FrmMain::toolbarClick(Command button)
{
    // Panel 1 shows the tooltip of the button just pressed.
    if (QAction *a = action(button))
        panels_[0]->setText(a->toolTip());
    switch (button) {
    case Command::ButtonOpen:
        openCommand();
        break;
    case Command::ButtonExtractData:
        extractData();
        break;
    case Command::ButtonDatabase:
        editDatabase();
        break;
    case Command::ButtonPlot:
        plot();
        break;
    case Command::ButtonSave:
        saveDatabaseCommand();
        break;
    case Command::ButtonMake:
        saveDxfFileCommand();
        break;
    case Command::ButtonPanel:
        panelInfo();
        break;
    case Command::ButtonZoomIn:
    case Command::ButtonZoomOut:
    case Command::ButtonFull:
    case Command::ButtonPan:
        // The four view buttons do nothing unless the view is shown.
        if (viewShown()) {
            if (button == Command::ButtonZoomIn)
                view_->zoomIn();
            else if (button == Command::ButtonZoomOut)
                view_->zoomOut();
            else if (button == Command::ButtonFull)
                view_->fullExtent();
            else
                view_->pan();
        }
        break;
    // Separators and any other Command fall through without action.
    default:
        break;
    }
}

void FrmMain::closeEvent(QCloseEvent *event)
{
    // The drawing editors close with the program, each asking about its unsaved changes.
    if (!closed_ && !editors_.closeAll()) {
        event->ignore();
        return;
    }
    // closed_ makes this work run once; a later close event is accepted at once.
    if (!closed_) {
        grid_->commitPendingEdit();
        // Unsaved changes are saved, left, or the window stays.
        if (!mayLeaveProject(state_, ui_, [this] { return saveBeforeLeaving(); })) {
            event->ignore();
            return;
        }
        // Set before the grid releases its rows and the clock stops, so nothing here runs twice.
        closed_ = true;
        grid_->release();
        clock_.stop();
        // Every run starts from an empty store: the working tables of the session are emptied.
        closeSession(session_);
    }
    event->accept();
}

} // namespace tambril::gui
