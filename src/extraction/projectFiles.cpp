#include "extraction/projectFiles.h"

#include "database/database.h"
#include "database/schema.h"
#include "extraction/reportBlocks.h"
#include "shell/numbers.h"
#include "shell/text.h"

#include <QFile>
#include <QFileInfo>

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
    model.clearProject();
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
        model.clearProject();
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

bool isProjectDatabase(const QString &path)
{
    try {
        if (!QFileInfo(path).isFile())
            return false;
        db::Database d = db::Database::open(path);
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
        return working && header && panel && landmark;
    } catch (const db::DbError &) {
        return false;
    }
}

} // namespace tambril
