#include "extraction/projectFiles.h"

#include "database/database.h"
#include "database/schema.h"
#include "extraction/reportBlocks.h"
#include "shell/numbers.h"
#include "shell/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace tambril {

namespace {

QString text(std::string_view bytes)
{
    return fromCp1252(bytes);
}

// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool exists(const QString &path)
{
    return QFileInfo(path).isFile();
}

// The value of the first line whose first characters are key (upper-cased comparison), from the
// character after the key; empty when no line has it.
QString keyValue(const QString &path, std::string_view key)
{
    TextLines lines(readAll(path));
    std::string_view line;
    while (lines.next(line))
        if (startsWithNoCase(line, key))
            return text(columnsFrom(line, int(key.size()) + 1));
    return {};
}

// A plan file's three-character extension of "Geom File=" and "Flow File=". HEC-RAS writes the
// extension at position 11; some plan files carry a blank after the "=", which is skipped.
QString planExtension(std::string_view line)
{
    return text(trimmed(columnsFrom(line, 11))).left(3);
}

void clearProject(OpenModel &m)
{
    m.projectTitle.clear();
    m.projectDescription.clear();
    m.planFile.clear();
    m.planTitle.clear();
    m.geometryFile.clear();
    m.geometryTitle.clear();
    m.flowFile.clear();
    m.flowTitle.clear();
    m.reportFile.clear();
    m.profileCount = 0;
}

} // namespace

QString projectSiblingFile(const QString &projectPath, const QString &extension)
{
    return projectPath.left(qMax(qsizetype(0), projectPath.size() - 3)) + extension;
}

int readProfileCount(const QString &flowFile)
{
    TextLines lines(readAll(flowFile));
    std::string_view line;
    static constexpr std::string_view profiles = "Number of Profiles=";
    static constexpr std::string_view combined = "Number of Flows and Profiles and Boundary=";
    while (lines.next(line)) {
        if (line.substr(0, profiles.size()) == profiles)
            return int(roundHalfEven(parseLenient(columns(line, 20, 27))));
        if (line.substr(0, combined.size()) == combined) {
            // Split at every single blank: two blanks in a row give an empty part.
            const QStringList parts = text(columnsFrom(line, int(combined.size()) + 1)).split(QLatin1Char(' '));
            if (parts.size() != 4)
                return 0;
            return int(roundHalfEven(parseLenient(parts.at(2))));
        }
    }
    return 0;
}

HecRasOpenResult OpenHecRasFile(OpenModel &model, Ui &ui)
{
    clearProject(model);
    const QString project = model.currentFile;

    QString planExt;
    {
        TextLines lines(readAll(project));
        std::string_view line;
        bool inDescription = false;
        QStringList description;
        while (lines.next(line)) {
            if (inDescription) {
                if (startsWithNoCase(line, "END DESCRIPTION:")) {
                    inDescription = false;
                    continue;
                }
                description << text(line);
                continue;
            }
            if (startsWithNoCase(line, "CURRENT PLAN="))
                planExt = text(trimmed(columnsFrom(line, 14)));
            else if (startsWithNoCase(line, "PROJ TITLE="))
                model.projectTitle = text(trimmed(columnsFrom(line, 12)));
            else if (startsWithNoCase(line, "BEGIN DESCRIPTION:"))
                inDescription = true;
        }
        model.projectDescription = description.join(QStringLiteral("\r\n"));
    }

    model.planFile = projectSiblingFile(project, planExt);
    if (planExt.isEmpty() || !exists(model.planFile)) {
        ui.message(QStringLiteral("The current Plan File is missing."), Icon::Error);
        return HecRasOpenResult::PlanMissing;
    }

    QString geometryExt, flowExt;
    {
        TextLines lines(readAll(model.planFile));
        std::string_view line;
        while (lines.next(line)) {
            if (line.substr(0, 4) == "Geom") {
                geometryExt = planExtension(line);
            } else if (startsWithNoCase(line, "PLAN TITLE=")) {
                model.planTitle = line.size() < 13 ? QString() : text(columnsFrom(line, 12));
            } else if (line.substr(0, 4) == "Flow") {
                flowExt = planExtension(line);
                break;
            }
        }
    }
    model.geometryFile = projectSiblingFile(project, geometryExt);
    model.flowFile = projectSiblingFile(project, flowExt);
    model.reportFile = projectSiblingFile(project, QStringLiteral("rep"));

    // An unsteady flow file has an extension u01, u02, ...
    if (flowExt.startsWith(QLatin1Char('u'), Qt::CaseInsensitive)) {
        ui.message(QStringLiteral("WARNING: TAMBRIL can only analyze projects with steady flow data files.\n"
                                  "Please select a project with steady flow data file."),
                   Icon::Warning);
        clearProject(model);
        return HecRasOpenResult::UnsteadyFlow;
    }
    if (flowExt.isEmpty() || !exists(model.flowFile)) {
        ui.message(QStringLiteral("The current Flow File is missing."), Icon::Error);
        return HecRasOpenResult::FlowMissing;
    }
    if (geometryExt.isEmpty() || !exists(model.geometryFile)) {
        ui.message(QStringLiteral("The current Geometry File is missing."), Icon::Error);
        return HecRasOpenResult::GeometryMissing;
    }

    model.flowTitle = keyValue(model.flowFile, "FLOW TITLE=");
    model.geometryTitle = keyValue(model.geometryFile, "GEOM TITLE=");

    model.profileCount = readProfileCount(model.flowFile);
    if (model.profileCount > 0)
        return HecRasOpenResult::Ok;
    ui.message(QStringLiteral("You may have used old version of HECRAS flow file."), Icon::None);
    return HecRasOpenResult::OldFlowFile;
}

