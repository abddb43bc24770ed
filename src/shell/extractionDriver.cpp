#include "shell/extractionDriver.h"

#include "base/text.h"
#include "database/database.h"
#include "extraction/geometryReader.h"
#include "extraction/hec2Output.h"
#include "extraction/hecrasSetup.h"
#include "extraction/planResults.h"
#include "extraction/reportReader.h"
#include "extraction/tableWriter.h"
#include "extraction/waterElevation.h"
#include "model/nodeKey.h"
#include "network/connection.h"
#include "profile/culvertProcess.h"
#include "profile/postProcess.h"
#include "profile/profileChecks.h"
#include "profile/workingTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace tambril {

namespace {

// The stage values of the progress bar, as a percentage for the front end.
void progress(Ui &ui, Feedback *feedback, int value)
{
    ui.setProgress(value * 100 / kExtractionProgressMaximum);
    if (feedback)
        feedback->setProgress(value * 100 / kExtractionProgressMaximum);
}

void progress(Ui &ui, int value)
{
    progress(ui, nullptr, value);
}

// A stage begins: its name in the caption and in the progress shown.
void stage(Ui &ui, Feedback *feedback, const QString &name, int value)
{
    ui.setCaption(name);
    ui.setProgress(value * 100 / kExtractionProgressMaximum);
    if (feedback)
        feedback->setStage(name, value * 100 / kExtractionProgressMaximum);
}

enum class Streams { None, One, Several };

// How many streams the rows hold: river and reach compared without regard to case, as the tables
// compare them.
Streams streamsIn(const std::vector<WaterElevationRecord> &rows)
{
    QSet<QString> streams;
    for (const WaterElevationRecord &r : rows) {
        streams.insert(r.river.toLower() + QLatin1Char('\x1f') + r.reach.toLower());
        if (streams.size() > 1)
            return Streams::Several;
    }
    return streams.isEmpty() ? Streams::None : Streams::One;
}

// Backwater notes of an earlier extraction no longer apply. With several streams the old Working
// table goes, so that no choice leaves no table.
void forgetEarlierStream(db::Database &db, Streams streams)
{
    db.execute(QStringLiteral("DELETE * FROM BACKWATER"));
    db.execute(QStringLiteral("DELETE * FROM BACKWATERLINE"));
    if (streams == Streams::Several && db.hasTable(QStringLiteral("Working")))
        db.execute(QStringLiteral("DROP TABLE [Working]"));
}

} // namespace

