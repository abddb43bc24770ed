#include "app/sheets/sheetsJob.h"

#include "app/sheets/stderrUi.h"
#include "database/database.h"
#include "database/projectDatabase.h"
#include "dxf/backwaterNote.h"
#include "dxf/dxfRun.h"
#include "dxf/panelWindowFile.h"
#include "extraction/extractionDriver.h"
#include "extraction/projectFiles.h"
#include "network/connection.h"
#include "network/streamWorkingTable.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "profile/backwater.h"
#include "profile/panels.h"
#include "profile/profileModel.h"
#include "profile/profileSelection.h"
#include "profile/profileView.h"
#include "shell/session.h"
#include "shell/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace tambril::sheets {

namespace {

// Why a run stops: the exit code; the person has been told.
struct Stop {
    int code;
};

void say(const QString &line)
{
    std::fprintf(stderr, "tambril-sheets: %s\n", line.toLocal8Bit().constData());
}

[[noreturn]] void fail(StderrUi &ui, const QString &text, int code = kExitFailed, const QString &cause = QString())
{
    ui.message(text, Icon::Error, cause);
    throw Stop{code};
}

// A project: the project, plan and flow files, then the extraction chain into the Working table,
// along the chain of reaches named on the command line when the model has several.
void extractProject(AppState &state, WorkingSession &session, const Options &o, SettingsStore &store, StderrUi &ui)
{
    OpenModel &m = state.model;
    m.currentFile = QFileInfo(o.input).absoluteFilePath();
    m.hecrasProjectFile = m.currentFile;
    m.modelKind = HecRasProject;
    m.modelKindName = QStringLiteral("HECRAS");
    if (OpenHecRasFile(m, ui) != HecRasOpenResult::Ok)
        throw Stop{kExitFailed};
    m.databaseName = state.paths.systemDatabase();

    // HEC-RAS is never set up or started from here: a missing report ends the run.
    RecordingProcesses noPrograms;
    int reachProblem = 0;
    ExtractionServices services{session.database(), store, noPrograms, {}, {}};
    services.chooseStream = [&](AppState &s, Ui &) {
        const QStringList known = streamNames(session.database());
        s.streams.streamNames = known;
        if (o.reaches.isEmpty()) {
            ui.message(QStringLiteral("The model has several rivers and reaches; name the chain with --reach:"),
                       Icon::Error);
            for (const QString &r : known)
                std::fprintf(stderr, "  --reach \"%s\"\n", r.toLocal8Bit().constData());
            reachProblem = kExitUsage;
            return;
        }
        for (const QString &wanted : o.reaches) {
            bool found = false;
            for (const QString &r : known)
                found = found || r.compare(wanted, Qt::CaseInsensitive) == 0 ||
                        splitStreamName(r) == splitStreamName(wanted);
            if (!found) {
                ui.message(QStringLiteral("Unknown river/reach \"%1\"; the model has: %2")
                               .arg(wanted, known.join(QStringLiteral(", "))),
                           Icon::Error);
                reachProblem = kExitUsage;
                return;
            }
        }
        s.streams.selectedStreams = o.reaches;
        s.streams.streamChosen = makeStreamWorkingTb(s, session.database(), true, ui);
    };
    const bool ok = extractDatabase(state, services, ui);
    ui.finishProgress();
    if (reachProblem)
        throw Stop{reachProblem};
    if (!ok) {
        if (!ui.saidAnything())
            ui.message(QStringLiteral("Extraction stopped; no sheets were made."), Icon::Error);
        throw Stop{kExitFailed};
    }
    if (!o.reaches.isEmpty() && !state.streams.streamChosen)
        say(QStringLiteral("the model has one river and reach; --reach is not needed"));
}

// A saved project database: shown from a private copy, so the file given is never changed.
void openProjectDatabase(AppState &state, const Options &o, const WorkingSession &session, StderrUi &ui)
{
    const QString copy = QDir(session.folder()).filePath(QStringLiteral("project.mdb"));
    if (!QFile::copy(o.input, copy))
        fail(ui, QStringLiteral("Cannot read %1.").arg(o.input));
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    OpenModel &m = state.model;
    m.currentFile = copy;
    m.databaseName = copy;
    m.modelKind = ProjectDatabase;
    m.modelKindName = QStringLiteral("PROFILETABLE");
    if (!isProjectDatabase(copy))
        fail(ui, QStringLiteral("This is not database for TAMBRIL program."));
    if (!OpenProfileTable(state, ui))
        throw Stop{kExitFailed};
}

// Titles, scales and unit go into the work header as the panel setup dialog would put them.
// True when the scales changed, so that existing panels no longer fit.
bool applyHeaderOptions(AppState &state, const Options &o, db::Database &d)
{
    plotHeaderDefaults(d, state.panels);
    static const QMap<QString, QString> titleColumns = {
        {QStringLiteral("community"), QStringLiteral("Community Name")},
        {QStringLiteral("county"), QStringLiteral("County Name")},
        {QStringLiteral("state"), QStringLiteral("State Name")},
        {QStringLiteral("stream"), QStringLiteral("Stream Name")},
        {QStringLiteral("distance"), QStringLiteral("Stream Distance Label")}};
    const qlonglong first = d.scalar(QStringLiteral("SELECT MIN(rowid) FROM [work header]")).toLongLong();
    const auto set = [&](const QString &column, const db::Value &v) {
        d.execute(QStringLiteral("UPDATE [work header] SET %1=? WHERE rowid=?").arg(db::bracket(column)),
                  {v, db::Value(first)});
    };
    for (auto it = o.titles.begin(); it != o.titles.end(); ++it)
        set(titleColumns.value(it.key()), it.value());
    bool scalesChanged = false;
    if (o.hScale && *o.hScale != state.panels.hScale) {
        set(QStringLiteral("Horizontal Scale"), *o.hScale);
        state.panels.hScale = *o.hScale;
        scalesChanged = true;
    }
    if (o.vScale && *o.vScale != state.panels.vScale) {
        set(QStringLiteral("Vertical Scale"), *o.vScale);
        state.panels.vScale = *o.vScale;
        scalesChanged = true;
    }
    if (!o.unit.isEmpty()) {
        set(QStringLiteral("Unit"), o.unit);
        state.panels.unitFactor = unitFactorFor(o.unit, state.panels.unitFactor);
    }
    if (o.startPanel)
        state.panels.startPanelNo = *o.startPanel;
    if (o.datum)
        state.panels.verticalDatum = *o.datum;
    if (o.legend)
        state.panels.legendOption = *o.legend;
    return scalesChanged;
}

// --profiles: the profiles drawn and their names, through the profile selection's own rules.
void chooseProfiles(AppState &state, const Options &o, StderrUi &ui)
{
    if (o.profiles.isEmpty())
        return;
    ProfileSelectionDialog dialog(state);
    dialog.moveAllLeft();
    // Position of a profile column in one of the dialog's lists, compared without regard to case.
    const auto indexIn = [](const QStringList &list, const QString &column) {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].compare(column.simplified(), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    for (const auto &[column, name] : o.profiles) {
        const int index = indexIn(dialog.lists.left(), column);
        if (index < 0)
            fail(ui, QStringLiteral("No profile column \"%1\"; the table has Prof 1 to Prof %2.")
                         .arg(column)
                         .arg(state.model.profileCount),
                 kExitUsage);
        dialog.moveRight(index);
    }
    for (const auto &[column, name] : o.profiles) {
        dialog.nameHighlight = indexIn(dialog.lists.right(), column);
        dialog.chooseName(name); // an empty name or no highlight changes nothing
    }
    dialog.accept(state);
}

// --backwater: one elevation per drawn profile (missing ones left empty) and the note.
void setBackwater(AppState &state, const Options &o, StderrUi &ui)
{
    if (!o.hasBackwater)
        return;
    db::Database d = db::Database::open(state.model.databaseName);
    BackwaterSetupForm form = openBackwaterSetup(d, state);
    if (o.backwaterElevations.size() > form.elevations.size())
        fail(ui, QStringLiteral("--backwater gives %1 elevations for %2 profiles.")
                     .arg(o.backwaterElevations.size())
                     .arg(form.elevations.size()),
             kExitUsage);
    for (qsizetype i = 0; i < form.elevations.size(); ++i)
        form.elevations[i] = i < o.backwaterElevations.size() ? QString::number(o.backwaterElevations[i], 'g', 10) : QString();
    form.note = o.backwaterText;
    if (acceptBackwaterSetup(d, state, form, ui) == BackwaterAccept::Refused)
        throw Stop{kExitFailed};
}

void writeOutputs(AppState &state, const Options &o, StderrUi &ui)
{
    ui.answerYes(o.force);
    if (!o.dxfFile.isEmpty()) {
        const QString dxf = QFileInfo(o.dxfFile).absoluteFilePath();
        if (!createDxfFile(state, ui, dxf))
            throw Stop{kExitFailed};
        makeBackwater(state, ui, dxf);
        std::printf("%s\n%s\n", QDir::toNativeSeparators(o.dxfFile).toLocal8Bit().constData(),
                    QDir::toNativeSeparators(panelWindowPath(o.dxfFile)).toLocal8Bit().constData());
    }
    if (!o.saveDb.isEmpty()) {
        const QString target = projectDatabaseFileName(QFileInfo(o.saveDb).absoluteFilePath());
        if (saveDatabase(state, target, ui) != SaveResult::Saved) {
            if (!ui.sawError())
                ui.message(QStringLiteral("The project database was not saved."), Icon::Error);
            throw Stop{kExitFailed};
        }
        std::printf("%s\n", QDir::toNativeSeparators(projectDatabaseFileName(o.saveDb)).toLocal8Bit().constData());
    }
    std::fflush(stdout);
}

} // namespace

int runSheetsJob(const Options &o, const QString &programFolder)
{
    StderrUi ui(o.quiet);
    try {
        const QFileInfo input(o.input);
        if (!input.isFile())
            fail(ui, QStringLiteral("Cannot find %1.").arg(o.input));
        const QString kind = input.suffix().toLower();
        if (kind != QLatin1String("prj") && kind != QLatin1String("mdb"))
            fail(ui, QStringLiteral("%1 is neither a HEC-RAS project (.prj) nor a project database (.mdb).").arg(o.input),
                 kExitUsage);

        // Outputs that would be refused are refused before any work is done.
        for (const QString &out : {o.dxfFile, o.saveDb.isEmpty() ? QString() : projectDatabaseFileName(o.saveDb)})
            if (!out.isEmpty() && QFileInfo::exists(out) && !o.force)
                fail(ui, QStringLiteral("%1 exists; --force replaces it.").arg(out));

        // The run works on its own copy of the shipped system database (--work-db keeps it).
        std::unique_ptr<WorkingSession> session;
        try {
            session = std::make_unique<WorkingSession>(QDir(programFolder).filePath(QStringLiteral("tambril.mdb")),
                                                       o.workDb);
        } catch (const db::DbError &e) {
            fail(ui, QStringLiteral("The program system database is missing."), kExitFailed, e.text());
        }
        AppState state;
        state.paths.programFolder = programFolder;
        state.paths.systemDatabaseFile = session->path();
        QSettingsStore store(QDir(session->folder()).filePath(QStringLiteral("settings")));
        if (!startUp(state, store, ui))
            throw Stop{kExitFailed};

        if (kind == QLatin1String("prj"))
            extractProject(state, *session, o, store, ui);
        else
            openProjectDatabase(state, o, *session, ui);

        bool recompute = false;
        {
            db::Database d = db::Database::open(state.model.databaseName);
            recompute = applyHeaderOptions(state, o, d);
            recompute = recompute || d.scalar(QStringLiteral("SELECT COUNT(*) FROM [Panel]")).toInt() == 0;
        }
        chooseProfiles(state, o, ui);
        prepareDrawnProfiles(state);
        if (!OpenData(state, recompute, ui))
            throw Stop{kExitFailed};
        if (o.hasBackwater) {
            setBackwater(state, o, ui);
            if (!OpenData(state, true, ui))
                throw Stop{kExitFailed};
        }
        writeOutputs(state, o, ui);
        return kExitOk;
    } catch (const Stop &stop) {
        ui.finishProgress();
        return stop.code;
    } catch (const db::DbError &e) {
        ui.finishProgress();
        ui.message(e.text(), Icon::Error);
        return kExitFailed;
    }
}

} // namespace tambril::sheets
