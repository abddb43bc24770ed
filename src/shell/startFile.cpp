#include "shell/startFile.h"

#include "extraction/planResults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tambril {

namespace {

StartFile refuse(const QString &message, const QString &detail)
{
    StartFile f;
    f.action = StartAction::Refuse;
    f.message = message;
    f.detail = detail;
    return f;
}

// A HEC-RAS project file begins with its title line; other programs' .prj files (map
// projections among them) do not.
bool isHecRasProjectFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.readLine(256).trimmed().startsWith("Proj Title=");
}

const QString kKinds = QStringLiteral(
    "TAMBRIL opens HEC-RAS projects (.prj), HEC-RAS plan results files (.p01.hdf ...), HEC-2 data files "
    "(.dat), project databases (.mdb) and drawings (.dxf, .dwg).");

} // namespace

StartFile startFileOf(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return {};
    if (arguments.size() > 1) {
        QStringList shown;
        for (const QString &a : arguments)
            shown << QDir::toNativeSeparators(a);
        return refuse(QStringLiteral("TAMBRIL opens one file at a time."), shown.join(QLatin1Char('\n')));
    }
    const QFileInfo info(arguments.front());
    const QString path = info.absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        return refuse(QStringLiteral("The file to open does not exist."), shown);
    const QString suffix = info.suffix().toLower();
    StartFile f;
    f.path = path;
    if (!info.isFile()) {
        // A folder: nothing to open.
    } else if (suffix == QLatin1String("dxf") || suffix == QLatin1String("dwg")) {
        f.action = StartAction::OpenDrawing;
        return f;
    } else if (suffix == QLatin1String("prj")) {
        if (!isHecRasProjectFile(path))
            return refuse(QStringLiteral("TAMBRIL cannot open this kind of file."),
                          QStringLiteral("%1 is not a HEC-RAS project: its first line is not its \"Proj Title=\".\n%2")
                              .arg(shown, kKinds));
        f.modelKind = HecRasProject;
    } else if (isPlanResultsFileName(path)) {
        f.modelKind = HecRasProject;
    } else if (suffix == QLatin1String("dat")) {
        f.modelKind = Hec2DataFile;
    } else if (suffix == QLatin1String("mdb")) {
        f.modelKind = ProjectDatabase;
    }
    if (f.modelKind == NoModel)
        return refuse(QStringLiteral("TAMBRIL cannot open this kind of file."), shown + QLatin1Char('\n') + kKinds);
    f.action = StartAction::OpenModel;
    return f;
}

} // namespace tambril
