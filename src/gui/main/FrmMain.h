// The main window: the toolbar, the menus, the profile table (data grid) or the profile view, the
// status bar with its clock and the progress bar. Every command goes to the core; the window keeps
// the state of its commands (CommandStates) and shows it.
#pragma once

#include "gui/editor/editorWindows.h"
#include "gui/shell/windowUi.h"
#include "platform/documentViewer.h"
#include "printing/pdfPrinter.h"
#include "printing/printSettings.h"
#include "shell/appState.h"
#include "shell/commandStates.h"

#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class QVBoxLayout;

namespace tambril {
class Processes;
class SettingsStore;
class WorkingSession;
}

namespace tambril::gui {

class DataGrid;
class FrmProgress;
class FrmVectorDraw;
class HelpDesk;
class ProfileViewWidget;

class FrmMain : public QMainWindow {
    Q_OBJECT
public:
    FrmMain(AppState &state, SettingsStore &store, WorkingSession &session, Processes &processes,
            QWidget *parent = nullptr);
    ~FrmMain() override;

    WindowUi &ui() { return ui_; }
    AppState &state() { return state_; }
    const CommandStates &commandStates() const { return states_; }
    QAction *action(Command c) const { return actions_.value(c); }
    QMenu *fileMenu() const { return fileMenu_; }
    QToolBar *toolBar() const { return toolBar_; }
    DataGrid *grid() const { return grid_; }
    // The place of the profile view, below the toolbar, and the view.
    QWidget *viewArea() const { return viewArea_; }
    ProfileViewWidget *profileView() const { return view_; }
    QProgressBar *progressBar() const { return progress_; }
    QLabel *statusPanel(int n) const; // 1 the last button, 2 the open file, 3 and 4 X and Y, 5 the clock
    bool tableShown() const;
    bool viewShown() const;
    QList<QAction *> recentFileActions() const { return recent_; }

    // The stream choice among several rivers and reaches (the connection window): sets
    // streams.streamChosen when it built a Working table.
    void setStreamChooser(std::function<void(AppState &, Ui &)> chooser) { streamChooser_ = std::move(chooser); }
    // Opens the manual for this window, its dialogs and the drawing editors it opens; its viewer
    // is the desktop's PDF viewer, started through the window's processes.
    HelpDesk &helpDesk() const { return *helpDesk_; }
    // What a modal dialog of the window does before it waits (tests answer it here); null to leave it.
    void setDialogHook(std::function<void(QDialog &)> hook) { dialogHook_ = std::move(hook); }
    // How long work runs before its progress window shows, in milliseconds.
    void setProgressDelay(int ms) { progressDelay_ = ms; }

    // The commands.
    // Open: the dialog; Cancel leaves everything as it was.
    void openCommand();
    // Opens a file of a model kind as the dialog's OK does: after the question about unsaved
    // changes, and only when the file opens does it replace the project shown. True when it opened.
    bool openFile(const QString &path, int modelKind);
    void openRecent(int entry); // 1 to 4
    // The file the program was started on (its arguments): a model opens as Open opens it, a
    // drawing in the drawing editor; any other is refused with a message. Called once the window shows.
    void openStartFile(const QStringList &arguments);
    // The drawing editor, on the last sheet file written when there is one, then on path when given;
    // an editor that already shows that drawing (or, with none to open, any editor) is brought
    // forward instead.
    FrmVectorDraw *openDxfEditor(const QString &path = QString());
    // The drawing editors open, in the order opened.
    std::vector<FrmVectorDraw *> dxfEditors() const { return editors_.open(); }
    void extractData();
    void editDatabase();
    void saveDatabaseCommand();
    void createBlankDatabase();
    void editTitleInfo();
    void recomputeCumulativeDistance();
    void plot();
    void saveDxfFileCommand();
    void setupProgram();
    void panelInfo();
    void setupBackwater();
    void setupProfile();
    void editLandmarkTable();
    // "Select River/Reach From  Graphics" (true) or "From List".
    void selectRiverReach(bool fromGraphics);
    void projectInfo();
    void about();
    void onlineHelp();
    // The toolbar's click dispatch by button.
    void toolbarClick(Command button);
    // Rebuilds the recent-file entries of the File menu.
    void listFileName();
    // Shows the Working table of databaseName in the grid; false when it cannot be shown.
    bool showTable();

Q_SIGNALS:
    // Commands whose windows live elsewhere.
    void printDataRequested();
    // The drawing editor was opened (before it reads the drawing it was asked for).
    void dxfEditorOpened(FrmVectorDraw *editor);
    // Long work (Extract Data, a HEC-2 run) began; its progress window, before it shows.
    void longWorkStarted(FrmProgress *progress);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void makeProfileView();
    // The question before the project is left: Yes saves a project database where it came from,
    // a model's extraction where the person says. True when saved.
    bool saveBeforeLeaving();
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void applyStates();
    void bindGrid();
    void applyWorkingLooks();
    void hideViewAndGrid();
    void printDataCommand();
    // The table shown with rows, or the view shown: what the profile and backwater setups need.
    bool profileShown() const;
    void redrawView();
    int runDialog(QDialog &dialog);
    QAction *addCommand(Command c, const QString &text);

    AppState &state_;
    SettingsStore &store_;
    WorkingSession &session_;
    Processes &processes_;
    WindowUi ui_;
    // The PDF printer keeps its settings (file name, document information) from one print to the next.
    DesktopViewer viewer_;
    printing::PdfPrinter pdfPrinter_{viewer_};
    printing::PrintSettings printSettings_;
    EditorWindows editors_;
    CommandStates states_;
    QHash<Command, QAction *> actions_;
    QList<QAction *> recent_;
    QAction *recentSeparator_ = nullptr;
    QAction *horizontalText_ = nullptr;
    QAction *verticalText_ = nullptr;
    QMenu *fileMenu_ = nullptr;
    QToolBar *toolBar_ = nullptr;
    DataGrid *grid_ = nullptr;
    QWidget *viewArea_ = nullptr;
    ProfileViewWidget *view_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QLabel *panels_[5] = {};
    QLabel *probeLine_ = nullptr; // the profile view's read-out under the cursor
    QTimer clock_;
    bool extracting_ = false;
    bool choiceRefused_ = false; // the last openFile refused the Open dialog's choice itself
    int progressDelay_ = 400;
    bool closed_ = false;
    std::function<void(AppState &, Ui &)> streamChooser_;
    HelpDesk *helpDesk_ = nullptr;
    std::function<void(QDialog &)> dialogHook_;
};

} // namespace tambril::gui
