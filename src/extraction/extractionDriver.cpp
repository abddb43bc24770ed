#include "extraction/extractionDriver.h"

#include "database/database.h"
#include "extraction/geometryReader.h"
#include "extraction/hec2Output.h"
#include "extraction/hecrasSetup.h"
#include "extraction/planResults.h"
#include "extraction/reportReader.h"
#include "extraction/waterElevation.h"
#include "network/connection.h"
#include "profile/culvertProcess.h"
#include "profile/postProcess.h"
#include "profile/profileChecks.h"
#include "profile/workingTable.h"
#include "shell/text.h"

#include <QFileInfo>

namespace tambril {

namespace {

// The stage values of the progress bar, as a percentage for the front end.
void progress(Ui &ui, int value)
{
    ui.setProgress(value * 100 / kExtractionProgressMaximum);
}

enum class Streams { None, One, Several };

// Which streams the extraction found; backwater notes of an earlier extraction no longer apply.
// With several streams the old Working table goes, so that no choice leaves no table.
Streams findStreams(db::Database &db)
{
    int count = 0;
    db::Statement s = db.prepare(QStringLiteral("Select Distinct [river],[reach] From [Water Elevation]"));
    while (s.step() && count < 2)
        ++count;
    s.reset();
    db.execute(QStringLiteral("DELETE * FROM BACKWATER"));
    db.execute(QStringLiteral("DELETE * FROM BACKWATERLINE"));
    if (count == 0)
        return Streams::None;
    if (count == 1)
        return Streams::One;
    if (db.hasTable(QStringLiteral("Working")))
        db.execute(QStringLiteral("DROP TABLE [Working]"));
    return Streams::Several;
}

} // namespace

bool extractHecras(AppState &state, ExtractionServices &services, Ui &ui)
{
    OpenModel &model = state.model;
    Extraction &extraction = state.extraction;
    // A model opened through its plan results file has everything there; HEC-RAS need not make a
    // report.
    const bool fromResults = !model.resultsFile.isEmpty();
    if (!fromResults && !QFileInfo(model.reportFile).isFile()) {
        const Answer a = ui.ask(QStringLiteral("The Report file (") + model.reportFile + QStringLiteral(") is missing...") +
                                    kCrLf + QStringLiteral("You need to create the report file."),
                                Buttons::YesNo);
        if (a == Answer::Yes)
            createReport(state, services.store, services.processes, ui);
        return false;
    }

    ui.busy(true);
    progress(ui, 0);
    db::Database &db = services.systemDb;
    buildWaterElevationTable(db, model.profileCount, extraction);
    if (!extraction.failed()) {
        progress(ui, 20);
        extraction.clearError();
        if (fromResults) {
            ui.setCaption(QStringLiteral("Get_Results"));
            readPlanResultsFile(db, model.resultsFile, model.profileCount, extraction, ui);
        } else {
            ui.setCaption(QStringLiteral("Get_Report"));
            // The geometry file is read first so that Master's rows take its blocked depths and
            // node names as they are written; what else it gives is applied after the report.
            const std::optional<GeometryData> geometry = parseGeometryFileAt(model.geometryFile);
            readReportFile(db, model.reportFile, model.profileCount, extraction, ui, geometry ? &*geometry : nullptr);
            if (!extraction.failed())
                readGeometryFile(db, model.geometryFile, extraction, ui, geometry ? &*geometry : nullptr);
        }
    }
    if (!extraction.failed()) {
        progress(ui, 100);
        ui.setCaption(QStringLiteral("POSTPROCESS"));
        postDataProcess(db, extraction, ui);
    }
    if (!extraction.failed()) {
        progress(ui, 248);
        ui.setCaption(QStringLiteral("CULVERTDATAPROCESS"));
        culvertDataProcess(db, model.profileCount, extraction);
    }

    if (!extraction.failed()) {
        progress(ui, kExtractionProgressMaximum);
        progress(ui, 0);
        ui.busy(false);
        Streams streams;
        try {
            streams = findStreams(db);
        } catch (const db::DbError &e) {
            ui.message(QStringLiteral("ERROR: The extracted tables cannot be read."), Icon::Error, e.text());
            return false;
        }
        if (streams == Streams::None)
            return false;
        // The profile table of the stream is checked as an engineer would before the sheets are
        // trusted; what fails is said, and the table stays as it is.
        if (streams == Streams::One) {
            const bool built = makeWorkingTb(db, model.profileCount, extraction, ui);
            if (built)
                warnAboutProfileTable(db, ui);
            return built;
        }
        try {
            selectStreamOf(model, db, ui);
        } catch (const db::DbError &e) {
            ui.message(QStringLiteral("ERROR: The extracted tables cannot be read."), Icon::Error, e.text());
            return false;
        }
        state.streams.streamChosen = false;
        if (services.chooseStream)
            services.chooseStream(state, ui);
        if (state.streams.streamChosen)
            warnAboutProfileTable(db, ui);
        return state.streams.streamChosen;
    }

    ui.busy(false);
    if (extraction.extractFailure == ExtractFailure::ReportLacksTable) {
        const Answer a = ui.ask(QStringLiteral("The Report file (") + model.reportFile +
                                    QStringLiteral(") does not have right TAMBRIL user defined table.") + kCrLf +
                                    QStringLiteral("You need to recreate the report file."),
                                Buttons::YesNo);
        if (a == Answer::Yes)
            createReport(state, services.store, services.processes, ui);
        return false;
    }
    ui.message(extraction.extractError, Icon::Information, extraction.extractErrorDetail);
    progress(ui, 0);
    return false;
}

bool extractDatabase(AppState &state, ExtractionServices &services, Ui &ui)
{
    const QString &file = state.model.currentFile;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    bool ready = false;
    if (state.model.modelKind == HecRasProject)
        ready = extractHecras(state, services, ui);
    else if (state.model.modelKind == Hec2DataFile)
        ready = services.readHec2Output ? services.readHec2Output(state, ui) : readHec2Output(state, services.systemDb, ui);
    if (ready) {
        state.panels.hScale = 500;
        state.panels.vScale = 5;
    } else {
        progress(ui, 0);
    }
    ui.setCaption(QStringLiteral("TAMBRIL Program"));
    return ready;
}

} // namespace tambril
