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
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "profile/profileView.h"
#include "profile/workingTable.h"
#include "shell/extractionDriver.h"
#include "shell/onlineHelp.h"
#include "shell/openFile.h"
#include "shell/projectDatabase.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/startFile.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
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
#include <QUrl>
#include <QVBoxLayout>

namespace tambril::gui {

namespace {

const QString kCaption = QStringLiteral("TAMBRIL Program");

// The toolbar's buttons: caption, tooltip and image; separators have neither.
struct Button {
    Command command;
    const char *caption;
    const char *tooltip;
    const char *image;
};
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

FrmMain::FrmMain(AppState &state, SettingsStore &store, WorkingSession &session, Processes &processes, QWidget *parent)
    : QMainWindow(parent), state_(state), store_(store), session_(session), processes_(processes), ui_(this),
      documentOpener_([](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); })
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
    view_ = new ProfileViewWidget(state_, ui_, viewArea_);
    viewLayout->addWidget(view_);
    grid_ = new DataGrid(central);
    progress_ = new QProgressBar(central);
    progress_->setRange(0, kExtractionProgressMaximum);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(16);
    layout->addWidget(viewArea_, 1);
    layout->addWidget(grid_, 1);
    layout->addStretch(0);
    layout->addWidget(progress_);
    setCentralWidget(central);
    viewArea_->hide();
    grid_->hide();
    progress_->hide();
    ui_.setProgressBar(progress_);

    buildActions();
    buildMenus();
    buildToolBar();
    buildStatusBar();

    connect(view_, &ProfileViewWidget::readout, this, [this](const QString &x, const QString &y) {
        panels_[2]->setText(x);
        panels_[3]->setText(y);
    });
    connect(grid_->rowSetModel(), &RowSetModel::editRefused, this,
            [this](const QString &text, const QString &detail) { ui_.message(text, Icon::Information, detail); });

    // Loading the window: 95% of the screen, at its top-left corner.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(area.width() * 95 / 100, area.height() * 95 / 100);
        move(area.topLeft());
    }
    state_.model.modelKindName.clear();
    state_.extraction.clearError();
    state_.profile.clear();
    state_.model.modelKind = NoModel;
    state_.panels.startPanelNo = 1;
    states_.load();
    applyStates();
    listFileName();
}

FrmMain::~FrmMain() = default;

QAction *FrmMain::addCommand(Command c, const QString &text)
{
    auto *a = new QAction(text, this);
    actions_.insert(c, a);
    return a;
}

void FrmMain::buildActions()
{
    for (int i = 0; i <= int(Command::OnlineHelp); ++i) {
        const Command c = Command(i);
        if (c != Command::SelectRiverReach && c != Command::XsecTextOrientation)
            addCommand(c, commandText(c));
    }
    connect(action(Command::Open), &QAction::triggered, this, &FrmMain::openCommand);
    connect(action(Command::ExtractData), &QAction::triggered, this, &FrmMain::extractData);
    connect(action(Command::SaveDatabase), &QAction::triggered, this, &FrmMain::saveDatabaseCommand);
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
    recentSeparator_ = fileMenu_->addSeparator();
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
    auto *group = new QActionGroup(this);
    horizontalText_ = orientation->addAction(QStringLiteral("Horizontal Text"));
    verticalText_ = orientation->addAction(QStringLiteral("Vertical Text"));
    for (QAction *a : {horizontalText_, verticalText_}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    horizontalText_->setChecked(true);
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
        a->setObjectName(commandText(b.command));
        actions_.insert(b.command, a);
    }
}

void FrmMain::buildStatusBar()
{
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
    const auto tick = [this] { panels_[4]->setText(QTime::currentTime().toString(QStringLiteral("h:mm AP"))); };
    tick();
    connect(&clock_, &QTimer::timeout, this, tick);
    clock_.start(1000);
}

