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

namespace {

// HEC-RAS is set up to make the report when the person says Yes to `question`.
void offerReport(AppState &state, ExtractionServices &services, Ui &ui, const QString &question)
{
    if (ui.ask(question, Buttons::YesNo) == Answer::Yes)
        createReport(state.model.hecrasProjectFile, state.settings, services.store, services.processes, ui);
}

// The pipe-arch table post-processing reads, read before the writer starts; a failure is said
// where post-processing would have read it.
struct PipeArchRead {
    std::vector<PipeArchRow> rows;
    std::optional<QString> failure;
};

PipeArchRead readPipeArchOf(db::Database &db)
{
    PipeArchRead read;
    try {
        read.rows = readPipeArch(db);
    } catch (const db::DbError &e) {
        read.failure = e.text();
    }
    return read;
}

// One HEC-RAS extraction under way: the model's rows, read and worked on in memory stage after
// stage, and the writer that writes the tables beside the stages (the rows a reader reads as it
// reads them, the others as the stages finish them), all in one transaction, which a Cancel rolls
// back whole.
class HecrasExtraction {
public:
    // What the stages read of the database is read before the writer starts; Water Elevation is
    // made again for this model's profiles within the writer's transaction.
    HecrasExtraction(AppState &state, ExtractionServices &services, Ui &ui)
        : model_(state.model), extraction_(state.extraction), feedback_(services.feedback), ui_(ui),
          pipeArch_(readPipeArchOf(services.systemDb)), writer_(services.systemDb), handOff_(writer_, rows_, feedback_)
    {
        writer_.run([waterTable = waterTable_, profiles = model_.profileCount](db::Database &d) {
            buildWaterElevationTable(d, profiles, *waterTable);
            if (waterTable->failed())
                throw db::DbError(waterTable->extractErrorDetail.toStdString());
        });
        startExtractedTables(writer_);
        extraction_.clearError();
    }

    // A Cancel: nothing the stages wrote is kept, and nothing is said. True when the person
    // canceled.
    bool canceled()
    {
        if (!feedback_ || feedback_->keepGoing())
            return false;
        writer_.abandon();
        extraction_.fail(QString(), QString(), ExtractFailure::Canceled);
        ui_.busy(false);
        progress(ui_, 0);
        return true;
    }

    // The model read: its plan results file, or its report and geometry file. False when the
    // person canceled.
    bool read()
    {
        try {
            if (!model_.resultsFile.isEmpty())
                readResults();
            else
                readReportAndGeometry();
        } catch (const WorkCanceled &) {
            // The reader stopped at a batch: the feedback said so.
        }
        if (extraction_.extractFailure == ExtractFailure::Canceled || canceled())
            return false;
        // What a reader gave before it failed is written too.
        handOff_.rest();
        return true;
    }

    // Post-processing and culvert settling, each when every stage before it went well; what the
    // stages gave before one failed is written too. False when the person canceled.
    bool work()
    {
        if (!extraction_.failed()) {
            stage(ui_, feedback_, QStringLiteral("POSTPROCESS"), 100);
            extraction_.clearError();
            if (pipeArch_.failure)
                extraction_.fail(postProcessError(), *pipeArch_.failure);
            else
                postProcess(rows_, pipeArch_.rows, extraction_, ui_);
            if (canceled())
                return false;
        }
        if (!extraction_.failed()) {
            stage(ui_, feedback_, QStringLiteral("CULVERTDATAPROCESS"), 248);
            settleCulverts(rows_, model_.profileCount, extraction_);
            if (canceled())
                return false;
        }
        writeStageTables(writer_, rows_, handOff_, geometryRead_);
        return true;
    }

    // The profile table of one stream, and its checks, worked out while the tables are written,
    // then the writer finished. False when the person canceled.
    bool finish()
    {
        streams_ = streamsIn(rows_.waterElevation);
        if (!extraction_.failed() && streams_ == Streams::One) {
            extraction_.profileWarning.clear();
            working_ = workingRows(rows_, model_.profileCount, extraction_, ui_);
            if (working_)
                findings_ = checkProfileTable(*working_, rows_);
        }
        // The rows the writer was given are its own copies: what is left of the extraction's rows
        // goes while the writer finishes, unless Working has still to be built from them.
        if (working_ || streams_ != Streams::One)
            rows_ = ModelRows();
        // The last point where a Cancel leaves the tables as they were.
        if (canceled())
            return false;
        if (const std::optional<QString> failure = writer_.finish()) {
            if (waterTable_->failed())
                extraction_.fail(waterTable_->extractError, waterTable_->extractErrorDetail);
            else
                extraction_.fail(QStringLiteral("ERROR: Get Report File..."), *failure);
        }
        return true;
    }

