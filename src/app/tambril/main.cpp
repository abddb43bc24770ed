// tambril: the desktop program. Start-up checks the system database and reads the settings, the
// program works on a private copy of the database, a splash window hands over to the main window.
#include "gui/main/FrmMain.h"
#include "gui/main/frmSplash.h"
#include "gui/shell/windowUi.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "shell/session.h"

#include <QApplication>
#include <QStandardPaths>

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
        startSession(state, store, startupUi, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!session)
        return 1;
    SystemProcesses processes;
    gui::FrmMain window(state, store, *session, processes);
    gui::FrmSplash splash([&window] { window.show(); });
    splash.show();
    return app.exec();
}