QLabel *FrmMain::statusPanel(int n) const
{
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
    grid_->release();
    grid_->hide();
    viewArea_->hide();
}

// ---- Opening ------------------------------------------------------------------------------------

void FrmMain::openCommand()
{
    hideViewAndGrid();
    state_.profile.clear();
    state_.model.clearProject();
    state_.model.modelKindName.clear();
    states_.openStarted();
    applyStates();
    readSettings(state_.settings, store_);
    frmOpen dialog(state_.model.modelKind, isNotSet(state_.settings.defaultDir) ? QString() : state_.settings.defaultDir,
                   [this](const QString &path, int kind) {
                       const bool opened = openFile(path, kind);
                       // A refusal of the choice itself (no model or file) keeps the dialog open.
                       return opened || !state_.model.currentFile.isEmpty();
                   },
                   this);
    connect(&dialog, &frmOpen::fileClicked, this, [this] {
        states_.setVisible(Command::HecrasProjectInfo, false);
        applyStates();
    });
    // Cancel: nothing is open.
    if (runDialog(dialog) != QDialog::Accepted) {
        state_.model.currentFile.clear();
        panels_[1]->clear();
        panels_[0]->clear();
    }
}

bool FrmMain::openFile(const QString &path, int modelKind)
{
    states_.openStarted();
    hideViewAndGrid();
    applyStates();
    state_.sheets.lastDxfFile.clear();
    state_.model.modelKind = modelKind;
    ui_.busy(true);
    // A HEC-2 data file is copied for HEC-2 with the summary request and HEC-2 is started on it.
    const bool opened = openModelFile(state_, path, store_, ui_,
                                      [this](AppState &state, Ui &ui) { hec2Run(state, processes_, ui); });
    ui_.busy(false);
    panels_[1]->setText(QDir::toNativeSeparators(state_.model.currentFile));
    if (state_.model.currentFile.isEmpty())
        panels_[0]->clear();
    if (opened) {
        if (modelKind == ProjectDatabase)
            bindGrid();
        states_.opened(modelKind);
        listFileName();
    }
    applyStates();
    return opened;
}

void FrmMain::openRecent(int entry)
{
    if (entry < 1 || entry > recent_.size())
        return;
    const QString path = recentFileFromCaption(recent_[entry - 1]->text());
    state_.panels.startPanelNo = 1;
    state_.model.modelKind = NoModel;
    states_.toolbarButton(false);
    openFile(path, modelKindOfRecentFile(path));
}

