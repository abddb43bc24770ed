// Helpers shared by the tests: temporary folders, the shared HEC-RAS fixtures, table dumps.
#pragma once

#include "database/database.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable QString values in test failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tambril::test {

// A file of the checkout (tools/genproject, examples/sample/sample.prj ...) and one of the build tree
// (screens, renders kept for a person to look at). The checkout's and the build's folders are known
// to the support library alone, so that the tests of two checkouts compile to the same objects.
QString sourcePath(const QString &relative);
QString buildPath(const QString &relative = QString());
// A device that fails every write as a full disk does ("No space left on device").
class FullDisk : public QIODevice {
public:
    FullDisk() { open(QIODevice::WriteOnly); }
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override
    {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

// The project's own test data (tests/data).
QString dataPath(const QString &relative);
// The shared fixtures folder beside the project, or empty when it is absent.
QString fixturesPath(const QString &relative = QString());
// The system database built beside the programs.
QString builtSystemDatabase();
QString binaryPath(const QString &program);

// The real HEC-RAS projects of the shared fixtures: folder and project file, below hecras/.
struct RealProject {
    const char *folder;
    const char *file;
    QString path() const; // the project file's full path, or empty when the fixtures are absent
};
const std::vector<RealProject> &realProjects();

// A fresh copy of the built system database in a temporary folder.
class SystemDatabaseCopy {
public:
    SystemDatabaseCopy();
    QString path() const { return path_; }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
};

// A folder that cannot be written for the object's life (made with its parents when missing).
// Root passes over permission bits, so as root the folder is made immutable instead; a test
// that needs it skips, saying so, when isUnwritable() is false.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString &path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;
    bool isUnwritable() const;
    QString path() const { return path_; }

private:
    QString path_;
    bool immutable_ = false;
};

// A folder made by its bytes (a name that is not UTF-8), removed with everything in it when the
// object goes: Qt does not list such names, so QTemporaryDir cannot remove them itself.
class NativeFolder {
public:
    explicit NativeFolder(QByteArray path);
    ~NativeFolder();
    NativeFolder(const NativeFolder &) = delete;
    NativeFolder &operator=(const NativeFolder &) = delete;
    const QByteArray &path() const { return path_; }
    bool made() const { return made_; }
    // Writes a file of the folder; false when it cannot.
    bool write(const QByteArray &name, const QByteArray &bytes) const;

private:
    QByteArray path_;
    bool made_ = false;
};

// What a program run to its end printed and returned; code -2 when it did not end normally.
struct ProgramOutcome {
    int code = -1;
    QString out, err;
};
// Runs a program in cwd (when given) and waits for it, up to two minutes.
ProgramOutcome runProgram(const QString &program, const QStringList &arguments, const QString &cwd = QString());

// Rows of a query as tab-separated text lines, for comparison with expected files.
QStringList dumpRows(db::Database &d, const QString &select);

} // namespace tambril::test

// Skips the current test, saying why, when the shared fixtures are not there.
#define TAMBRIL_REQUIRE_FIXTURES(rel)                                                                  \
    do {                                                                                               \
        if (::tambril::test::fixturesPath(rel).isEmpty())                                              \
            GTEST_SKIP() << "shared fixture " << std::string(QString(rel).toUtf8()) << " is absent";   \
    } while (0)
