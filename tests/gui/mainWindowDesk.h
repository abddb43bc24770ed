// The desktop program's main window over a private session of its own: a program folder with the
// built system database, settings in a temporary folder, outside programs recorded, and a prompter
// that answers every box and dialog of the window from queues the test fills.
#pragma once

#include "gui/main/FrmMain.h"
#include "gui/shell/windowUi.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "shell/appState.h"
#include "shell/session.h"
#include "support/testSupport.h"

#include <QTemporaryDir>
#include <deque>
#include <memory>

namespace tambril::test {

class ScriptedPrompter : public gui::Prompter {
public:
    struct Said {
        QString text;
        Icon icon;
        Buttons buttons;
        QString detail;
    };
    Answer answer(const QString &text, Icon icon, Buttons buttons, const QString &detail) override;
    QString fileName(const QString &caption, const QString &filter, bool forSaving) override;
    std::optional<QString> text(const QString &title, const QString &label, const QString &initial) override;

    // Texts of everything said or asked, in order; cleared by take().
    QStringList texts() const;
    QStringList take();

    std::vector<Said> said;
    std::deque<Answer> answers;        // for questions; the safe answer when empty
    std::deque<QString> fileNames;     // for file dialogs; "" (cancelled) when empty
    std::deque<std::optional<QString>> typed; // for input boxes; cancelled when empty
    QStringList fileDialogs;           // captions and filters of the file dialogs asked for
};

struct MainWindowDesk {
    QTemporaryDir programFolder;
    QTemporaryDir settingsFolder;
    QTemporaryDir work; // where a test's files go
    QSettingsStore store{settingsFolder.path()};
    RecordingProcesses processes;
    AppState state;
    std::unique_ptr<WorkingSession> session;
    ScriptedPrompter prompter;
    std::unique_ptr<gui::FrmMain> window;

    MainWindowDesk();
    // The session's system database, opened anew.
    db::Database systemDb() const;
    // A copy of the bundled sample project in the work folder; its .prj file.
    QString sampleProject();
    // The sample opened and extracted: true when its Working table is shown.
    bool extractSample();
    QString workFile(const QString &name) const;
};

// The window's menu commands and toolbar buttons that are enabled and shown.
QStringList enabledCommands(const gui::FrmMain &window);

} // namespace tambril::test
