// A real HEC-RAS project opened over a fresh copy of the system database, with HEC-RAS's settings
// in a temporary folder and outside programs recorded instead of started: what a test needs to
// run Extract Data and what follows it.
#pragma once

#include "extraction/hec2Run.h"
#include "extraction/projectFiles.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "shell/appState.h"
#include "shell/extractionDriver.h"
#include "shell/openFile.h"
#include "support/testSupport.h"

#include <QFile>
#include <QTemporaryDir>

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

// The desk of a HEC-2 run: the program folder holds a HEC-2 program (never run: starts are
// recorded), the work files go to a folder of the test's own.
struct Hec2Desk : ExtractionDesk {
    QTemporaryDir programDir, workDir;
    QString program;

    explicit Hec2Desk(const char *programName = "hec2")
    {
        state.paths.programFolder = programDir.path();
        state.paths.systemDatabaseFile = copy.path();
        state.paths.scratchFolder = workDir.path();
        state.model.modelKind = Hec2DataFile;
        program = programDir.filePath(QLatin1String(programName));
        copyBytes(QByteArray("#!/bin/sh\n"), program);
    }
    bool open(const QString &deck)
    {
        return openModelFile(state, deck, store, ui, [this](AppState &s, Ui &u) {
            hec2Run(s.model.currentFile, s.extraction, s.settings, s.paths, processes, u);
        });
    }
    // What HEC-2 would have written.
    void hec2Wrote(const QString &output)
    {
        QFile in(output);
        copyBytes(in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray(), hec2WorkFiles(state.paths).output());
    }
    bool extract() { return extractDatabase(state, services, ui); }

private:
    static void copyBytes(const QByteArray &bytes, const QString &path)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
};

} // namespace tambril::test
