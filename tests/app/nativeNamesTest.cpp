// tambril-sheets given paths and texts that are not UTF-8, byte for byte as a shell passes them:
// a project in a folder named in Latin-1, and a title typed in a Latin-1 terminal.
#include "support/modelNotes.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tambril;
using namespace tambril::test;

namespace {

// Runs the program with the arguments as raw bytes (QProcess would turn them into UTF-8 first);
// standard error goes to errFile. The exit code, or -1 when it did not exit normally.
int runRaw(const QByteArray &program, const std::vector<QByteArray> &arguments, const QByteArray &errFile)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.constData()));
    for (const QByteArray &a : arguments)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, STDERR_FILENO);
            dup2(fd, STDOUT_FILENO);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QByteArray readRaw(const QByteArray &path)
{
    QByteArray out;
    if (std::FILE *f = std::fopen(path.constData(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, qsizetype(n));
        std::fclose(f);
    }
    return out;
}

bool existsRaw(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0;
}

} // namespace

TEST(SheetsNativeNames, ProjectInALatin1FolderWithALatin1Title)
{
    QTemporaryDir dir;
    const NativeFolder native(QFile::encodeName(dir.path()) + "/caf\xE9 projects");
    ASSERT_TRUE(native.made());
    const QByteArray &folder = native.path();
    for (const char *ext : {"prj", "p01", "f01", "g01", "rep"}) {
        const QByteArray bytes = readRaw(tambril::test::sourcePath(QStringLiteral("examples/sample/sample.")).toUtf8() + ext);
        ASSERT_FALSE(bytes.isEmpty()) << ext;
        ASSERT_TRUE(native.write(QByteArray("sample.") + ext, bytes));
    }
    const QByteArray program = QFile::encodeName(binaryPath(QStringLiteral("tambril-sheets")));
    const QByteArray err = QFile::encodeName(dir.filePath(QStringLiteral("err.txt")));

    const int code = runRaw(program,
                            {folder + "/sample.prj", "--dxf", folder + "/sheets.dxf", "--save-db=" + folder + "/saved.mdb",
                             "--title", "stream=R\xEDo Claro", "--quiet"},
                            err);
    ASSERT_EQ(code, 0) << readRaw(err).toStdString();
    EXPECT_TRUE(existsRaw(folder + "/sheets.dxf"));
    EXPECT_TRUE(existsRaw(folder + "/saved.mdb"));
    // The files written are listed by the bytes a script can open them by.
    // (The notes on the model's water surfaces raised are left out: they are ASCII text.)
    QByteArray listed;
    for (const QByteArray &line : readRaw(err).split('\n'))
        if (!line.isEmpty() && withoutModelNotes(QString::fromLatin1(line)).size() == line.size())
            listed += line + '\n';
    EXPECT_EQ(listed, folder + "/sheets.dxf\n" + folder + "/sheets.pnl\n" + folder + "/saved.mdb\n");
    // The title read as Windows-1252 text, upper-cased on the sheets, written in Windows-1252.
    EXPECT_TRUE(readRaw(folder + "/sheets.dxf").contains("R\xCDO CLARO"));

    // Messages name the folder as a person reads it (Latin-1 shown as UTF-8 text).
    EXPECT_NE(runRaw(program, {folder + "/sample.prj", "--dxf", folder + "/sheets.dxf", "--quiet"}, err), 0);
    EXPECT_TRUE(readRaw(err).contains("caf\xC3\xA9 projects/sheets.dxf")) << readRaw(err).toStdString();

    // A file name that is not UTF-8 cannot be spelled for the system; the run says it cannot find it.
    const int missing = runRaw(program, {folder + "/sampl\xE9.prj", "--dxf", folder + "/other.dxf", "--quiet"}, err);
    EXPECT_NE(missing, 0);
    EXPECT_FALSE(existsRaw(folder + "/other.dxf"));
}