void FrmMain::openStartFile(const QStringList &arguments)
{
    const StartFile f = startFileOf(arguments);
    switch (f.action) {
    case StartAction::Nothing:
        break;
    case StartAction::OpenModel:
        state_.panels.startPanelNo = 1;
        state_.model.modelKind = NoModel;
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

void FrmMain::listFileName()
{
    recentSeparator_->setVisible(false);
    for (QAction *a : recent_)
        a->setVisible(false);
    const std::optional<QStringList> captions = recentFileCaptions(state_.settings, store_);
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
    menuBar()->setEnabled(false);
    toolBar_->setEnabled(false);
    if (state_.model.modelKind == HecRasProject) {
        progress_->setValue(progress_->minimum());
        progress_->show();
    }
    ExtractionServices services{session_.database(), store_, processes_,
                                [this](AppState &s, Ui &u) {
                                    states_.streamChoiceOffered();
                                    applyStates();
                                    if (streamChooser_) {
                                        streamChooser_(s, u);
                                        return;
                                    }
                                    FrmConnect window(s, u, this);
                                    runDialog(window);
                                },
                                {}};
    bool ready = false;
    try {
        ready = extractDatabase(state_, services, ui_);
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("ERROR: The extraction stopped on a database error."), Icon::Error, e.text());
        setWindowTitle(kCaption);
    }
    progress_->hide();
    menuBar()->setEnabled(true);
    toolBar_->setEnabled(true);
    extracting_ = false;
    if (ready)
        showTable();
    applyStates();
}

// ---- The table ----------------------------------------------------------------------------------

bool FrmMain::showTable()
{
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
    QString printer = state_.settings.printerName;
    if (printer.isEmpty())
        printer = QPrinterInfo::defaultPrinterName();
    if (printer.isEmpty())
        printer = printing::kPdfPrinterName;
    printGridData(state_.model.databaseName, workingSource(state_.model.modelKind), printer, pdfPrinter_, ui_, {}, this);
    Q_EMIT printDataRequested();
}

FrmVectorDraw *FrmMain::openDxfEditor(const QString &path)
{
    // The editor opens the last sheet file written, when there is one; a path given is opened
    // after it (the program started on a drawing has written no sheets).
    FrmVectorDraw *editor = FrmVectorDraw::showEditor(QString(), &state_, &store_);
    // The editor's boxes answer as this window's do; its Print comes back here while this window lives.
    editor->windowUi().setPrompter(ui_.prompter());
    editor->setPrintHandler([self = QPointer<FrmMain>(this)](FrmVectorDraw &e) {
        if (self)
            self->printFromEditor(e);
    });
    Q_EMIT dxfEditorOpened(editor);
    if (!path.isEmpty())
        editor->openExistFile(path);
    return editor;
}

void FrmMain::printFromEditor(FrmVectorDraw &editor)
{
    drawing::Document *doc = editor.document();
    if (!doc)
        return;
    DrawingCanvas &canvas = editor.canvas();
    const QPointF a = canvas.toDrawing(QPointF(0, 0));
    const QPointF b = canvas.toDrawing(QPointF(canvas.width(), canvas.height()));
    drawing::Box view;
    view.x0 = std::min(a.x(), b.x());
    view.y0 = std::min(a.y(), b.y());
    view.x1 = std::max(a.x(), b.x());
    view.y1 = std::max(a.y(), b.y());
    // "Pick <": the window's corners picked on the editor's canvas while the dialog is away.
    const QPointer<FrmVectorDraw> picker(&editor);
    const auto pickWindow = [picker](printing::PrintSettings &settings) {
        QPointF first, second;
        if (!picker || !picker->pickPrintWindow(first, second))
            return false;
        printing::selectDrawArea(settings, first, second);
        return true;
    };
    PrintContext context{*doc, printSettings_, state_.settings, store_, pdfPrinter_, editor.ui(), pickWindow, {}, installedPrinters};
    printDraw(context, view, editor.drawingScale(), &editor);
}

void FrmMain::bindGrid()
{
    const QString source = workingSource(state_.model.modelKind);
    try {
        db::Database d = openShownDatabase(state_);
        grid_->showRows(d.openRowSet(source), source, state_.model.databaseName);
    } catch (const db::DbError &e) {
        ui_.message(QStringLiteral("The profile table cannot be shown."), Icon::Error, e.text());
        return;
    }
    applyWorkingLooks();
    viewArea_->hide();
    grid_->show();
    states_.tableShown(state_.model.modelKind);
    applyStates();
}

void FrmMain::applyWorkingLooks()
{
    RowSetModel *model = grid_->rowSetModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString name = model->headerData(c, Qt::Horizontal).toString();
        const WorkingColumnRule rule = workingColumnRule(name, state_.model.modelKind);
        ColumnLook &look = model->look(name);
        look.hidden = rule.hidden;
        look.locked = !rule.editable;
        look.background = rule.highlighted ? QColor::fromRgb(highlightColour) : QColor();
        look.dropDown = rule.choices;
    }
    grid_->applyLooks();
}

void FrmMain::editDatabase()
{
    if (!viewShown() || tableShown())
        return;
    states_.toolbarButton(false);
    if (showTable())
        viewArea_->hide();
    applyStates();
}

