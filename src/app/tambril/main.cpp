// tambril [FILE]: the desktop program. Start-up checks the system database and reads the settings,
// the program works on a private copy of the database, a splash window hands over to the main
// window, which opens the file given.
#include "gui/main/FrmMain.h"
#include "gui/main/frmSplash.h"
#include "gui/shell/windowUi.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "shell/appState.h"
#include "shell/session.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TAMBRIL"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tambril/icons/tambril.svg")));
    using namespace tambril;

    AppState state;
    state.paths = ProgramPaths::ofExecutable();
    QSettingsStore store;
    gui::WindowUi startupUi;
    std::unique_ptr<WorkingSession> session =
        startSession(state, store, startupUi, defaultUserDataFolder());
    if (!session)
        return 1;
    SystemProcesses processes;
    gui::FrmMain window(state, store, *session, processes);
    // `tambril FILE` (a file manager's "Open with"): the file opens, or is refused with a message,
    // once the main window shows.
    const QStringList arguments = QApplication::arguments().mid(1);
    gui::FrmSplash splash([&window, arguments] {
        window.show();
        QTimer::singleShot(0, &window, [&window, arguments] { window.openStartFile(arguments); });
    });
    splash.show();
    return app.exec();
}
