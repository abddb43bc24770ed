#include "shell/session.h"

#include "platform/nativePaths.h"
#include "shell/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tambril {

namespace {

const QString kSystemDatabaseName = QStringLiteral("tambril.mdb");

bool folderIsWritable(const QString &folder)
{
    // Permission bits do not tell the whole story (read-only mounts, access lists): try it.
    QFile probe(QDir(folder).filePath(QStringLiteral(".tambril-write-probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

void makeWritable(const QString &path)
{
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther);
}

[[noreturn]] void copyFailed(const QString &from, const QString &to, const QString &reason)
{
    throw db::DbError(QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, reason).toStdString());
}

// A copy that its owner can write, whatever the permissions of the file it came from; on the disk
// before it is used, since later runs take it as it is.
void copyWritable(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.copy(to))
        copyFailed(from, to, source.errorString());
    makeWritable(to);
}

// The same for a scratch copy, rebuilt whenever it is lost: nothing waits for the disk.
void copyScratch(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        copyFailed(from, to, source.errorString());
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        copyFailed(from, to, target.errorString());
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        copyFailed(from, to, source.errorString());
    if (target.write(bytes) != bytes.size() || !target.flush()) {
        const QString reason = target.errorString();
        target.remove();
        copyFailed(from, to, reason);
    }
    target.close();
    makeWritable(to);
}

} // namespace

QString defaultUserDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("TAMBRIL"));
}

QString shippedFile(const QString &programFolder, const QString &name)
{
    const QString beside = QDir(programFolder).filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral("../share/tambril/") + name));
    return QFileInfo::exists(installed) ? installed : beside;
}

QString systemDatabaseHome(const QString &programFolder, const QString &userDataFolder, QString *error)
{
    const QString beside = QDir(programFolder).filePath(kSystemDatabaseName);
    if (QFileInfo::exists(beside) && folderIsWritable(programFolder))
        return beside;
    const QString own = QDir(userDataFolder).filePath(kSystemDatabaseName);
    if (QFileInfo::exists(own))
        return own;
    try {
        const QString shipped = shippedFile(programFolder, kSystemDatabaseName);
        if (!QFileInfo::exists(shipped))
            throw db::DbError(QStringLiteral("%1 is missing (looked for in %2 and %3).")
                                  .arg(kSystemDatabaseName, QDir::toNativeSeparators(programFolder),
                                       QDir::toNativeSeparators(QDir::cleanPath(programFolder + QStringLiteral("/../share/tambril"))))
                                  .toStdString());
        if (!QDir().mkpath(userDataFolder))
            throw db::DbError(QStringLiteral("Cannot make the folder %1.").arg(userDataFolder).toStdString());
        try {
            copyWritable(shipped, own);
        } catch (const db::DbError &) {
            // Programs started together (batch runs in parallel) copy at the same time; the copy
            // is made whole under another name and renamed, so one that another program made
            // first is complete.
            if (!QFileInfo::exists(own))
                throw;
        }
        return own;
    } catch (const db::DbError &e) {
        if (error)
            *error = e.text();
        return QString();
    }
}

bool isSystemDatabase(const ProgramPaths &paths, const QString &file)
{
    if (file.isEmpty())
        return false;
    // Without a program folder (a test's state) only the files named outright count.
    const bool placed = !paths.programFolder.isEmpty();
    const QString candidates[] = {placed ? QDir(paths.programFolder).filePath(kSystemDatabaseName) : QString(),
                                  placed ? shippedFile(paths.programFolder, kSystemDatabaseName) : QString(),
                                  paths.systemDatabaseHome, QDir(defaultUserDataFolder()).filePath(kSystemDatabaseName),
                                  placed || !paths.systemDatabaseFile.isEmpty() ? paths.systemDatabase() : QString()};
    for (const QString &candidate : candidates)
        if (!candidate.isEmpty() && isSameFile(file, candidate))
            return true;
    return false;
}

QString systemDatabaseOutputRefusal(const ProgramPaths &paths, const QString &file)
{
    if (!isSystemDatabase(paths, file))
        return QString();
    return QStringLiteral("%1 is the program's system database, which every run reads; no output may replace it.")
        .arg(QDir::toNativeSeparators(displayPath(file)));
}

namespace {

// The session's copy of the template: in the session's folder, or at keepAt.
QString makeCopy(const QTemporaryDir &dir, const QString &templatePath, const QString &keepAt)
{
    if (!dir.isValid())
        throw db::DbError(QStringLiteral("Cannot make a temporary folder: %1").arg(dir.errorString()).toStdString());
    const QString path =
        keepAt.isEmpty() ? QDir(dir.path()).filePath(kSystemDatabaseName) : QFileInfo(keepAt).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        if (!QFileInfo::exists(templatePath))
            throw db::DbError(QStringLiteral("%1 is missing.").arg(templatePath).toStdString());
        copyScratch(templatePath, path);
    }
    return path;
}

} // namespace

WorkingSession::WorkingSession(const QString &templatePath, const QString &keepAt)
    : path_(makeCopy(dir_, templatePath, keepAt)), db_(db::Database::openScratch(path_))
{
}

WorkingSession::~WorkingSession()
{
    db_.close();
}

void saySystemDatabaseUnusable(Ui &ui, const QString &path, const QString &reason)
{
    if (!QFileInfo(path).isFile()) {
        ui.message(QStringLiteral("The program system database is missing."), Icon::Error, reason);
        return;
    }
    QString cause = reason;
    try {
        db::Database::open(path);
    } catch (const db::DbError &e) {
        cause = e.text(); // names the file and what the engine found
    }
    ui.message(QStringLiteral("ERROR: system database"), Icon::Error, QDir::toNativeSeparators(displayPath(cause)));
}

std::unique_ptr<WorkingSession> startSession(AppState &state, SettingsStore &store, Ui &ui,
                                             const QString &userDataFolder)
{
    QString why;
    const QString home = systemDatabaseHome(state.paths.programFolder, userDataFolder, &why);
    if (home.isEmpty()) {
        ui.message(QStringLiteral("The program system database is missing."), Icon::Error, why);
        return nullptr;
    }
    state.paths.systemDatabaseFile = home;
    state.paths.systemDatabaseHome = home;
    if (!startUp(state, store, ui))
        return nullptr;
    try {
        auto session = std::make_unique<WorkingSession>(home);
        state.paths.systemDatabaseFile = session->path();
        state.paths.scratchFolder = session->folder();
        return session;
    } catch (const db::DbError &e) {
        saySystemDatabaseUnusable(ui, home, e.text());
        return nullptr;
    }
}

db::Database openShownDatabase(const AppState &state)
{
    return openShownDatabase(state.model, state.paths);
}

bool closeSession(WorkingSession &session)
{
    return clearSystemDatabase(session.database());
}

} // namespace tambril