void writeStageTables(TableWriter &writer, const ModelRows &rows, const RowsHandOff &handOff, bool withControl)
{
    ModelRows stages;
    stages.profileCount = rows.profileCount;
    stages.banks = rows.banks;
    stages.roads = rows.roads;
    stages.culverts = rows.culverts;
    stages.waterElevation = rows.waterElevation;
    // Master's rows went over as the reader read them; post-processing and culvert settling change
    // only rows that name a culvert afterwards, and those are written again. Master was emptied and
    // written in order, so its i-th row is the table's row i + 1.
    ModelRows finished;
    finished.profileCount = rows.profileCount;
    for (size_t i = 0; i < handOff.masterHandedOver(); ++i)
        if (namesCulvert(rows.master[i].structure)) {
            finished.master.push_back(rows.master[i]);
            finished.master.back().rowid = qint64(i) + 1;
        }
    writer.write(std::move(stages), {ModelTable::Bank, ModelTable::Road, ModelTable::Culvert,
                                     ModelTable::WaterElevation});
    if (withControl) {
        ModelRows control;
        control.control = rows.control;
        writer.write(std::move(control), {ModelTable::Control});
    }
    writer.rewrite(std::move(finished), {ModelTable::Master});
    writer.run([](db::Database &db) {
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS [water elevation node] ON [water elevation] ([river],[reach],[river station])"));
    });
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
    Feedback *feedback = services.feedback;
    progress(ui, feedback, 0);
    db::Database &db = services.systemDb;
    // The model's rows are read and worked on in memory, stage after stage. The tables are written
    // beside the stages: the rows a reader reads as it reads them, the others as the stages finish
    // them, all in one transaction, which a Cancel rolls back whole.
    ModelRows rows;
    bool geometryRead = false;
    // What the stages read of the database is read before the writer starts.
    std::vector<PipeArchRow> pipeArch;
    std::optional<QString> pipeArchFailure; // said where post-processing would have read it
    try {
        pipeArch = readPipeArch(db);
    } catch (const db::DbError &e) {
        pipeArchFailure = e.text();
    }
    TableWriter writer(db);
    // Water Elevation is made again for this model's profiles, within the writer's transaction.
    const auto waterTable = std::make_shared<Extraction>();
    writer.run([waterTable, profiles = model.profileCount](db::Database &d) {
        buildWaterElevationTable(d, profiles, *waterTable);
        if (waterTable->failed())
            throw db::DbError(waterTable->extractErrorDetail.toStdString());
    });
    startExtractedTables(writer);
    RowsHandOff handOff(writer, rows, feedback);
    // A Cancel: nothing the stages wrote is kept, and nothing is said.
    const auto canceled = [&] {
        if (!feedback || feedback->keepGoing())
            return false;
        writer.abandon();
        extraction.fail(QString(), QString(), ExtractFailure::Canceled);
        ui.busy(false);
        progress(ui, 0);
        return true;
    };
    extraction.clearError();
    try {
        if (fromResults) {
            stage(ui, feedback, QStringLiteral("Get_Results"), 20);
            const GeometryData geometry = readPlanResults(model.resultsFile, model.profileCount, extraction, ui, rows);
            if (extraction.failed())
                rows = ModelRows(); // a results file read in part leaves its tables empty
            else {
                // Node order, node names and the longest names go in as a geometry file's would.
                applyGeometry(rows, geometry, QDir::toNativeSeparators(model.resultsFile), extraction, ui, true);
                geometryRead = true;
            }
        } else {
            stage(ui, feedback, QStringLiteral("Get_Report"), 20);
            // The geometry file is read first so that Master's rows take its blocked depths and node
            // names as they are read, and can be written as they are read; what else it gives is
            // applied after the report.
            const std::optional<GeometryData> geometry = parseGeometryFileAt(model.geometryFile);
            extraction.reportProfilesListed = 0;
            readReport(model.reportFile, model.profileCount, extraction, ui, geometry ? &*geometry : nullptr, rows,
                       geometry ? &handOff : nullptr);
            // The flow file's names are the report's profiles' only when the report was made with it.
            if (extraction.reportProfilesListed > 0 && extraction.reportProfilesListed != model.profileCount)
                model.profileNames.clear();
            if (!extraction.failed() && !canceled())
                geometryRead = readGeometry(model.geometryFile, geometry ? &*geometry : nullptr, rows, extraction, ui);
        }
    } catch (const WorkCanceled &) {
        // The reader stopped at a batch: the feedback said so.
    }
    if (extraction.extractFailure == ExtractFailure::Canceled || canceled())
        return false;
    // What a reader gave before it failed is written too.
    handOff.rest();
    if (!extraction.failed()) {
        stage(ui, feedback, QStringLiteral("POSTPROCESS"), 100);
        extraction.clearError();
        if (pipeArchFailure)
            extraction.fail(postProcessError(), *pipeArchFailure);
        else
            postProcess(rows, pipeArch, extraction, ui);
        if (canceled())
            return false;
    }
    if (!extraction.failed()) {
        stage(ui, feedback, QStringLiteral("CULVERTDATAPROCESS"), 248);
        settleCulverts(rows, model.profileCount, extraction);
        if (canceled())
            return false;
    }
    // What the stages gave before one failed is written too.
    writeStageTables(writer, rows, handOff, geometryRead);

    // The profile table of one stream, and its checks, are worked out while the tables are written.
    const Streams streams = streamsIn(rows.waterElevation);
    std::optional<std::vector<WorkingRecord>> working;
    std::vector<ProfileFinding> findings;
    if (!extraction.failed() && streams == Streams::One) {
        extraction.profileWarning.clear();
        working = workingRows(rows, model.profileCount, extraction, ui);
        if (working)
            findings = checkProfileTable(*working, rows);
    }
    // The rows the writer was given are its own copies: what is left of the extraction's rows goes
    // while the writer finishes, unless Working has still to be built from them.
    if (working || streams != Streams::One)
        rows = ModelRows();
    // The last point where a Cancel leaves the tables as they were.
    if (canceled())
        return false;
    if (const std::optional<QString> failure = writer.finish()) {
        if (waterTable->failed())
            extraction.fail(waterTable->extractError, waterTable->extractErrorDetail);
        else
            extraction.fail(QStringLiteral("ERROR: Get Report File..."), *failure);
    }

    if (!extraction.failed()) {
        progress(ui, feedback, kExtractionProgressMaximum);
        progress(ui, 0);
        ui.busy(false);
        try {
            forgetEarlierStream(db, streams);
        } catch (const db::DbError &e) {
            ui.message(QStringLiteral("ERROR: The extracted tables cannot be read."), Icon::Error, e.text());
            return false;
        }
        if (streams == Streams::None)
            return false;
        // The profile table of the stream is checked as an engineer would before the sheets are
        // trusted; what fails is said, and the table stays as it is.
        if (streams == Streams::One) {
            const bool worked = working.has_value();
            std::vector<WorkingRecord> built;
            if (!makeWorkingTb(db, rows, model.profileCount, extraction, ui, &built, std::move(working)))
                return false;
            warnAboutProfileTable(worked ? findings : checkProfileTable(built, rows), ui);
            return true;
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
