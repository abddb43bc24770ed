#include "drawing/dwgFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tambril::drawing {

bool isDwgFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(6);
    return head.size() == 6 && head.startsWith("AC10") && std::isdigit(static_cast<unsigned char>(head[4])) &&
           std::isdigit(static_cast<unsigned char>(head[5]));
}

DwgConverter DwgConverter::located()
{
    DwgConverter c;
    c.node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (c.node.isEmpty())
        c.node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
    QStringList places;
    if (QCoreApplication::instance())
        places << QCoreApplication::applicationDirPath() + QStringLiteral("/dwg");
#ifdef TAMBRIL_DWG_SOURCE_DIR
    places << QStringLiteral(TAMBRIL_DWG_SOURCE_DIR);
#endif
    for (const QString &place : places) {
        const QString script = place + QStringLiteral("/tools/dwg2dxf/dwg2dxf.mjs");
        const QString modules = place + QStringLiteral("/build-tools/dwg/node_modules");
        if (c.script.isEmpty() && QFileInfo::exists(script))
            c.script = script;
        if (c.modules.isEmpty() && QFileInfo::exists(modules))
            c.modules = modules;
    }
    return c;
}

DwgConversion convertDwg(const QString &path, const DwgConverter &converter)
{
    DwgConversion out;
    const QString shown = QDir::toNativeSeparators(path);
    if (converter.node.isEmpty() || !QFileInfo(converter.node).isExecutable()) {
        out.error = QStringLiteral("%1 is a DWG drawing; opening it needs the program node (Node.js), which is not "
                                   "installed. Install Node.js (scripts/setup does), or save the drawing as DXF.")
                        .arg(shown);
        return out;
    }
    if (converter.script.isEmpty() || converter.modules.isEmpty() ||
        !QFileInfo::exists(converter.modules + QStringLiteral("/@mlightcad/libredwg-web/package.json"))) {
        out.error = QStringLiteral("%1 is a DWG drawing; opening it needs the DWG converter @mlightcad/libredwg-web, "
                                   "which is not installed. Run scripts/setup, or save the drawing as DXF.")
                        .arg(shown);
        return out;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        out.error = QStringLiteral("%1 could not be converted: no temporary folder (%2).").arg(shown, scratch.errorString());
        return out;
    }
    const QString target = scratch.filePath(QStringLiteral("drawing.dxf"));
    QProcess process;
    process.setProgram(converter.node);
    process.setArguments({converter.script, converter.modules, QFileInfo(path).absoluteFilePath(), target});
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForStarted()) {
        out.error = QStringLiteral("%1 could not be converted: node did not start (%2).").arg(shown, process.errorString());
        return out;
    }
    if (!process.waitForFinished(converter.timeoutMs)) {
        process.kill();
        process.waitForFinished();
        out.error = QStringLiteral("%1 could not be converted: the DWG converter did not finish in %2 s.")
                        .arg(shown)
                        .arg(converter.timeoutMs / 1000);
        return out;
    }
    out.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    // The converter's last line says why it failed; LibreDWG's warnings come before it.
    const QStringList lines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString why = lines.isEmpty() ? QString() : lines.last().trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        out.error = QStringLiteral("%1 could not be converted from DWG: %2")
                        .arg(shown, why.isEmpty() ? QStringLiteral("the converter stopped (exit %1)").arg(process.exitCode()) : why);
        return out;
    }
    QFile result(target);
    if (!result.open(QIODevice::ReadOnly) || result.size() == 0) {
        out.error = QStringLiteral("%1 could not be converted from DWG: the converter wrote no drawing.").arg(shown);
        return out;
    }
    out.dxf = result.readAll();
    return out;
}

DrawingReadResult readAnyDrawingFile(const QString &path, std::shared_ptr<const FontLibrary> fonts,
                                     const DwgConverter &converter)
{
    if (!isDwgFile(path))
        return readDrawingFile(path, std::move(fonts));
    DwgConversion converted = convertDwg(path, converter);
    if (converted.dxf.isEmpty()) {
        DrawingReadResult r;
        r.error = converted.error;
        return r;
    }
    DrawingReadResult r = readDrawing(std::move(converted.dxf), QFileInfo(path).absoluteFilePath(), std::move(fonts));
    if (!r.document)
        r.error = QStringLiteral("the DXF the DWG converter made of it: %1").arg(r.error);
    return r;
}

} // namespace tambril::drawing