namespace {

// A file that says it is an SQLite database: the engine's 16-byte header text.
bool hasDatabaseHeader(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3", 16);
}

} // namespace

ProjectDatabaseCheck checkProjectDatabase(const QString &path)
{
    using Check = ProjectDatabaseCheck;
    if (!QFileInfo(path).isFile())
        return {Check::NotProjectDatabase, QStringLiteral("no such file")};
    std::optional<db::Database> opened;
    try {
        opened.emplace(db::Database::open(path));
        const QStringList findings = opened->quickCheck();
        if (!findings.isEmpty())
            return {Check::Damaged, findings.join(QStringLiteral("; "))};
    } catch (const db::DbError &e) {
        // A file with the engine's header that the engine cannot read is a damaged database.
        return {hasDatabaseHeader(path) ? Check::Damaged : Check::NotProjectDatabase, e.text()};
    }
    try {
        db::Database &d = *opened;
        bool working = false, header = false, panel = false, landmark = false, backwater = false,
             backwaterLine = false;
        for (const QString &name : d.tables()) {
            const QString t = name.toUpper();
            working |= t == QLatin1String("WORKING");
            header |= t == QLatin1String("WORK HEADER");
            panel |= t == QLatin1String("PANEL");
            landmark |= t == QLatin1String("LANDMARK");
            backwater |= t == QLatin1String("BACKWATER");
            backwaterLine |= t == QLatin1String("BACKWATERLINE");
        }
        if (!backwater)
            d.createTable(QStringLiteral("backwater"), schema::backwaterFields());
        if (!backwaterLine)
            d.createTable(QStringLiteral("backwaterline"), schema::backwaterLineFields());
        if (working && header && panel && landmark)
            return {Check::ProjectDatabase, QString()};
        return {Check::NotProjectDatabase, QString()};
    } catch (const db::DbError &e) {
        return {Check::NotProjectDatabase, e.text()};
    }
}

bool isProjectDatabase(const QString &path)
{
    return checkProjectDatabase(path).kind == ProjectDatabaseCheck::ProjectDatabase;
}

bool acceptProjectDatabase(const QString &path, const QString &shownName, Ui &ui)
{
    const ProjectDatabaseCheck check = checkProjectDatabase(path);
    const QString shown = QDir::toNativeSeparators(shownName);
    // The engine names the file it opened; the person knows it by the name shown.
    QString cause = check.cause;
    cause.replace(path, shown);
    switch (check.kind) {
    case ProjectDatabaseCheck::ProjectDatabase:
        return true;
    case ProjectDatabaseCheck::Damaged:
        ui.message(QStringLiteral("The project database %1 is damaged and cannot be opened.").arg(shown), Icon::Error,
                   cause);
        return false;
    case ProjectDatabaseCheck::NotProjectDatabase:
        break;
    }
    // The detail names the file once, with the engine's reason when there is one.
    if (!cause.startsWith(shown))
        cause = cause.isEmpty() ? shown : shown + QStringLiteral(": ") + cause;
    ui.message(QStringLiteral("This is not database for TAMBRIL program."), Icon::Error, cause);
    return false;
}

} // namespace tambril
