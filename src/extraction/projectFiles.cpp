#include "extraction/projectFiles.h"

#include "base/numbers.h"
#include "base/text.h"
#include "database/database.h"
#include "database/schema.h"
#include "extraction/reportBlocks.h"
#include "extraction/waterElevation.h"
#include "platform/nativePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>
#include <optional>

namespace tambril {

namespace {

QString text(std::string_view bytes)
{
    return fromModelText(bytes);
}

// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The file a project names: the exact name when it is there; else, as on Windows, where HEC-RAS
// wrote it, the entry of its folder whose name differs only in letter case ("G109.P01" for
// "G109.p01"; the first in name order should there be several); else the exact name.
QString fileOnDisk(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.exists())
        return path;
    const QDir folder = info.dir();
    const QString name = info.fileName();
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return path;
}

// Why a file of the project that is there cannot be read as the text it should be: a folder, a
// file that cannot be opened, an empty file, or one holding control bytes no HEC-RAS text file has
// (looked for in its first 64 KiB). Nothing when it can.
struct FileProblem {
    QString text, detail;
};
std::optional<FileProblem> textFileProblem(const char *what, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(displayPath(path));
    const QString kind = QString::fromLatin1(what);
    if (QFileInfo(path).isDir())
        return FileProblem{QStringLiteral("The %1 %2 is a folder, not a file.").arg(kind, shown), {}};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return FileProblem{QStringLiteral("The %1 %2 cannot be read.").arg(kind, shown), f.errorString()};
    const QByteArray head = f.read(64 * 1024);
    if (head.isEmpty())
        return FileProblem{QStringLiteral("The %1 %2 is empty.").arg(kind, shown),
                           f.error() == QFileDevice::NoError ? QString() : f.errorString()};
    for (qsizetype i = 0; i < head.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(head[i]);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1A)
            return FileProblem{QStringLiteral("The %1 %2 is not a text file.").arg(kind, shown),
                               QStringLiteral("it holds the control byte 0x%1 at byte %2")
                                   .arg(u, 2, 16, QLatin1Char('0'))
                                   .arg(i + 1)};
    }
    // Lines ended by CR alone (old Macintosh text, or a copy that lost its LFs) read as one line,
    // whose keys no reader finds: said as what it is, not as a missing plan or file.
    const qsizetype firstCr = head.indexOf('\r');
    if (firstCr >= 0 && head.indexOf('\n') < 0)
        return FileProblem{QStringLiteral("The %1 %2 has lines ended by CR alone; HEC-RAS writes CR LF.").arg(kind, shown),
                           QStringLiteral("its first line ends at byte %1 with CR (0x0d) and no LF (0x0a) follows; "
                                          "convert the file to Windows (CR LF) line ends")
                               .arg(firstCr + 1)};
    return std::nullopt;
}

