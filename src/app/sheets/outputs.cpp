#include "app/sheets/outputs.h"

#include "app/sheets/interrupts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>

namespace tambril::sheets {

namespace {

// The hidden name beside target that the temporary files of one run start with.
QString scratchPrefix(const QString &target, const QString &run)
{
    return QStringLiteral(".%1.tambril-%2-").arg(QFileInfo(target).fileName(), run);
}

// Ends with the target's extension, so that the rules that name a file by its extension (a
// project database is always .mdb) keep the name as it is.
QString scratchName(const QString &target, const QString &run, const char *kind)
{
    const QString suffix = QFileInfo(target).suffix();
    return QFileInfo(target).dir().filePath(scratchPrefix(target, run) + QLatin1String(kind) +
                                            (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

// The lock beside target that runs writing it take in turn.
QString lockName(const QString &target)
{
    return QFileInfo(target).dir().filePath(QStringLiteral(".%1.tambril-lock").arg(QFileInfo(target).fileName()));
}

QString systemReason()
{
    return qt_error_string(errno);
}

// rename(2) that refuses to replace an existing target, where the system has it.
bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (QFileInfo::exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(f.constData(), t.constData()) == 0;
}

bool renameOver(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

OutputSet::OutputSet() : run_(QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))) {}

OutputSet::~OutputSet()
{
    discard();
}

QString OutputSet::add(const QString &target)
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    Output o;
    o.target = absolute;
    o.temporary = scratchName(absolute, run_, "tmp");
    // A database writer puts its own hidden partial file beside the temporary one.
    addScratchPrefix(QFileInfo(absolute).absolutePath(), scratchPrefix(absolute, run_));
    addScratchPrefix(QFileInfo(absolute).absolutePath(), QLatin1Char('.') + scratchPrefix(absolute, run_));
    outputs_.push_back(o);
    return o.temporary;
}

QString OutputSet::targetOf(const QString &path) const
{
    for (const Output &o : outputs_)
        if (path == o.temporary)
            return o.target;
    return path;
}

QString OutputSet::commit(bool force)
{
    // Two runs writing the same targets move them one after the other, never interleaved.
    // A lock this run holds is its own scratch: an interrupt removes it with the rest.
    std::vector<std::pair<QString, std::unique_ptr<QLockFile>>> locks;
    const auto releaseLocks = qScopeGuard([&locks] {
        for (auto &[name, lock] : locks) {
            lock->unlock();
            removeScratch(name);
        }
    });
    std::vector<QString> targets;
    for (const Output &o : outputs_)
        targets.push_back(o.target);
    std::sort(targets.begin(), targets.end());
    for (const QString &t : targets) {
        auto lock = std::make_unique<QLockFile>(lockName(t));
        lock->setStaleLockTime(60000);
        // Taking the lock and making it known to an interrupt happen together: an interrupt in
        // between would leave the lock file behind. Each try is short, so that an interrupt never
        // waits long for the other run.
        bool taken = false;
        for (int tries = 0; !taken && tries < 600; ++tries) {
            {
                const auto held = holdInterrupts();
                taken = lock->tryLock(0);
                if (taken)
                    addScratch(lockName(t));
            }
            if (!taken)
                QThread::msleep(50);
        }
        if (!taken)
            return QStringLiteral("%1 is being written by another run.").arg(QDir::toNativeSeparators(t));
        locks.emplace_back(lockName(t), std::move(lock));
    }

    const auto held = holdInterrupts();
    QString failure;
    // A folder made under a target's name while the run worked stays, whatever --force says.
    for (const Output &o : outputs_)
        if (QFileInfo(o.target).isDir())
            return QStringLiteral("%1 is a folder.").arg(QDir::toNativeSeparators(o.target));
    if (!force) {
        for (const Output &o : outputs_)
            if (QFileInfo::exists(o.target))
                return QStringLiteral("%1 exists (written while this run worked?); --force replaces it.")
                    .arg(QDir::toNativeSeparators(o.target));
    }
    for (Output &o : outputs_) {
        if (force && QFileInfo::exists(o.target)) {
            o.keptAside = scratchName(o.target, run_, "old");
            if (!renameOver(o.target, o.keptAside)) {
                failure = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(o.target), systemReason());
                o.keptAside.clear();
                break;
            }
        }
        if (!(force ? renameOver(o.temporary, o.target) : renameNoReplace(o.temporary, o.target))) {
            failure = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(o.target), systemReason());
            break;
        }
        o.moved = true;
    }
    if (failure.isEmpty()) {
        markOutputsInPlace();
        for (Output &o : outputs_)
            if (!o.keptAside.isEmpty())
                QFile::remove(o.keptAside);
        outputs_.clear();
        return QString();
    }
    // Back as it was: the moved outputs go, the old targets return.
    for (Output &o : outputs_) {
        if (o.moved)
            QFile::remove(o.target);
        if (!o.keptAside.isEmpty())
            renameOver(o.keptAside, o.target);
    }
    return failure;
}

void OutputSet::discard()
{
    for (const Output &o : outputs_) {
        // The temporary file and whatever a writer left beside it (a database's journal).
        QDir folder = QFileInfo(o.target).dir();
        const QString prefix = scratchPrefix(o.target, run_);
        for (const QString &name : folder.entryList({prefix + QLatin1Char('*'), QLatin1Char('.') + prefix + QLatin1Char('*')},
                                                    QDir::Files | QDir::Hidden))
            folder.remove(name);
    }
    outputs_.clear();
}

void removeLeftovers(const QString &target)
{
    QDir folder = QFileInfo(target).absoluteDir();
    const QString runs = scratchPrefix(target, QStringLiteral("*")).chopped(1);
    const QString lock = QFileInfo(lockName(target)).fileName();
    for (const QString &name : folder.entryList({runs + QLatin1Char('*'), QLatin1Char('.') + runs + QLatin1Char('*')},
                                                QDir::Files | QDir::Hidden))
        if (name != lock)
            folder.remove(name);
}

} // namespace tambril::sheets
