// A real HEC-RAS project opened over a fresh copy of the system database, with HEC-RAS's settings
// in a temporary folder and outside programs recorded instead of started: what a test needs to
// run Extract Data and what follows it.
#pragma once

#include "extraction/projectFiles.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "shell/appState.h"
#include "shell/extractionDriver.h"
#include "shell/openFile.h"
#include "support/testSupport.h"

namespace tambril::test {

// The program's state over a fresh copy of the system database, HEC-RAS's settings in a temporary
// folder and outside programs recorded: a desk for opening a model and running Extract Data.
struct ExtractionDesk {
    SystemDatabaseCopy copy;
    QTemporaryDir settingsDir;
    QSettingsStore store{settingsDir.path()};
    RecordingProcesses processes;
    RecordingUi ui;
    AppState state;
    db::Database systemDb = db::Database::open(copy.path());
    ExtractionServices services{systemDb, store, processes, {}, {}};

    ExtractionDesk()
    {
        state.paths.programFolder = copy.folder();
        state.model.modelKind = HecRasProject;
    }
    db::Database open() const { return db::Database::open(copy.path()); }
};

struct OpenedHecRasProject : ExtractionDesk {
    explicit OpenedHecRasProject(const QString &projectFile)
    {
        state.model.currentFile = state.model.hecrasProjectFile = projectFile;
        RecordingUi openUi;
        OpenHecRasFile(state.model, openUi);
        state.model.databaseName = copy.path();
    }
};

// A project or a plan results file opened as the Open dialog's HEC-RAS choice opens it; what the
// open said is in ui.
struct OpenedHecRasModel : ExtractionDesk {
    bool opened = false;
    explicit OpenedHecRasModel(const QString &file)
    {
        state.model.currentFile = file;
        opened = openHecRasModel(state.model, ui);
        state.model.databaseName = copy.path();
    }
};

} // namespace tambril::test
