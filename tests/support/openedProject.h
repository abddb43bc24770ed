// A real HEC-RAS project opened over a fresh copy of the system database, with HEC-RAS's settings
// in a temporary folder and outside programs recorded instead of started: what a test needs to
// run Extract Data and what follows it.
#pragma once

#include "extraction/extractionDriver.h"
#include "extraction/projectFiles.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "support/testSupport.h"

namespace tambril::test {

struct OpenedHecRasProject {
    SystemDatabaseCopy copy;
    QTemporaryDir settingsDir;
    QSettingsStore store{settingsDir.path()};
    RecordingProcesses processes;
    RecordingUi ui;
    AppState state;
    db::Database systemDb = db::Database::open(copy.path());
    ExtractionServices services{systemDb, store, processes, {}, {}};

    explicit OpenedHecRasProject(const QString &projectFile)
    {
        state.paths.programFolder = copy.folder();
        state.model.currentFile = state.model.hecrasProjectFile = projectFile;
        state.model.modelKind = HecRasProject;
        RecordingUi openUi;
        OpenHecRasFile(state.model, openUi);
        state.model.databaseName = copy.path();
    }
    db::Database open() const { return db::Database::open(copy.path()); }
};

} // namespace tambril::test