    // After the tables are written: the earlier stream's notes forgotten, then the Working table
    // of the one stream built and checked as an engineer would before the sheets are trusted (what
    // fails is said, and the table stays as it is), or the stream chosen among several. True when
    // a Working table is ready.
    bool buildStream(AppState &state, ExtractionServices &services, db::Database &db)
    {
        try {
            forgetEarlierStream(db, streams_);
        } catch (const db::DbError &e) {
            ui_.message(QStringLiteral("ERROR: The extracted tables cannot be read."), Icon::Error, e.text());
            return false;
        }
        if (streams_ == Streams::None)
            return false;
        if (streams_ == Streams::One) {
            const bool worked = working_.has_value();
            std::vector<WorkingRecord> built;
            if (!makeWorkingTb(db, rows_, model_.profileCount, extraction_, ui_, &built, std::move(working_)))
                return false;
            warnAboutProfileTable(worked ? findings_ : checkProfileTable(built, rows_), ui_);
            return true;
        }
        try {
            selectStreamOf(model_, db, ui_);
        } catch (const db::DbError &e) {
            ui_.message(QStringLiteral("ERROR: The extracted tables cannot be read."), Icon::Error, e.text());
            return false;
        }
        state.streams.streamChosen = false;
        if (services.chooseStream)
            services.chooseStream(state, ui_);
        if (state.streams.streamChosen)
            warnAboutProfileTable(db, ui_);
        return state.streams.streamChosen;
    }

private:
    void readResults()
    {
        stage(ui_, feedback_, QStringLiteral("Get_Results"), 20);
        const GeometryData geometry = readPlanResults(model_.resultsFile, model_.profileCount, extraction_, ui_, rows_);
        if (extraction_.failed()) {
            rows_ = ModelRows(); // a results file read in part leaves its tables empty
            return;
        }
        // Node order, node names and the longest names go in as a geometry file's would.
        applyGeometry(rows_, geometry, QDir::toNativeSeparators(model_.resultsFile), extraction_, ui_, true);
        geometryRead_ = true;
    }

    void readReportAndGeometry()
    {
        stage(ui_, feedback_, QStringLiteral("Get_Report"), 20);
        // The geometry file is read first so that Master's rows take its blocked depths and node
        // names as they are read, and can be written as they are read; what else it gives is
        // applied after the report.
        const std::optional<GeometryData> geometry = parseGeometryFileAt(model_.geometryFile);
        extraction_.reportProfilesListed = 0;
        readReport(model_.reportFile, model_.profileCount, extraction_, ui_, geometry ? &*geometry : nullptr, rows_,
                   geometry ? &handOff_ : nullptr);
        // The flow file's names are the report's profiles' only when the report was made with it.
        if (extraction_.reportProfilesListed > 0 && extraction_.reportProfilesListed != model_.profileCount)
            model_.profileNames.clear();
        if (!extraction_.failed() && !canceled())
            geometryRead_ = readGeometry(model_.geometryFile, geometry ? &*geometry : nullptr, rows_, extraction_, ui_);
    }

    OpenModel &model_;
    Extraction &extraction_;
    Feedback *feedback_;
    Ui &ui_;
    ModelRows rows_;
    bool geometryRead_ = false;
    const PipeArchRead pipeArch_;
    TableWriter writer_;
    const std::shared_ptr<Extraction> waterTable_ = std::make_shared<Extraction>();
    RowsHandOff handOff_;
    Streams streams_ = Streams::None;
    std::optional<std::vector<WorkingRecord>> working_;
    std::vector<ProfileFinding> findings_;
};

} // namespace

bool extractHecras(AppState &state, ExtractionServices &services, Ui &ui)
{
    const OpenModel &model = state.model;
    Extraction &extraction = state.extraction;
    // A model opened through its plan results file has everything there; HEC-RAS need not make a
    // report.
    if (model.resultsFile.isEmpty() && !QFileInfo(model.reportFile).isFile()) {
        offerReport(state, services, ui,
                    QStringLiteral("The Report file (") + model.reportFile + QStringLiteral(") is missing...") + kCrLf +
                        QStringLiteral("You need to create the report file."));
        return false;
    }

    ui.busy(true);
    progress(ui, services.feedback, 0);
    HecrasExtraction run(state, services, ui);
    if (!run.read() || !run.work() || !run.finish())
        return false;

    if (!extraction.failed()) {
        progress(ui, services.feedback, kExtractionProgressMaximum);
        progress(ui, 0);
        ui.busy(false);
        return run.buildStream(state, services, services.systemDb);
    }
    ui.busy(false);
    if (extraction.extractFailure == ExtractFailure::ReportLacksTable) {
        offerReport(state, services, ui,
                    QStringLiteral("The Report file (") + model.reportFile +
                        QStringLiteral(") does not have right TAMBRIL user defined table.") + kCrLf +
                        QStringLiteral("You need to recreate the report file."));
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
        ready = services.readHec2Output ? services.readHec2Output(state, ui) : readHec2Output(state.extraction, state.model, state.paths, services.systemDb, ui);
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
