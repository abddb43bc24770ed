#include "app/sheets/sheetsJob.h"

#include "app/sheets/hec2Job.h"
#include "app/sheets/interrupts.h"
#include "app/sheets/outputs.h"
#include "app/sheets/stderrUi.h"
#include "database/database.h"
#include "drawing/dxfReader.h"
#include "dxf/backwaterNote.h"
#include "dxf/dxfRun.h"
#include "dxf/panelWindowFile.h"
#include "extraction/planResults.h"
#include "extraction/projectFiles.h"
#include "network/connection.h"
#include "network/streamWorkingTable.h"
#include "platform/documentViewer.h"
#include "platform/nativePaths.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "printing/panelPrinting.h"
#include "profile/backwater.h"
#include "profile/panels.h"
#include "profile/profileModel.h"
#include "profile/profileSelection.h"
#include "profile/profileView.h"
#include "profile/sectionLetters.h"
#include "shell/appState.h"
#include "shell/extractionDriver.h"
#include "shell/openFile.h"
#include "shell/projectDatabase.h"
#include "shell/session.h"
#include "shell/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <optional>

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

// The joined chains of a model as --reach options, one chain a line, ready to copy.
void printChains(const std::vector<QStringList> &chains)
{
    for (const QStringList &chain : chains) {
        QStringList options;
        for (const QString &r : chain)
            options << QStringLiteral("--reach \"%1\"").arg(r);
        std::fprintf(stderr, "  %s\n", options.join(QLatin1Char(' ')).toLocal8Bit().constData());
    }
}

void unknownReach(StderrUi &ui, const QString &wanted, const QStringList &known)
{
    ui.message(QStringLiteral("Unknown river/reach \"%1\"; the model has: %2").arg(wanted, known.join(QStringLiteral(", "))),
               Icon::Error);
}

// A project: the project, plan and flow files, then the extraction chain into the Working table,
// along the chain of reaches named on the command line when the model has several.
// `read` is the project as the check of the run's files read it, when that succeeded.
void extractProject(AppState &state, WorkingSession &session, const Options &o, SettingsStore &store,
                    const std::optional<OpenModel> &read, StderrUi &ui)
{
    OpenModel &m = state.model;
    if (read) {
        m = *read;
        choosePlanResults(m, ui);
    } else {
        m.currentFile = QFileInfo(o.input).absoluteFilePath();
        m.hecrasProjectFile = isPlanResultsFileName(m.currentFile) ? QString() : m.currentFile;
    }
    m.modelKind = HecRasProject;
    m.modelKindName = QStringLiteral("HECRAS");
    if (!read && !openHecRasModel(m, ui))
        throw Stop{kExitFailed};
    m.databaseName = state.paths.systemDatabase();

    // HEC-RAS is never set up or started from here: a missing report ends the run.
    RecordingProcesses noPrograms;
    int reachProblem = 0;
    ExtractionServices services{session.database(), store, noPrograms, {}, {}};
    services.chooseStream = [&](AppState &s, Ui &) {
        const std::vector<ReachLine> network = connectionReaches(session.database());
        const std::vector<QStringList> chains = joinedChains(network);
        s.streams.streamNames = streamNames(session.database());
        if (o.reaches.isEmpty()) {
            ui.message(QStringLiteral("The model has several rivers and reaches; name the chain with --reach, "
                                      "downstream first (the joined chains, one a line):"),
                       Icon::Error);
            printChains(chains);
            reachProblem = kExitUsage;
            return;
        }
        for (const QString &wanted : o.reaches) {
            const auto found = std::find_if(network.begin(), network.end(), [&](const ReachLine &r) {
                return sameStream(r.river + QLatin1Char('/') + r.reach, wanted);
            });
            if (found == network.end()) {
                unknownReach(ui, wanted, s.streams.streamNames);
                reachProblem = kExitUsage;
                return;
            }
        }
        // The order given is the order of the sheets; a chain that is not joined is drawn as
        // asked, but the person is told where the profile jumps.
        for (const auto &[from, to] : chainJumps(network, o.reaches)) {
            ui.message(chainJumpText(from, to) + QStringLiteral(" The joined chains, downstream first:"), Icon::Warning);
            printChains(chains);
        }
        s.streams.selectedStreams = o.reaches;
        s.streams.streamChosen = makeStreamWorkingTb(s.model, s.extraction, s.streams, session.database(), true, ui);
    };
    const bool ok = extractDatabase(state, services, ui);
    ui.finishProgress();
    if (reachProblem)
        throw Stop{reachProblem};
    if (!ok) {
        if (!ui.sawError())
            ui.message(QStringLiteral("Extraction stopped; no sheets were made."), Icon::Error);
        throw Stop{kExitFailed};
    }
    if (!o.reaches.isEmpty() && !state.streams.streamChosen) {
        // One river and reach: a --reach must name it.
        QStringList known;
        db::Statement s = session.database().prepare(QStringLiteral("SELECT DISTINCT [river],[reach] FROM [Water Elevation]"));
        while (s.step())
            known << s.text(0).trimmed() + QLatin1Char('/') + s.text(1).trimmed();
        for (const QString &wanted : o.reaches) {
            if (!std::any_of(known.begin(), known.end(), [&](const QString &k) { return sameStream(k, wanted); })) {
                unknownReach(ui, wanted, known);
                throw Stop{kExitUsage};
            }
        }
        say(QStringLiteral("the model has one river and reach; --reach is not needed"));
    }
}

