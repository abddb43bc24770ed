/*
 * Implements the scripted prompter and the test desk around the main window. ScriptedPrompter logs
 * every message, file dialog and input box, and replies from its queues front-first, falling back
 * to cancel or the safe answer when a queue is empty. MainWindowDesk copies the built system
 * database into its program folder and starts a session over it. Only then does it build FrmMain
 * and hand it the prompter, so window stays null when the session fails.
 */
#include "mainWindowDesk.h"
#include "support/testSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>

namespace tambril::test {

Answer ScriptedPrompter::answer(const QString &text, Icon icon, Buttons buttons, const QString &detail)
{
    said.push_back({text, icon, buttons, detail});
    // A box with only Ok never takes a queued answer: queuing {Yes} and then showing a message and
    // a question gives Yes to the question.
    if (buttons == Buttons::Ok || answers.empty())
        return safeAnswer(buttons);
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

QString ScriptedPrompter::fileName(const QString &caption, const QString &filter, bool)
{
    fileDialogs << caption + QStringLiteral(" | ") + filter;
    if (fileNames.empty())
        return QString();
    const QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

std::optional<QString> ScriptedPrompter::text(const QString &title, const QString &label, const QString &initial)
{
    // Input boxes are recorded in said as well, joined as title | label | initial, so texts()
    // lists them among the messages in the order they were asked.
    said.push_back({title + QStringLiteral(" | ") + label + QStringLiteral(" | ") + initial, Icon::None, Buttons::OkCancel,
                    QString()});
    if (typed.empty())
        return std::nullopt;
    const std::optional<QString> t = typed.front();
    typed.pop_front();
    return t;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Said &s : said)
        out << s.text;
    return out;
}

QStringList ScriptedPrompter::take()
{
    const QStringList out = texts();
    said.clear();
    return out;
}

MainWindowDesk::MainWindowDesk()
{
    const QString mdb = QDir(programFolder.path()).filePath(QStringLiteral("tambril.mdb"));
    if (!QFile::copy(builtSystemDatabase(), mdb))
        ADD_FAILURE() << "cannot copy the system database";
    // Leaves the copy readable and writable by its owner.
    QFile(mdb).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    state.paths.programFolder = programFolder.path();
    RecordingUi startUi;
    session = startSession(state, store, startUi, QDir(settingsFolder.path()).filePath(QStringLiteral("user")));
    if (!session) {
        ADD_FAILURE() << "the session did not start: " << startUi.messageTexts().join(QLatin1Char('|')).toStdString();
        // Without a session no window is built, so window stays null for the rest of the test.
        return;
    }
    window = std::make_unique<gui::FrmMain>(state, store, *session, processes);
    window->ui().setPrompter(&prompter);
}

db::Database MainWindowDesk::systemDb() const
{
    return db::Database::open(session->path());
}

QString MainWindowDesk::sampleProject()
{
    const QDir from(tambril::test::sourcePath(QStringLiteral("examples/sample")));
    const QString to = QDir(work.path()).filePath(QStringLiteral("sample"));
    QDir().mkpath(to);
    // Copies only the files at the top of the sample folder; subfolders are not copied.
    for (const QString &f : from.entryList(QDir::Files))
        QFile::copy(from.filePath(f), QDir(to).filePath(f));
    return QDir(to).filePath(QStringLiteral("sample.prj"));
}

bool MainWindowDesk::extractSample()
{
    if (!window->openFile(sampleProject(), HecRasProject))
        return false;
    window->extractData();
    // Success is judged by the table being shown, not by anything extractData returns.
    return window->tableShown();
}

QString MainWindowDesk::workFile(const QString &name) const
{
    return QDir(work.path()).filePath(name);
}

QStringList enabledCommands(const gui::FrmMain &window)
{
    QStringList out;
    for (int i = 0; i < kCommandCount; ++i) {
        const Command c = Command(i);
        const QAction *a = window.action(c);
        if (a && a->isEnabled() && a->isVisible() && !a->isSeparator())
            out << (isToolbarButton(c) ? QStringLiteral("[%1]").arg(commandText(c)) : commandText(c));
    }
    return out;
}

} // namespace tambril::test
