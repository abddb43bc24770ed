#include "shell/openFile.h"

#include "extraction/planResults.h"
#include "extraction/projectFiles.h"
#include "extraction/reportReader.h"
#include "shell/projectDatabase.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QDir>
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
    return true;
}

bool samePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

} // namespace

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

bool openModelFile(AppState &state, const QString &path, SettingsStore &store, Ui &ui,
                   const std::function<void(AppState &, Ui &)> &hec2Run)
{
    OpenModel &m = state.model;
    const QString file = path.trimmed();
    const QString shipped = shippedFile(state.paths.programFolder, QStringLiteral("tambril.mdb"));
    if (!file.isEmpty() && (samePath(file, shipped) || samePath(file, state.paths.systemDatabase()))) {
        ui.message(QStringLiteral("You can not open system database."), Icon::Error);
        m.currentFile.clear();
        return false;
    }
    const bool kindKnown = m.modelKind == HecRasProject || m.modelKind == ProjectDatabase || m.modelKind == Hec2DataFile;
    if (file.isEmpty() || !QFileInfo(file).isFile() || !kindKnown) {
        ui.message(QStringLiteral("You must select a model and its related file."), Icon::Information);
        m.currentFile.clear();
        return false;
    }
    m.currentFile = file;
    m.databaseName.clear();
    state.panels.startPanelNo = 1;
    state.profile.clear();
    state.selection = ProfileSelection{};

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
    case ProjectDatabase:
        m.modelKindName = QStringLiteral("PROFILETABLE");
        m.databaseName = file;
        if (!isProjectDatabase(file)) {
            ui.message(QStringLiteral("This is not database for TAMBRIL program."), Icon::Error);
            return false;
        }
        if (!OpenProfileTable(state, ui))
            return false;
        break;
    default:
        m.modelKindName = QStringLiteral("HEC2");
        m.databaseName = state.paths.systemDatabase();
        hec2Run(state, ui);
        break;
    }
    recordRecentFile(file, state.settings, store);
    return true;
}

} // namespace tambril
