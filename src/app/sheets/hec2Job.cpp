#include "app/sheets/hec2Job.h"

#include "extraction/hec2Run.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "shell/extractionDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>

namespace tambril::sheets {

namespace {

// HEC-2 started on the work deck as the desktop program starts it, but waited for.
bool runHec2(AppState &state, StderrUi &ui)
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
    if (!writeHec2WorkDeck(state, ui))
        return false;
    ui.setCaption(QStringLiteral("Running HEC-2"));
    QProcess hec2;
    hec2.setWorkingDirectory(command.folder);
    hec2.setStandardInputFile(QProcess::nullDevice());
    hec2.setStandardOutputFile(QProcess::nullDevice());
    hec2.start(command.program, command.arguments);
    if (!hec2.waitForStarted() || !hec2.waitForFinished(-1)) {
        ui.message(QStringLiteral("HEC-2 (") + QDir::toNativeSeparators(program) + QStringLiteral(") could not be run."),
                   Icon::Error, hec2.errorString());
        return false;
    }
    const QString shown = QDir::toNativeSeparators(program);
    const QString ended = hec2.exitStatus() != QProcess::NormalExit
                              ? QStringLiteral("HEC-2 (%1) ended abnormally").arg(shown)
                          : hec2.exitCode() != 0 ? QStringLiteral("HEC-2 (%1) ended with exit code %2").arg(shown).arg(hec2.exitCode())
                                                 : QString();
    if (ended.isEmpty())
        return true;
    const QString output = existingWorkFile(hec2WorkFiles(state.paths).output());
    if (!QFileInfo(output).isFile()) {
        ui.message(ended + QStringLiteral(" and wrote no output."), Icon::Error,
                   QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(output), qt_error_string(ENOENT)));
        return false;
    }
    ui.message(ended + QStringLiteral("; its output is read as far as it goes."), Icon::Warning);
    return true;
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
        if (!runHec2(state, ui))
            return false;
    } else {
        if (!writeHec2WorkDeck(state, ui))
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
