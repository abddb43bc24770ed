#include "app/sheets/hec2Job.h"

#include "shell/extractionDriver.h"
#include "extraction/hec2Run.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tambril::sheets {

namespace {

// HEC-2 run on the work deck as the desktop program runs it, stopped past the time limit.
bool runHec2(AppState &state, const Options &o, StderrUi &ui)
{
    const QString program = findHec2Program(state.paths.programFolder);
    if (program.isEmpty()) {
        ui.message(hec2MissingMessage(state.paths.programFolder), Icon::Error,
                   QStringLiteral("--hec2-output reads the output of HEC-2 run elsewhere."));
        return false;
    }
    Hec2Command command;
    QString problem;
    if (!hec2Command(program, hec2WorkFiles(state.paths).folder, command, problem)) {
        ui.message(problem, Icon::Error);
        return false;
    }
    ui.setCaption(QStringLiteral("Running HEC-2"));
    state.settings.hec2TimeLimit = o.hec2TimeLimit;
    SystemProcesses processes;
    // The run's failures are the batch's errors, whatever icon the desktop gives them.
    struct Failures : Ui {
        StderrUi &out;
        explicit Failures(StderrUi &u) : out(u) {}
        void message(const QString &text, Icon icon, const QString &detail) override
        {
            out.message(text, icon == Icon::Information || icon == Icon::Error ? Icon::Error : icon, detail);
        }
        Answer ask(const QString &text, Buttons buttons) override { return out.ask(text, buttons); }
        void setCaption(const QString &text) override { out.setCaption(text); }
        void setProgress(int value) override { out.setProgress(value); }
        void busy(bool on) override { out.busy(on); }
    } failures(ui);
    return hec2Run(state.model.currentFile, state.extraction, state.settings, state.paths, processes, failures);
}

} // namespace

bool extractHec2(AppState &state, WorkingSession &session, SettingsStore &store, const Options &o, StderrUi &ui)
{
    OpenModel &m = state.model;
    m.currentFile = QFileInfo(o.input).absoluteFilePath();
    m.modelKind = Hec2DataFile;
    m.modelKindName = QStringLiteral("HEC2");
    m.databaseName = state.paths.systemDatabase();

    if (o.hec2Output.isEmpty()) {
        if (!runHec2(state, o, ui))
            return false;
    } else {
        if (!writeHec2WorkDeck(state.model.currentFile, state.extraction, state.paths, ui))
            return false;
        const QString output = hec2WorkFiles(state.paths).output();
        if (!QFile::copy(o.hec2Output, output)) {
            ui.message(QStringLiteral("Cannot read the HEC-2 output %1.").arg(QDir::toNativeSeparators(o.hec2Output)),
                       Icon::Error);
            return false;
        }
    }
    // HEC-RAS is never set up or started from here.
    RecordingProcesses noPrograms;
    ExtractionServices services{session.database(), store, noPrograms, {}, {}};
    const bool ok = extractDatabase(state, services, ui);
    ui.finishProgress();
    if (!ok && !ui.sawError())
        ui.message(QStringLiteral("Extraction stopped; no sheets were made."), Icon::Error);
    return ok;
}

} // namespace tambril::sheets