// Says what is wrong with a file of the project; true when something is.
bool unusable(const char *what, const QString &path, Ui &ui)
{
    const std::optional<FileProblem> problem = textFileProblem(what, path);
    if (problem)
        ui.message(problem->text, Icon::Error, problem->detail);
    return problem.has_value();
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

namespace {

// A count as a whole number; one beyond what an int holds is held as the largest (or smallest) int.
int countOf(double v)
{
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(roundHalfEven(v));
}

} // namespace

int readProfileCount(const QString &flowFile)
{
    TextLines lines(readAll(flowFile));
    std::string_view line;
    static constexpr std::string_view profiles = "Number of Profiles=";
    static constexpr std::string_view combined = "Number of Flows and Profiles and Boundary=";
    while (lines.next(line)) {
        if (line.substr(0, profiles.size()) == profiles)
            return countOf(parseLenient(columns(line, 20, 27)));
        if (line.substr(0, combined.size()) == combined) {
            // Split at every single blank: two blanks in a row give an empty part.
            const QStringList parts = text(columnsFrom(line, int(combined.size()) + 1)).split(QLatin1Char(' '));
            if (parts.size() != 4)
                return 0;
            return countOf(parseLenient(parts.at(2)));
        }
    }
    return 0;
}

QStringList readProfileNames(const QString &flowFile)
{
    TextLines lines(readAll(flowFile));
    std::string_view line;
    static constexpr std::string_view names = "Profile Names=";
    while (lines.next(line)) {
        if (line.substr(0, names.size()) != names)
            continue;
        QStringList out;
        for (const QString &name : text(columnsFrom(line, int(names.size()) + 1)).split(QLatin1Char(',')))
            out << name.trimmed();
        return out;
    }
    return {};
}

QString missingPlanDetail(const QString &projectFile, const QString &planExtension)
{
    const QFileInfo project(projectFile);
    const QString base = project.completeBaseName();
    QString text = planExtension.isEmpty()
        ? QStringLiteral("%1 names no current plan (its \"Current Plan=\" line).").arg(project.fileName())
        : QStringLiteral("%1 names the current plan %2, which is not in %3.")
              .arg(project.fileName(), base + QLatin1Char('.') + planExtension,
                   QDir::toNativeSeparators(project.absolutePath()));
    // NAME.p01 ... and NAME.p01.hdf ... beside the project, found without regard to letter case.
    QStringList plans, results;
    const QRegularExpression plan(QStringLiteral("^%1\\.p\\d\\d$").arg(QRegularExpression::escape(base)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression result(QStringLiteral("^%1\\.p\\d\\d\\.hdf$").arg(QRegularExpression::escape(base)),
                                    QRegularExpression::CaseInsensitiveOption);
    for (const QString &entry : project.absoluteDir().entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        if (plan.match(entry).hasMatch())
            plans << entry;
        else if (result.match(entry).hasMatch())
            results << entry;
    }
    text += plans.isEmpty() ? QStringLiteral(" The folder has no plan of the project.")
                            : QStringLiteral(" Plans there: %1.").arg(plans.join(QStringLiteral(", ")));
    if (!results.isEmpty())
        text += QStringLiteral(" Plan results files there, each of which can be opened in place of the project: %1.")
                    .arg(results.join(QStringLiteral(", ")));
    return text;
}

HecRasOpenResult OpenHecRasFile(OpenModel &model, Ui &ui)
{
    model.clearProject();
    const QString project = model.currentFile;
    if (unusable("project file", project, ui))
        return HecRasOpenResult::FileUnusable;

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

    model.planFile = fileOnDisk(projectSiblingFile(project, planExt));
    if (planExt.isEmpty() || !QFileInfo::exists(model.planFile)) {
        ui.message(QStringLiteral("The current Plan File is missing."), Icon::Error, missingPlanDetail(project, planExt));
        return HecRasOpenResult::PlanMissing;
    }
    if (unusable("plan file", model.planFile, ui))
        return HecRasOpenResult::FileUnusable;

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
    model.geometryFile = fileOnDisk(projectSiblingFile(project, geometryExt));
    model.flowFile = fileOnDisk(projectSiblingFile(project, flowExt));
    model.reportFile = fileOnDisk(projectSiblingFile(project, QStringLiteral("rep")));

    // An unsteady flow file has an extension u01, u02, ...
    if (flowExt.startsWith(QLatin1Char('u'), Qt::CaseInsensitive)) {
        ui.message(QStringLiteral("WARNING: TAMBRIL can only analyze projects with steady flow data files.\n"
                                  "Please select a project with steady flow data file."),
                   Icon::Warning);
        model.clearProject();
        return HecRasOpenResult::UnsteadyFlow;
    }
    if (flowExt.isEmpty() || !QFileInfo::exists(model.flowFile)) {
        ui.message(QStringLiteral("The current Flow File is missing."), Icon::Error);
        return HecRasOpenResult::FlowMissing;
    }
    if (unusable("flow file", model.flowFile, ui))
        return HecRasOpenResult::FileUnusable;
    if (geometryExt.isEmpty() || !QFileInfo::exists(model.geometryFile)) {
        ui.message(QStringLiteral("The current Geometry File is missing."), Icon::Error);
        return HecRasOpenResult::GeometryMissing;
    }
    if (unusable("geometry file", model.geometryFile, ui))
        return HecRasOpenResult::FileUnusable;

    model.flowTitle = keyValue(model.flowFile, "FLOW TITLE=");
    model.geometryTitle = keyValue(model.geometryFile, "GEOM TITLE=");

    model.profileCount = readProfileCount(model.flowFile);
    if (model.profileCount > schema::mostProfiles()) {
        // Extraction would make a table of a column per profile; it says so again when asked.
        ui.message(tooManyProfiles(QStringLiteral("The flow file %1").arg(QDir::toNativeSeparators(displayPath(model.flowFile))),
                                   model.profileCount, schema::mostProfiles()),
                   Icon::Error);
        return HecRasOpenResult::TooManyProfiles;
    }
    model.profileNames = readProfileNames(model.flowFile);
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
    const QString shown = QDir::toNativeSeparators(displayPath(shownName));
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
