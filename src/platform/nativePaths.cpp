#include "platform/nativePaths.h"

#include "base/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <map>
#include <unistd.h>
#endif

namespace tambril {

namespace {

bool roundTrips(const QByteArray &bytes)
{
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

// Text as a person reads it: UTF-8 when the bytes are, else Windows-1252.
QString textFromBytes(const QByteArray &bytes)
{
    return roundTrips(bytes) ? QFile::decodeName(bytes)
                             : fromCp1252(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// Where the process's open descriptors are folders and files of their own (Linux).
const QString kDescriptorFolder = QStringLiteral("/proc/self/fd/");

#if defined(Q_OS_LINUX)
// A path's components decoded one by one, so that one Latin-1 folder does not change the others.
QString displayFromBytes(const QByteArray &bytes)
{
    QStringList parts;
    for (const QByteArray &part : bytes.split('/'))
        parts << textFromBytes(part);
    return parts.join(QLatin1Char('/'));
}

// Folders opened by their bytes and their descriptors: one per folder, kept for the life of the
// process (their paths are handed around as text and may be used at any time).
std::map<QByteArray, int> &openedFolders()
{
    static std::map<QByteArray, int> opened;
    return opened;
}

int folderDescriptor(const QByteArray &folder)
{
    std::map<QByteArray, int> &opened = openedFolders();
    const auto it = opened.find(folder);
    if (it != opened.end())
        return it->second;
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        opened.emplace(folder, fd);
    return fd;
}

bool isOurDescriptor(int fd)
{
    for (const auto &entry : openedFolders())
        if (entry.second == fd)
            return true;
    return false;
}
#endif

// An argument that is not UTF-8: a path when its folder is there, else text.
QString pathOrText(const QByteArray &bytes)
{
    const QString path = pathFromNativeBytes(bytes);
    return path.startsWith(kDescriptorFolder) ? path : textFromBytes(bytes);
}

} // namespace

QString pathFromNativeBytes(const QByteArray &bytes)
{
    if (roundTrips(bytes))
        return QFile::decodeName(bytes);
#if defined(Q_OS_LINUX)
    // The folder part ends with the last component that is not UTF-8; the rest is plain text.
    const QList<QByteArray> parts = bytes.split('/');
    qsizetype last = -1;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (!roundTrips(parts[i]))
            last = i;
    const QByteArray folder = parts.mid(0, last + 1).join('/');
    const QByteArray rest = parts.mid(last + 1).join('/');
    if (!folder.isEmpty() && QFileInfo(kDescriptorFolder).isDir()) {
        const int fd = folderDescriptor(folder);
        if (fd >= 0)
            return kDescriptorFolder + QString::number(fd) +
                   (rest.isEmpty() ? QString() : QLatin1Char('/') + QFile::decodeName(rest));
    }
#endif
    return QFile::decodeName(bytes);
}

QStringList commandLineArguments(int argc, char **argv)
{
    QStringList out;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const qsizetype eq = arg.indexOf('=');
        if (roundTrips(arg))
            out << QFile::decodeName(arg);
        else if (arg.startsWith("--") && eq > 2 && roundTrips(arg.left(eq)))
            out << QFile::decodeName(arg.left(eq + 1)) + pathOrText(arg.mid(eq + 1));
        else
            out << pathOrText(arg);
    }
    return out;
}

#if defined(Q_OS_LINUX)
namespace {

// The folder an alias of this process stands for, as its bytes; empty for any other path.
QByteArray aliasTarget(const QString &alias)
{
    bool number = false;
    const int fd = alias.mid(kDescriptorFolder.size()).toInt(&number);
    if (!number || !isOurDescriptor(fd))
        return {};
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(alias).constData(), target, sizeof target);
    if (n <= 0 || size_t(n) >= sizeof target)
        return {};
    return QByteArray(target, qsizetype(n));
}

} // namespace
#endif

QString displayPath(const QString &text)
{
#if defined(Q_OS_LINUX)
    // Every alias of this process in the text, replaced by its folder's own name.
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(kDescriptorFolder, from);
        if (at < 0)
            break;
        qsizetype end = at + kDescriptorFolder.size();
        while (end < text.size() && text[end].isDigit())
            ++end;
        const QString alias = text.mid(at, end - at);
        const QByteArray target = aliasTarget(alias);
        out += text.mid(from, at - from) + (target.isEmpty() ? alias : displayFromBytes(target));
        from = end;
    }
    return out + text.mid(from);
#else
    return text;
#endif
}

QByteArray nativePathBytes(const QString &path)
{
#if defined(Q_OS_LINUX)
    if (path.startsWith(kDescriptorFolder)) {
        qsizetype end = path.indexOf(QLatin1Char('/'), kDescriptorFolder.size());
        if (end < 0)
            end = path.size();
        const QByteArray target = aliasTarget(path.left(end));
        if (!target.isEmpty())
            return target + QFile::encodeName(path.mid(end));
    }
#endif
    return QFile::encodeName(path);
}

bool isSameFile(const QString &a, const QString &b)
{
    const QString first = QFileInfo(a).canonicalFilePath();
#if defined(Q_OS_WIN)
    const Qt::CaseSensitivity names = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity names = Qt::CaseSensitive;
#endif
    return !first.isEmpty() && first.compare(QFileInfo(b).canonicalFilePath(), names) == 0;
}

QString folderAsOutputRefusal(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return QString();
    return QStringLiteral("%1 is a folder; an output file cannot replace it.").arg(QDir::toNativeSeparators(displayPath(path)));
}

} // namespace tambril