// A saved project database: shown from a private copy, so the file given is never changed.
void openProjectDatabase(AppState &state, const Options &o, const WorkingSession &session, StderrUi &ui)
{
    const QString copy = QDir(session.folder()).filePath(QStringLiteral("project.mdb"));
    if (!QFile::copy(o.input, copy))
        fail(ui, QStringLiteral("Cannot read %1.").arg(o.input));
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // What is said of the copy is said of the file given.
    ui.nameAs(copy, QFileInfo(o.input).absoluteFilePath());
    OpenModel &m = state.model;
    m.currentFile = copy;
    m.databaseName = copy;
    m.modelKind = ProjectDatabase;
    m.modelKindName = QStringLiteral("PROFILETABLE");
    if (!acceptProjectDatabase(copy, o.input, ui))
        throw Stop{kExitFailed};
    if (!OpenProfileTable(state, ui))
        throw Stop{kExitFailed};
}

// Titles, scales and unit go into the work header as the panel setup dialog would put them.
// True when the scales changed, so that existing panels no longer fit.
bool applyHeaderOptions(AppState &state, const Options &o, db::Database &d, Ui &ui)
{
    // Scales the header held that map no sheet are replaced, and the panels laid out again.
    bool scalesChanged = plotHeaderDefaults(d, state.panels, ui);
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
    ProfileSelectionDialog dialog(state.model, state.selection);
    dialog.moveAllLeft();
    // Position of a profile column in one of the dialog's lists, compared without regard to case.
    const auto indexIn = [](const QStringList &list, const QString &column) {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].compare(column.simplified(), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    // A profile is given by its column ("Prof 3") or by the model's name of it ("PF#3").
    QStringList columns;
    for (const auto &[given, name] : o.profiles) {
        const QString column = dialog.columnOf(given);
        const int index = indexIn(dialog.lists.left(), column);
        if (column.isEmpty() || index < 0) {
            QStringList known;
            for (int k = 1; k <= state.model.profileCount; ++k)
                known << dialog.caption(QStringLiteral("Prof %1").arg(k));
            fail(ui, QStringLiteral("No profile \"%1\"; the table has %2.").arg(given, known.join(QStringLiteral(", "))),
                 kExitUsage);
        }
        dialog.moveRight(index);
        columns << column;
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        dialog.nameHighlight = indexIn(dialog.lists.right(), columns[i]);
        dialog.chooseName(o.profiles[i].second); // an empty name or no highlight changes nothing
    }
    dialog.accept(state.selection, state.profile);
}

// --backwater: one elevation per drawn profile (missing ones left empty) and the note.
void setBackwater(AppState &state, const Options &o, StderrUi &ui)
{
    if (!o.hasBackwater)
        return;
    db::Database d = openShownDatabase(state);
    BackwaterSetupForm form = openBackwaterSetup(d, state.model, state.selection, state.profile);
    if (o.backwaterElevations.size() > form.elevations.size())
        fail(ui, QStringLiteral("--backwater gives %1 elevations for %2 profiles.")
                     .arg(o.backwaterElevations.size())
                     .arg(form.elevations.size()),
             kExitUsage);
    for (qsizetype i = 0; i < form.elevations.size(); ++i)
        form.elevations[i] = i < o.backwaterElevations.size() ? QString::number(o.backwaterElevations[i], 'g', 10) : QString();
    form.note = o.backwaterText;
    if (acceptBackwaterSetup(d, state.model, state.selection, state.profile, form, ui) == BackwaterAccept::Refused)
        throw Stop{kExitFailed};
}

// Where the run's files go: absolute paths, "" for what was not asked.
struct Targets {
    QString dxf, panelWindows, projectDb, workDb, pdf;
    QStringList all() const
    {
        QStringList out;
        for (const QString &t : {dxf, panelWindows, projectDb, workDb, pdf})
            if (!t.isEmpty())
                out << t;
        return out;
    }
};

Targets targetsOf(const Options &o)
{
    Targets t;
    if (!o.dxfFile.isEmpty()) {
        t.dxf = QFileInfo(o.dxfFile).absoluteFilePath();
        t.panelWindows = panelWindowPath(t.dxf);
    }
    if (!o.saveDb.isEmpty())
        t.projectDb = QFileInfo(projectDatabaseFileName(o.saveDb)).absoluteFilePath();
    if (!o.workDb.isEmpty())
        t.workDb = QFileInfo(o.workDb).absoluteFilePath();
    if (!o.pdfFile.isEmpty())
        t.pdf = QFileInfo(o.pdfFile).absoluteFilePath();
    return t;
}

// A path with its links and "..": the file's own when it exists, else its folder's and its name.
QString canonical(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(folder).filePath(info.fileName());
}

// The files a run reads: the project and the plan, flow, geometry, report and results files it
// names, or the plan results file, or the project database. A project that reads without a fault
// is kept in `project`, so that extraction does not read it again.
QStringList inputsOf(const Options &o, std::optional<OpenModel> &project)
{
    QStringList inputs = {o.input};
    if (!o.hec2Output.isEmpty())
        inputs << o.hec2Output;
    if (!o.lettersFile.isEmpty())
        inputs << o.lettersFile;
    if (QFileInfo(o.input).suffix().compare(QLatin1String("prj"), Qt::CaseInsensitive) == 0) {
        OpenModel m;
        m.currentFile = m.hecrasProjectFile = QFileInfo(o.input).absoluteFilePath();
        SilentUi quiet;
        if (OpenHecRasFile(m, quiet) == HecRasOpenResult::Ok)
            project = m;
        // The current plan's results file is read when the report cannot serve; beside the plan it
        // is an input either way.
        for (const QString &f : {m.planFile, m.flowFile, m.geometryFile, m.reportFile,
                                 m.planFile.isEmpty() ? QString() : planResultsFileOf(m.planFile)})
            if (!f.isEmpty())
                inputs << f;
    }
    return inputs;
}

// An output that would overwrite an input, the system database or another output, or that names
// a folder, is a usage error, found before any work. The project read on the way, when it read
// without a fault (inputsOf).
std::optional<OpenModel> refuseCollisions(const Options &o, const Targets &t, const QString &programFolder, StderrUi &ui)
{
    const QStringList outputs = t.all();
    ProgramPaths paths;
    paths.programFolder = programFolder;
    for (const QString &out : outputs)
        for (const QString &refusal : {folderAsOutputRefusal(out), systemDatabaseOutputRefusal(paths, out)})
            if (!refusal.isEmpty())
                fail(ui, refusal, kExitUsage);
    std::optional<OpenModel> project;
    const QStringList inputs = inputsOf(o, project);
    QStringList seen;
    for (const QString &out : outputs) {
        const QString c = canonical(out);
        for (const QString &in : inputs)
            if (canonical(in) == c)
                fail(ui, QStringLiteral("%1 is an input of the run; an output cannot replace it.").arg(QDir::toNativeSeparators(out)),
                     kExitUsage);
        if (seen.contains(c))
            fail(ui, QStringLiteral("%1 is named for two outputs of the run.").arg(QDir::toNativeSeparators(out)), kExitUsage);
        seen << c;
    }
    return project;
}

// --letters FILE: read before any work is done, so that a file that cannot be used stops the run
// at once.
std::vector<SectionLetter> readLetterFile(const Options &o, StderrUi &ui)
{
    if (o.lettersFile.isEmpty())
        return {};
    QFile f(o.lettersFile);
    if (!f.open(QIODevice::ReadOnly))
        fail(ui, QStringLiteral("Cannot read the letters file %1: %2").arg(o.lettersFile, f.errorString()));
    const SectionLetterList list = parseSectionLetters(f.readAll());
    if (!list.error.isEmpty())
        fail(ui, QStringLiteral("The letters file %1, %2.").arg(o.lettersFile, list.error));
    return list.letters;
}

// The letters into the Working table of the shown database, as the grid's letter column would
// take them; a letter whose section the stream does not have is said.
void applyLetters(AppState &state, const Options &o, const std::vector<SectionLetter> &letters, StderrUi &ui)
{
    if (!o.autoLetters && o.lettersFile.isEmpty())
        return;
    db::Database d = openShownDatabase(state);
    if (o.autoLetters) {
        letterEveryCrossSection(d);
        return;
    }
    const std::vector<SectionLetter> unmatched = applySectionLetters(d, letters);
    for (size_t i = 0; i < unmatched.size() && i < 10; ++i) {
        const SectionLetter &l = unmatched[i];
        ui.message(QStringLiteral("The letters file, line %1: the stream has no section at river %2, reach %3, station "
                                  "%4; its letter %5 is not drawn.")
                       .arg(l.line)
                       .arg(l.river, l.reach, QString::number(l.station, 'g', 10), l.letter),
                   Icon::Warning);
    }
    if (unmatched.size() > 10)
        ui.message(QStringLiteral("%1 more letters of the file found no section.").arg(unmatched.size() - 10), Icon::Warning);
}

// The sheets printed to a PDF as the print dialog prints each panel of Print All: the sheets read
// back from the DXF just written, one page per panel window, with the dialog's default pens.
void printSheetsToPdf(const Options &o, const QString &dxf, const QString &panelWindows, const QString &pdf, StderrUi &ui)
{
    using namespace printing;
    ui.setCaption(QStringLiteral("Printing sheets to PDF"));
    const PanelWindowsRead windows = readPanelWindowFile(panelWindows);
    if (!windows.ok)
        fail(ui, QStringLiteral("The panel window file could not be read back."), kExitFailed, windows.error);
    std::vector<PanelWindow> panels = windows.windows;
    if (!o.pdfPanels.isEmpty()) {
        std::vector<int> chosen;
        for (const int n : o.pdfPanels) {
            if (chosenPanels(windows.windows, {n}).empty())
                fail(ui, QStringLiteral("--pdf-panels: the run has no panel %1; its panels are %2.")
                             .arg(n)
                             .arg(panelNumbers(windows.windows).join(QStringLiteral(", "))),
                     kExitUsage);
            chosen.push_back(n);
        }
        panels = chosenPanels(windows.windows, chosen);
    }
    drawing::DrawingReadResult sheets = drawing::readDrawingFile(dxf);
    if (!sheets.document)
        fail(ui, QStringLiteral("The sheets could not be read back for the PDF."), kExitFailed, sheets.error);
    NoViewer noViewer;
    PdfPrinter printer(noViewer);
    QString error;
    std::vector<FittedPanel> fitted;
    if (!printPanelsToPdf(*sheets.document, panels, drawingScaleOf(*sheets.document), PrintSettings(), printer, pdf, &error,
                          &fitted))
        fail(ui, QStringLiteral("The PDF was not written."), kExitFailed, error);
    if (!fitted.empty())
        ui.message(fittedPanelsMessage(fitted, panels.size()), Icon::Warning);
}

void writeOutputs(AppState &state, const Options &o, const Targets &t, const QString &scratchFolder, StderrUi &ui)
{
    ui.answerYes(o.force);
    OutputSet outputs;
    if (!t.dxf.isEmpty() || !t.pdf.isEmpty()) {
        // A PDF without --dxf prints sheets written to the run's own folder.
        const QString dxf = t.dxf.isEmpty() ? QDir(scratchFolder).filePath(QStringLiteral("sheets.dxf")) : outputs.add(t.dxf);
        const QString panelWindows =
            t.dxf.isEmpty() ? QDir(scratchFolder).filePath(QStringLiteral("sheets.pnl")) : outputs.add(t.panelWindows);
        if (!t.dxf.isEmpty()) {
            ui.nameAs(dxf, t.dxf);
            ui.nameAs(panelWindows, t.panelWindows);
        }
        ui.setCaption(QStringLiteral("Writing sheets"));
        if (!writeDxfFiles(sheetJobOf(state), ui, dxf, panelWindows))
            throw Stop{kExitFailed};
        // The backwater note goes into the sheets before they are moved into place.
        makeBackwater(sheetJobOf(state), ui, dxf);
        if (!t.pdf.isEmpty()) {
            const QString pdf = outputs.add(t.pdf);
            ui.nameAs(pdf, t.pdf);
            printSheetsToPdf(o, dxf, panelWindows, pdf, ui);
        }
    }
    if (!t.projectDb.isEmpty()) {
        const QString db = outputs.add(t.projectDb);
        ui.nameAs(db, t.projectDb);
        ui.setCaption(QStringLiteral("Saving project database"));
        if (saveDatabase(state, db, ui) != SaveResult::Saved) {
            if (!ui.sawError())
                ui.message(QStringLiteral("The project database was not saved as %1.").arg(t.projectDb), Icon::Error);
            throw Stop{kExitFailed};
        }
    }
    const QString failure = outputs.commit(o.force);
    ui.finishProgress();
    if (!failure.isEmpty())
        fail(ui, QStringLiteral("No output was written."), kExitFailed, failure);
    for (const QString &written : {o.dxfFile, o.dxfFile.isEmpty() ? QString() : panelWindowPath(o.dxfFile),
                                   o.saveDb.isEmpty() ? QString() : projectDatabaseFileName(o.saveDb), o.pdfFile})
        if (!written.isEmpty())
            std::printf("%s\n", nativePathBytes(QDir::toNativeSeparators(written)).constData());
    std::fflush(stdout);
}

} // namespace

