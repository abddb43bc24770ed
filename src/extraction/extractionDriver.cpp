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

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace tambril {

namespace {

// The stage values of the progress bar, as a percentage for the front end.
void progress(Ui &ui, int value)
{
    ui.setProgress(value * 100 / kExtractionProgressMaximum);
}

enum class Streams { None, One, Several };

// Which streams the extraction found (river and reach compared without regard to case, as the
// tables compare them); backwater notes of an earlier extraction no longer apply. With several
// streams the old Working table goes, so that no choice leaves no table.
Streams findStreams(db::Database &db, const std::vector<WaterElevationRecord> &rows)
{
    QSet<QString> streams;
    for (const WaterElevationRecord &r : rows) {
        streams.insert(r.river.toLower() + QLatin1Char('\x1f') + r.reach.toLower());
        if (streams.size() > 1)
            break;
    }
    db.execute(QStringLiteral("DELETE * FROM BACKWATER"));
    db.execute(QStringLiteral("DELETE * FROM BACKWATERLINE"));
    if (streams.isEmpty())
        return Streams::None;
    if (streams.size() == 1)
        return Streams::One;
    if (db.hasTable(QStringLiteral("Working")))
        db.execute(QStringLiteral("DROP TABLE [Working]"));
    return Streams::Several;
}

} // namespace

void writeExtractedTables(db::Database &db, const ModelRows &rows, bool withControl, Extraction &extraction)
{
    try {
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        db.execute(QStringLiteral("DELETE FROM [landmark]"));
        writeModelRows(db, rows, {ModelTable::Master, ModelTable::Ground, ModelTable::Bank, ModelTable::Road,
                                  ModelTable::Culvert, ModelTable::WaterElevation});
        if (withControl)
            writeModelRows(db, rows, {ModelTable::Control});
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS [water elevation node] ON [water elevation] ([river],[reach],[river station])"));
        tx.commit();
    } catch (const db::DbError &e) {
        extraction.fail(QStringLiteral("ERROR: Get Report File..."), e.text());
    }
}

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
    // The model's rows are read and worked on in memory, stage after stage, and every table is
    // written once at the end.
    ModelRows rows;
    bool read = false, geometryRead = false;
    buildWaterElevationTable(db, model.profileCount, extraction);
    if (!extraction.failed()) {
        read = true;
        progress(ui, 20);
        extraction.clearError();
        if (fromResults) {
            ui.setCaption(QStringLiteral("Get_Results"));
            const GeometryData geometry = readPlanResults(model.resultsFile, model.profileCount, extraction, ui, rows);
            if (extraction.failed())
                rows = ModelRows(); // a results file read in part leaves its tables empty
            else {
                // Node order, node names and the longest names go in as a geometry file's would.
                applyGeometry(rows, geometry, QDir::toNativeSeparators(model.resultsFile), extraction, ui, true);
                geometryRead = true;
            }
        } else {
            ui.setCaption(QStringLiteral("Get_Report"));
            // The geometry file is read first so that Master's rows take its blocked depths and
            // node names as they are read; what else it gives is applied after the report.
            const std::optional<GeometryData> geometry = parseGeometryFileAt(model.geometryFile);
            readReport(model.reportFile, model.profileCount, extraction, ui, geometry ? &*geometry : nullptr, rows);
            if (!extraction.failed())
                geometryRead = readGeometry(model.geometryFile, geometry ? &*geometry : nullptr, rows, extraction, ui);
        }
    }
    if (!extraction.failed()) {
        progress(ui, 100);
        ui.setCaption(QStringLiteral("POSTPROCESS"));
        extraction.clearError();
        try {
            postProcess(rows, readPipeArch(db), extraction, ui);
        } catch (const db::DbError &e) {
            extraction.fail(postProcessError(), e.text());
        }
    }
    if (!extraction.failed()) {
        progress(ui, 248);
        ui.setCaption(QStringLiteral("CULVERTDATAPROCESS"));
        settleCulverts(rows, model.profileCount, extraction);
    }
    // What a report gave before a stage failed is written too.
    if (read)
        writeExtractedTables(db, rows, geometryRead, extraction);

    if (!extraction.failed()) {
        progress(ui, kExtractionProgressMaximum);
        progress(ui, 0);
        ui.busy(false);
        Streams streams;
        try {
            streams = findStreams(db, rows.waterElevation);
        } catch (const db::DbError &e) {
            ui.message(QStringLiteral("ERROR: The extracted tables cannot be read."), Icon::Error, e.text());
            return false;
        }
        if (streams == Streams::None)
            return false;
        // The profile table of the stream is checked as an engineer would before the sheets are
        // trusted; what fails is said, and the table stays as it is.
        if (streams == Streams::One) {
            std::vector<WorkingRecord> working;
            const bool built = makeWorkingTb(db, rows, model.profileCount, extraction, ui, &working);
            if (built)
                warnAboutProfileTable(checkProfileTable(working, rows), ui);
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