void FrmMain::saveDatabaseCommand()
{
    if (!tableShown() && !viewShown())
        return;
    grid_->commitPendingEdit();
    const QString name = ui_.saveFileName(QStringLiteral("Save Database"), QStringLiteral("TAMBRIL mdb files (*.mdb)"));
    if (name.isEmpty())
        return;
    ui_.busy(true);
    saveDatabase(state_, name, ui_);
    ui_.busy(false);
}

void FrmMain::createBlankDatabase()
{
    const std::optional<QString> answer =
        ui_.inputText(QStringLiteral("Create Blank Database"), QStringLiteral("Number of profiles:"), QStringLiteral("4"));
    if (!answer)
        return;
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
    if (tableShown() && grid_->rowSetModel()->recordCount() == 0)
        return;
    grid_->commitPendingEdit();
    try {
        FrmHeader dialog(state_.model.databaseName, ui_, this);
        runDialog(dialog);
    } catch (const db::DbError &) {
        // Told by the dialog.
    }
}

void FrmMain::recomputeCumulativeDistance()
{
    if (!tableShown() || grid_->rowSetModel()->recordCount() == 0)
        return;
    grid_->commitPendingEdit();
    FrmInput dialog(this);
    runDialog(dialog);
    const std::optional<double> start = dialog.startingCumDist();
    if (!start)
        return;
    const QString source = grid_->rowSetModel()->source();
    try {
        db::Database d = openShownDatabase(state_);
        tambril::recomputeCumulativeDistance(d, source, *start, state_.panels);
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
    if (tableShown())
        grid_->commitPendingEdit();
    if (viewShown() || grid_->rowSetModel()->recordCount() == 0)
        return;
    grid_->moveFirst();
    ui_.busy(true);
    const bool ready = preparePlot(state_, tableShown(), ui_);
    ui_.busy(false);
    if (!ready) {
        states_.setPressed(Command::ButtonPlot, false);
        applyStates();
        return;
    }
    grid_->release();
    grid_->hide();
    states_.viewShown();
    viewArea_->show();
    applyStates();
    view_->showPlot();
}

void FrmMain::redrawView()
{
    if (viewShown())
        view_->fullProfile();
}

bool FrmMain::profileShown() const
{
    return viewShown() || (tableShown() && grid_->rowSetModel()->recordCount() > 0);
}

void FrmMain::panelInfo()
{
    if (!viewShown())
        return;
    FrmPanelInfo dialog(state_, ui_, this);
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
    if (viewShown()) {
        view_->editLandmarkTable();
        return;
    }
    if (!profileShown())
        return;
    grid_->commitPendingEdit();
    FrmLandmark dialog(state_, ui_, this, false);
    runDialog(dialog);
}

void FrmMain::selectRiverReach(bool fromGraphics)
{
    grid_->commitPendingEdit();
    state_.streams.streamChosen = false;
    if (fromGraphics) {
        FrmConnect window(state_, ui_, this);
        runDialog(window);
    } else {
        frmConnectList dialog(state_, ui_, this);
        runDialog(dialog);
    }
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
    saveDxfFile(state_, ui_, name);
    ui_.busy(false);
}

// ---- Program ------------------------------------------------------------------------------------

void FrmMain::setupProgram()
{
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
    openOnlineHelp(state_.paths.programFolder, documentOpener_, ui_);
}

void FrmMain::toolbarClick(Command button)
{
    if (QAction *a = action(button))
        panels_[0]->setText(a->toolTip());
    switch (button) {
    case Command::ButtonOpen:
        state_.sheets.lastDxfFile.clear();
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
    default:
        break;
    }
}

void FrmMain::closeEvent(QCloseEvent *event)
{
    if (!closed_) {
        closed_ = true;
        grid_->release();
        clock_.stop();
        // Every run starts from an empty store: the working tables of the session are emptied.
        closeSession(session_);
    }
    event->accept();
}

} // namespace tambril::gui