int runSheetsJob(const Options &o, const QString &programFolder)
{
    StderrUi ui(o.quiet);
    try {
        const QFileInfo input(o.input);
        if (input.isDir())
            fail(ui, QStringLiteral("%1 is a folder, not a project or a project database.").arg(o.input), kExitUsage);
        if (!input.isFile())
            fail(ui, QStringLiteral("Cannot find %1.").arg(o.input));
        const QString kind = input.suffix().toLower();
        const bool results = isPlanResultsFileName(o.input);
        const bool hec2 = kind == QLatin1String("dat");
        if (kind != QLatin1String("prj") && kind != QLatin1String("mdb") && !results && !hec2)
            fail(ui, QStringLiteral("%1 is neither a HEC-RAS project (.prj), a plan results file (.p01.hdf ...), a HEC-2 "
                                    "data file (.dat) nor a project database (.mdb).")
                         .arg(o.input),
                 kExitUsage);
        if (!o.hec2Output.isEmpty() && !hec2)
            fail(ui, QStringLiteral("--hec2-output goes with a HEC-2 data file (.dat)."), kExitUsage);

        // Outputs that would be refused are refused before any work is done.
        const Targets targets = targetsOf(o);
        const std::optional<OpenModel> project = refuseCollisions(o, targets, programFolder, ui);
        if (!targets.projectDb.isEmpty() && QFileInfo(targets.projectDb).fileName() != QFileInfo(o.saveDb).fileName())
            ui.message(QStringLiteral("The project database is saved as %1: a project database's name ends in .mdb "
                                      "(--save-db named %2).")
                           .arg(QDir::toNativeSeparators(targets.projectDb), QDir::toNativeSeparators(o.saveDb)),
                       Icon::Warning);
        for (const QString &out : {targets.dxf, targets.panelWindows, targets.projectDb, targets.pdf})
            if (!out.isEmpty() && QFileInfo::exists(out) && !o.force)
                fail(ui, QStringLiteral("%1 exists; --force replaces it.").arg(QDir::toNativeSeparators(out)));

        const std::vector<SectionLetter> letters = readLetterFile(o, ui);

        // The run works on its own copy of the system database the desktop program also starts
        // from (beside the program when that folder can be written, else the user's copy made from
        // the shipped one); --work-db keeps the copy.
        const bool newWorkDb = !targets.workDb.isEmpty() && !QFileInfo::exists(targets.workDb);
        QString why;
        const QString home = systemDatabaseHome(programFolder, defaultUserDataFolder(), &why);
        if (home.isEmpty())
            fail(ui, QStringLiteral("The program system database is missing."), kExitFailed, why);
        std::unique_ptr<WorkingSession> session;
        try {
            // An interrupt waits until the run's folder is made and known as scratch.
            const auto held = holdInterrupts();
            session = std::make_unique<WorkingSession>(home, targets.workDb);
            addScratch(session->folder());
            if (newWorkDb)
                addScratch(targets.workDb);
        } catch (const db::DbError &e) {
            saySystemDatabaseUnusable(ui, home, e.text());
            throw Stop{kExitFailed};
        }
        AppState state;
        state.paths.programFolder = programFolder;
        state.paths.systemDatabaseHome = home;
        state.paths.systemDatabaseFile = session->path();
        // The HEC-2 work files and every other scratch of the run go to the run's own folder.
        state.paths.scratchFolder = session->folder();
        // The run's settings start empty and are never kept.
        MemorySettingsStore store;
        if (!startUp(state, store, ui))
            throw Stop{kExitFailed};

        if (kind == QLatin1String("prj") || results)
            extractProject(state, *session, o, store, project, ui);
        else if (hec2 && !extractHec2(state, *session, store, o, ui))
            throw Stop{kExitFailed};
        else if (!hec2)
            openProjectDatabase(state, o, *session, ui);

        applyLetters(state, o, letters, ui);

        ui.setCaption(QStringLiteral("Building profile table"));
        bool recompute = false;
        {
            db::Database d = openShownDatabase(state);
            recompute = applyHeaderOptions(state, o, d, ui);
            recompute = recompute || d.scalar(QStringLiteral("SELECT COUNT(*) FROM [Panel]")).toInt() == 0;
        }
        chooseProfiles(state, o, ui);
        prepareDrawnProfiles(state.selection, state.model);
        if (!OpenData(state, recompute, ui))
            throw Stop{kExitFailed};
        if (o.hasBackwater) {
            setBackwater(state, o, ui);
            if (!OpenData(state, true, ui))
                throw Stop{kExitFailed};
        }
        writeOutputs(state, o, targets, session->folder(), ui);
        if (newWorkDb)
            removeScratch(targets.workDb);
        return kExitOk;
    } catch (const Stop &stop) {
        ui.finishProgress();
        return stop.code;
    } catch (const db::DbError &e) {
        ui.finishProgress();
        ui.message(QStringLiteral("The run stopped on a database error."), Icon::Error, e.text());
        return kExitFailed;
    }
}

} // namespace tambril::sheets
