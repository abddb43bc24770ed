#include "shell/openFile.h"

#include "extraction/planResults.h"
#include "extraction/projectFiles.h"
#include "extraction/reportReader.h"
#include "shell/projectDatabase.h"
#include "shell/projectState.h"
#include "shell/session.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tambril {

namespace {

// The plan results file given as the model: its plan's files are named beside it.
bool openPlanResults(OpenModel &model, Ui &ui)
{
    const QString path = model.currentFile;
    model.clearProject();
    PlanSummary s;
    try {
        s = readPlanSummary(path);
    } catch (const PlanResultsError &e) {
        ui.message(e.text(), Icon::Error, e.detail());
        return false;
    }
    const QDir folder = QFileInfo(path).absoluteDir();
    const auto beside = [&](const QString &name) { return name.isEmpty() ? QString() : folder.filePath(name); };
    model.projectTitle = s.projectTitle;
    model.planFile = beside(s.planFile);
    model.planTitle = s.planTitle;
    model.geometryFile = beside(s.geometryFile);
    model.geometryTitle = s.geometryTitle;
    model.flowFile = beside(s.flowFile);
    model.flowTitle = s.flowTitle;
    model.profileCount = int(s.profileNames.size());
    model.profileNames = s.profileNames;
    model.resultsFile = path;
    // A file renamed or copied from another plan's: its name says one plan, its contents another.
    const QString named = QFileInfo(path).completeBaseName();
    const QString warning = otherPlanWarning(path, s, PlanFiles{fileExtension(named), {}, {}, 0});
    if (!warning.isEmpty())
        ui.message(warning, Icon::Warning);
    return true;
}

int copiesMade = 0;

bool samePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString copyProjectDatabase(const QString &file, const ProgramPaths &paths, QString *why)
{
    const QString folder =
        paths.scratchFolder.isEmpty() ? QFileInfo(paths.systemDatabase()).absolutePath() : paths.scratchFolder;
    QString copy;
    do
        copy = QDir(folder).filePath(QStringLiteral("project-%1.mdb").arg(++copiesMade));
    while (QFileInfo::exists(copy));
    QFile source(file);
    if (!source.copy(copy)) {
        if (why)
            *why = QDir::toNativeSeparators(file) + QStringLiteral(": ") + source.errorString();
        QFile::remove(copy);
        return QString();
    }
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return copy;
}

bool openHecRasModel(OpenModel &model, Ui &ui)
{
    if (isPlanResultsFileName(model.currentFile))
        return openPlanResults(model, ui);
    model.resultsFile.clear();
    if (OpenHecRasFile(model, ui) != HecRasOpenResult::Ok)
        return false;
    choosePlanResults(model, ui);
    return true;
}

void choosePlanResults(OpenModel &model, Ui &ui)
{
    model.resultsFile.clear();
    const QString results = planResultsFileOf(model.planFile);
    if (!QFileInfo(results).isFile() || reportHasProgramTable(model.reportFile))
        return;
    try {
        const PlanSummary s = readPlanSummary(results);
        // The results of another plan than the project's current one are read, but said, as the
        // report of another flow file is.
        const QString warning =
            otherPlanWarning(results, s, PlanFiles{fileExtension(model.planFile), fileExtension(model.geometryFile),
                                                   fileExtension(model.flowFile), model.profileCount});
        if (!warning.isEmpty())
            ui.message(warning, Icon::Warning);
        model.resultsFile = results;
        model.profileCount = int(s.profileNames.size());
        model.profileNames = s.profileNames;
    } catch (const PlanResultsError &e) {
        ui.message(QStringLiteral("The current plan's results file cannot be used, so the project needs HEC-RAS's "
                                  "report: ") +
                       e.text(),
                   Icon::Warning, e.detail());
    }
}

int modelKindOfRecentFile(const QString &path)
{
    const QString upper = path.trimmed().toUpper();
    if (upper.contains(QLatin1String(".MDB")))
        return ProjectDatabase;
    if (upper.contains(QLatin1String(".PRJ")) || isPlanResultsFileName(path.trimmed()))
        return HecRasProject;
    return Hec2DataFile;
}

bool acceptOpenChoice(const ProgramPaths &paths, const QString &path, int modelKind, Ui &ui)
{
    const QString file = path.trimmed();
    const QString shipped = shippedFile(paths.programFolder, QStringLiteral("tambril.mdb"));
    if (!file.isEmpty() && (samePath(file, shipped) || samePath(file, paths.systemDatabase()))) {
        ui.message(QStringLiteral("You can not open system database."), Icon::Error);
        return false;
    }
    const bool kindKnown = modelKind == HecRasProject || modelKind == ProjectDatabase || modelKind == Hec2DataFile;
    if (file.isEmpty() || !QFileInfo(file).isFile() || !kindKnown) {
        ui.message(QStringLiteral("You must select a model and its related file."), Icon::Information);
        return false;
    }
    return true;
}

bool openModelFile(AppState &state, const QString &path, SettingsStore &store, Ui &ui,
                   const std::function<void(AppState &, Ui &)> &hec2Run)
{
    OpenModel &m = state.model;
    if (!acceptOpenChoice(state.paths, path, m.modelKind, ui)) {
        m.currentFile.clear();
        return false;
    }
    // The file opened starts from its own state: nothing of the project before stays.
    const int kind = m.modelKind;
    resetProjectState(state);
    m.modelKind = kind;
    const QString file = path.trimmed();
    m.currentFile = file;

    switch (m.modelKind) {
    case HecRasProject: {
        const bool results = isPlanResultsFileName(file);
        m.modelKindName = QStringLiteral("HECRAS");
        m.hecrasProjectFile = results ? QString() : file;
        m.databaseName = state.paths.systemDatabase();
        // A project opens even when a file it names is missing (Extract Data says so again); a
        // results file that is not a computed steady plan does not.
        if (!openHecRasModel(m, ui) && results)
            return false;
        break;
    }
    case ProjectDatabase: {
        m.modelKindName = QStringLiteral("PROFILETABLE");
        // The checks and upgrades, and every edit, go to a private copy: the file itself is
        // written only when the person saves, and a file that cannot be written opens all the same.
        QString why;
        const QString copy = copyProjectDatabase(file, state.paths, &why);
        if (copy.isEmpty()) {
            ui.message(QStringLiteral("The project database %1 cannot be read.").arg(QDir::toNativeSeparators(file)),
                       Icon::Error, why);
            return false;
        }
        m.databaseName = copy;
        m.readOnly = !QFileInfo(file).isWritable();
        if (!acceptProjectDatabase(copy, file, ui) || !OpenProfileTable(state, ui)) {
            QFile::remove(copy);
            return false;
        }
        break;
    }
    default:
        m.modelKindName = QStringLiteral("HEC2");
        m.databaseName = state.paths.systemDatabase();
        hec2Run(state, ui);
        break;
    }
    // The running program's own tables held the project shown before (its title information,
    // landmarks, panels, backwater and profile table): they are emptied for this one.
    try {
        db::Database systemDb = db::Database::openScratch(state.paths.systemDatabase());
        clearProjectTables(systemDb);
    } catch (const db::DbError &e) {
        ui.message(QStringLiteral("The tables of the project shown before could not be emptied."), Icon::Error,
                   e.text());
        return false;
    }
    recordRecentFile(file, state.settings, store);
    return true;
}

} // namespace tambril
