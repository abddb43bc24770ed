#include "support/testSupport.h"

#include "base/numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tambril::test {

QString sourcePath(const QString &relative)
{
    return QDir(QStringLiteral(TAMBRIL_SOURCE_DIR)).filePath(relative);
}

QString buildPath(const QString &relative)
{
    return relative.isEmpty() ? QStringLiteral(TAMBRIL_BINARY_DIR) : QDir(QStringLiteral(TAMBRIL_BINARY_DIR)).filePath(relative);
}

QString dataPath(const QString &relative)
{
    return QDir(sourcePath(QStringLiteral("tests/data"))).filePath(relative);
}

QString fixturesPath(const QString &relative)
{
    const QString root = QDir::cleanPath(sourcePath(QStringLiteral("../shared/fixtures")));
    const QString p = relative.isEmpty() ? root : QDir(root).filePath(relative);
    return QFileInfo::exists(p) ? p : QString();
}

ProgramOutcome runProgram(const QString &program, const QStringList &arguments, const QString &cwd)
{
    QProcess p;
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(120000)) << arguments.join(' ').toStdString();
    ProgramOutcome r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QString RealProject::path() const
{
    return fixturesPath(QStringLiteral("hecras/%1/%2").arg(QLatin1String(folder), QLatin1String(file)));
}

const std::vector<RealProject> &realProjects()
{
    static const std::vector<RealProject> projects = {
        {"G109", "G109_00_00.prj"}, {"G110", "G110_00_00.prj"}, {"P155", "P155-00-00.PRJ"},
        {"I100", "I100-00-00.prj"}, {"B109", "B109_00_00.prj"}, {"Q130", "Q130-00-00.prj"},
    };
    return projects;
}

QString builtSystemDatabase()
{
    return buildPath(QStringLiteral("bin/tambril.mdb"));
}

QString binaryPath(const QString &program)
{
    return buildPath(QStringLiteral("bin/") + program);
}

SystemDatabaseCopy::SystemDatabaseCopy()
{
    path_ = QDir(dir_.path()).filePath(QStringLiteral("tambril.mdb"));
    if (!QFile::copy(builtSystemDatabase(), path_))
        ADD_FAILURE() << "cannot copy the system database from " << builtSystemDatabase().toStdString();
    QFile(path_).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

NativeFolder::NativeFolder(QByteArray path) : path_(std::move(path))
{
    made_ = ::mkdir(path_.constData(), 0700) == 0;
}

NativeFolder::~NativeFolder()
{
    if (!made_)
        return;
    nftw(
        path_.constData(),
        [](const char *entry, const struct stat *, int, struct FTW *) { return std::remove(entry); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

bool NativeFolder::write(const QByteArray &name, const QByteArray &bytes) const
{
    std::FILE *f = std::fopen((path_ + '/' + name).constData(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
    return std::fclose(f) == 0 && written;
}

QStringList dumpRows(db::Database &d, const QString &select)
{
    QStringList out;
    db::RowSet rs = d.openRowSet(select);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const db::Value v = rs.value(i);
            if (v.isNull())
                cells << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                cells << singleText(float(v.toDouble()));
            else
                cells << v.toString();
        }
        out << cells.join(QLatin1Char('\t'));
    }
    return out;
}

UnwritableFolder::UnwritableFolder(const QString &path) : path_(path)
{
    QDir().mkpath(path);
    if (::geteuid() == 0)
        immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    else
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

UnwritableFolder::~UnwritableFolder()
{
    if (immutable_)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    QFile(path_).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool UnwritableFolder::isUnwritable() const
{
    QFile probe(QDir(path_).filePath(QStringLiteral(".probe")));
    const bool writable = probe.open(QIODevice::WriteOnly);
    if (writable)
        probe.remove();
    return !writable;
}

} // namespace tambril::test
