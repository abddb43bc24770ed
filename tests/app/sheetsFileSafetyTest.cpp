// tambril-sheets keeps every file safe: outputs move into place all together or not at all, an
// output never replaces an input or another output, two runs at once never mix their files, and
// an interrupt leaves the targets as they were and no scratch behind.
#include "database/database.h"
#include "support/testSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

using namespace tambril;
using namespace tambril::test;

namespace {

QString sample(const char *ext)
{
    // Appends the extension to the sample project's stem, giving for example sample.rep.
    return tambril::test::sourcePath(QStringLiteral("examples/sample/sample.")) + QLatin1String(ext);
}

// The sample project copied into folder, so that a run that goes wrong harms no file of the project.
QString copySample(const QString &folder)
{
    // Copies all five sample files under their own names. QFile::copy fails if the target already
    // exists, so each folder takes one copy.
    for (const char *ext : {"prj", "p01", "f01", "g01", "rep"})
        EXPECT_TRUE(QFile::copy(sample(ext), QDir(folder).filePath(QStringLiteral("sample.") + QLatin1String(ext))));
    return QDir(folder).filePath(QStringLiteral("sample.prj"));
}

// QFile's destructor closes the file, so the bytes are on disk when the helper returns. A failed
// open ends only this helper, though gtest still records the failure.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // An unreadable or absent file reads as "<missing>", so it can never compare equal to the
    // empty or "old" contents the tests expect.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList everythingIn(const QString &folder)
{
    // Hidden entries and folders are included, so dot-named scratch files and folders count in
    // before/after comparisons.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// code stays -1 unless a run fills it. sheets uses -2 when the process did not exit normally,
// which no real exit code can match.
struct Outcome {
    int code = -1;
    QString err;
};

// Runs tambril-sheets with TMPDIR set to tmp (when given) and waits for it.
Outcome sheets(const QStringList &args, const QString &tmp = QString())
{
    QProcess p;
    // With an empty tmp the child keeps the inherited environment unchanged.
    if (!tmp.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        p.setProcessEnvironment(env);
    }
    p.start(binaryPath(QStringLiteral("tambril-sheets")), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    // Only standard error is kept, since the tests match the program's messages there.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(SheetsFileSafety, AnOutputNeverReplacesAnInputOrAnotherOutput)
{
    QTemporaryDir dir;
    const QString prj = copySample(dir.path());
    // A first run saves q.mdb so that a later case can pass a database as the run's input.
    ASSERT_EQ(sheets({prj, "--save-db", dir.filePath("q.mdb")}).code, 0);
    // sub must exist for sub/../sample.rep to resolve through it to the report.
    QDir().mkpath(dir.filePath("sub"));
    // link.dxf is a symbolic link to the report, so a DXF path that reaches an input only through
    // a link can be tried.
    QFile::link(dir.filePath("sample.rep"), dir.filePath("link.dxf"));
    // Inputs named like outputs: a letters file, and a list of projects named like the sheets of
    // the project it lists.
    write(dir.filePath("letters.csv"), "River,Reach,Station,Letter\n");
    write(dir.filePath("letters.pnl"), "River,Reach,Station,Letter\n");
    write(dir.filePath("sample.dxf"), "sample.prj\n");
    // Folders named like outputs.
    for (const char *folder : {"folder.dxf", "folder.mdb", "folder.pdf", "windows.pnl"})
        QDir().mkpath(dir.filePath(folder));
    // Snapshots the folder listing and the inputs' bytes, so each refused case can be checked for
    // having changed nothing.
    const QStringList before = everythingIn(dir.path());
    const QByteArray report = contents(dir.filePath("sample.rep"));
    const QByteArray letters = contents(dir.filePath("letters.csv")), list = contents(dir.filePath("sample.dxf"));

    // The panel window file is named after the DXF with .pnl. So s.dxf gives s.pnl, x.pnl as the
    // DXF names the same file twice, and windows.dxf gives windows.pnl, which is a folder.
    // --save-db folder.db is taken as folder.mdb. --force is added where it matters, to show that
    // refusal holds even when replacing is allowed.
    const struct {
        const char *name;
        QStringList args;
        const char *says;
    } cases[] = {
        {"the report", {prj, "--dxf", dir.filePath("sample.rep"), "--force"}, "is an input of the run"},
        {"the report through ..", {prj, "--dxf", dir.filePath("sub/../sample.rep"), "--force"}, "is an input of the run"},
        {"the report through a link", {prj, "--dxf", dir.filePath("link.dxf"), "--force"}, "is an input of the run"},
        {"the geometry file as the work database", {prj, "--dxf", dir.filePath("x.dxf"), "--work-db", dir.filePath("sample.g01")},
         "is an input"},
        {"the input database", {dir.filePath("q.mdb"), "--dxf", dir.filePath("q.mdb"), "--force"}, "is an input of the run"},
        {"DXF and database alike", {prj, "--dxf", dir.filePath("same.mdb"), "--save-db", dir.filePath("same.mdb")},
         "is named for two outputs"},
        {"DXF and work database alike", {prj, "--dxf", dir.filePath("w.mdb"), "--work-db", dir.filePath("w.mdb")},
         "is named for two outputs"},
        {"a DXF named like its panel window file", {prj, "--dxf", dir.filePath("x.pnl")}, "is named for two outputs"},
        // The letters file and the list of projects are inputs of the run.
        {"the letters file as the DXF", {prj, "--letters", dir.filePath("letters.csv"), "--dxf", dir.filePath("letters.csv"), "--force"},
         "letters.csv is an input of the run"},
        {"the letters file as the panel window file",
         {prj, "--letters", dir.filePath("letters.pnl"), "--dxf", dir.filePath("letters.dxf"), "--force"},
         "letters.pnl is an input of the run"},
        {"the list of projects as a project's sheets", {"--list", dir.filePath("sample.dxf"), "--out-dir", dir.path(), "--force"},
         "sample.dxf is the list of projects, an input of the run"},
        // A folder named as an output is never moved aside, with or without --force.
        {"a folder as the DXF", {prj, "--dxf", dir.filePath("folder.dxf")}, "folder.dxf is a folder"},
        {"a folder as the DXF, forced", {prj, "--dxf", dir.filePath("folder.dxf"), "--force"}, "folder.dxf is a folder"},
        {"a folder as the panel window file", {prj, "--dxf", dir.filePath("windows.dxf"), "--force"}, "windows.pnl is a folder"},
        {"a folder as the database", {prj, "--save-db", dir.filePath("folder.mdb"), "--force"}, "folder.mdb is a folder"},
        {"a folder as the database by another name", {prj, "--save-db", dir.filePath("folder.db")}, "folder.mdb is a folder"},
        {"a folder as the PDF", {prj, "--pdf", dir.filePath("folder.pdf"), "--force"}, "folder.pdf is a folder"},
        {"a folder as the work database", {prj, "--dxf", dir.filePath("x.dxf"), "--work-db", dir.filePath("folder.mdb")},
         "folder.mdb is a folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = sheets(c.args);
        // Each case must be refused as a usage error, exit 2, with its own message.
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        EXPECT_EQ(everythingIn(dir.path()), before);
        EXPECT_EQ(contents(dir.filePath("sample.rep")), report);
        EXPECT_EQ(contents(dir.filePath("letters.csv")), letters);
        EXPECT_EQ(contents(dir.filePath("sample.dxf")), list);
        // Each folder named like an output must still be a folder, not moved aside or replaced by
        // a file.
        for (const char *folder : {"folder.dxf", "folder.mdb", "folder.pdf", "windows.pnl"})
            EXPECT_TRUE(QFileInfo(dir.filePath(folder)).isDir()) << folder;
    }
}

// The program's system database (beside the program, or the user's checked copy) is an input of
// every run: no output replaces it, whatever its name on the command line, and later runs still
// start. Before, --save-db onto it was taken and every later run failed.
TEST(SheetsFileSafety, TheSystemDatabaseIsNeverAnOutput)
{
    QTemporaryDir dir;
    const QString prj = copySample(dir.path());
    // The program in a folder of the test's own, so that a fault harms no other test.
    const QString program = dir.filePath("program"), data = dir.filePath("data");
    // The copied program sits beside its own copy of tambril.mdb, which serves as the system
    // database here.
    QDir().mkpath(program);
    QDir().mkpath(data + "/TAMBRIL");
    for (const char *file : {"tambril-sheets", "tambril.mdb"}) {
        ASSERT_TRUE(QFile::copy(binaryPath(QLatin1String(file)), QDir(program).filePath(QLatin1String(file))));
        // Sets the owner's read, write and execute permissions, so the copied program can be
        // started.
        QFile(QDir(program).filePath(QLatin1String(file)))
            .setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString systemDb = program + "/tambril.mdb", userDb = data + "/TAMBRIL/tambril.mdb";
    // The user's copy lives under data/TAMBRIL, and each run sets XDG_DATA_HOME to data.
    ASSERT_TRUE(QFile::copy(systemDb, userDb));
    // linked.mdb is a link to the system database, reaching it under another name.
    QFile::link(systemDb, dir.filePath("linked.mdb"));
    const QByteArray systemBytes = contents(systemDb), userBytes = contents(userDb);

    const auto run = [&](const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        p.setProcessEnvironment(env);
        p.start(QDir(program).filePath("tambril-sheets"), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return Outcome{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromLocal8Bit(p.readAllStandardError())};
    };
    const struct {
        const char *name;
        QStringList args;
        // The message names the path as given: for the link, linked.mdb rather than its target;
        // for tambril.prj, the program's own tambril.mdb.
        QString named; // the file the message names
    } cases[] = {
        {"--save-db onto it", {"--save-db", systemDb}, systemDb},
        {"--save-db by another extension", {"--save-db", program + "/tambril.prj"}, systemDb},
        {"--save-db through a link", {"--save-db", dir.filePath("linked.mdb")}, dir.filePath("linked.mdb")},
        {"--save-db onto the user's copy", {"--save-db", userDb}, userDb},
        {"--dxf onto it", {"--dxf", systemDb}, systemDb},
        {"--work-db onto it", {"--dxf", dir.filePath("x.dxf"), "--work-db", systemDb}, systemDb},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds its own arguments after the project, --force and --quiet, so refusal is
        // checked even with replacement allowed.
        const Outcome r = run(QStringList{prj, "--force", "--quiet"} + c.args);
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.named + " is the program's system database, which every run reads; no output may "
                                             "replace it."))
            << r.err.toStdString();
        EXPECT_EQ(contents(systemDb), systemBytes);
        EXPECT_EQ(contents(userDb), userBytes);
        // The --work-db case also names x.dxf, which must not be made, since the refusal comes
        // before any output is written.
        EXPECT_FALSE(QFile::exists(dir.filePath("x.dxf")));
    }
    // After all the refused cases, an ordinary run with the same system database still succeeds.
    const Outcome later = run({prj, "--dxf", dir.filePath("later.dxf"), "--quiet"});
    EXPECT_EQ(later.code, 0) << later.err.toStdString();
}

TEST(SheetsFileSafety, AFailedRunLeavesEveryTargetAsItWas)
{
    QTemporaryDir dir;
    const QString prj = copySample(dir.path());
    const QString locked = dir.filePath("locked");
    UnwritableFolder guard(locked);
    // Without a folder that really refuses writes, the database case could not fail, so the test
    // is skipped.
    if (!guard.isUnwritable())
        GTEST_SKIP() << "this machine cannot make a folder read-only for the test";
    const QString dxf = dir.filePath("s.dxf"), pnl = dir.filePath("s.pnl");
    // Old contents that each failing case must leave untouched.
    write(dxf, "old sheets");
    write(pnl, "old windows");
    const struct {
        const char *name;
        // In the first case the sheets can be written but the database goes into the unwritable
        // folder. In the second, trap '' XFSZ ignores the file-size signal so that writes past the
        // ulimit -f limit fail with an error instead of killing the process.
        QString command; // run through bash, for the shell's limits
    } cases[] = {
        // The sheets are written, the database cannot be: the sheets must not replace the old ones.
        {"a database that cannot be saved",
         QStringLiteral("exec '%1' '%2' --dxf '%3' --save-db '%4/s.mdb' --force").arg(binaryPath("tambril-sheets"), prj, dxf, locked)},
        // The disk fills while the sheets are written.
        {"a full disk", QStringLiteral("trap '' XFSZ; ulimit -f 100; exec '%1' '%2' --dxf '%3' --hscale 20 --force")
                            .arg(binaryPath("tambril-sheets"), prj, dxf)},
    };
    // Taken once, after the old targets exist, so any extra entry after a case is left scratch.
    const QStringList before = everythingIn(dir.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        p.start("bash", {"-c", c.command});
        ASSERT_TRUE(p.waitForFinished(120000));
        // Exit 1 marks a run that failed while working, as opposed to 2 for a refused command
        // line.
        EXPECT_EQ(p.exitCode(), 1) << p.readAllStandardError().toStdString();
        EXPECT_EQ(contents(dxf), "old sheets");
        EXPECT_EQ(contents(pnl), "old windows");
        EXPECT_EQ(everythingIn(dir.path()), before) << "no scratch file is left beside the targets";
    }
}

TEST(SheetsFileSafety, TwoRunsAtOnceNeverMixTheirFiles)
{
    QTemporaryDir dir;
    const QString prj = copySample(dir.path());
    const QString dxf = dir.filePath("s.dxf"), db = dir.filePath("s.mdb");
    // Each run's stream name marks its files: the sheets' title and the database's work header.
    const auto streamOfDatabase = [&] {
        // Reads [Stream Name] from the [work header] table of the saved database, to tell which
        // run's database won.
        return db::Database::open(db).scalar("SELECT [Stream Name] FROM [work header]").toString();
    };
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "with --force" : "without --force");
        // Clears the outputs before each round, so the round without --force starts with no
        // targets in place.
        QFile::remove(dxf);
        QFile::remove(db);
        QFile::remove(dir.filePath("s.pnl"));
        std::vector<std::unique_ptr<QProcess>> runs;
        // All three runs start before any is waited on, so they overlap on the same targets.
        for (const char *stream : {"FIRST CREEK", "SECOND CREEK", "THIRD CREEK"}) {
            auto p = std::make_unique<QProcess>();
            QStringList args = {prj, "--dxf", dxf, "--save-db", db, "--title", QStringLiteral("stream=") + stream, "--quiet"};
            if (force)
                args << "--force";
            p->start(binaryPath("tambril-sheets"), args);
            runs.push_back(std::move(p));
        }
        int succeeded = 0;
        for (auto &p : runs) {
            ASSERT_TRUE(p->waitForFinished(120000));
            if (p->exitCode() == 0)
                ++succeeded;
            else
                EXPECT_TRUE(QString::fromLocal8Bit(p->readAllStandardError()).contains("--force replaces it"));
        }
        // At least one run must succeed. With --force all three succeed, each replacing the set in
        // turn.
        EXPECT_GE(succeeded, 1);
        if (force) {
            EXPECT_EQ(succeeded, 3);
        }
        const QString stream = streamOfDatabase();
        // The stream names are plain capitals, so their Latin-1 bytes must appear in the DXF whose
        // run also wrote the database.
        EXPECT_TRUE(contents(dxf).contains(stream.toLatin1())) << "the sheets of another run than the database's ("
                                                                 << stream.toStdString() << ")";
        QStringList scratch = everythingIn(dir.path()).filter(QStringLiteral(".tambril-"));
        // Entries ending in -lock may remain; any other name containing ".tambril-" is left
        // scratch.
        scratch.removeIf([](const QString &n) { return n.endsWith(QLatin1String("-lock")); });
        EXPECT_TRUE(scratch.isEmpty()) << scratch.join(' ').toStdString();
    }
}

TEST(SheetsFileSafety, AnInterruptLeavesTheTargetsAndNoScratch)
{
    QTemporaryDir dir;
    {
        QProcess gen;
        // A large generated project, so that a whole run lasts long enough to be interrupted at
        // several points.
        gen.start(tambril::test::sourcePath(QStringLiteral("tools/genproject")),
                  {"--sections", "1500", "--profiles", "4", "--bridges", "10", "--culverts", "10", "--name", "mid", "--out",
                   dir.filePath("mid")});
        ASSERT_TRUE(gen.waitForFinished(120000));
        ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    }
    const QString prj = dir.filePath("mid/mid.prj");
    const QString out = dir.filePath("out"), tmp = dir.filePath("tmp");
    QDir().mkpath(out);
    QDir().mkpath(tmp);
    const QString dxf = out + "/s.dxf", pnl = out + "/s.pnl", db = out + "/s.mdb";

    // How long a whole run takes here, to spread the interrupts over it.
    QElapsedTimer whole;
    whole.start();
    // Times an uninterrupted run with the same arguments, and checks that a normal exit leaves the
    // private TMPDIR empty.
    ASSERT_EQ(sheets({prj, "--dxf", dxf, "--save-db", db, "--quiet"}, tmp).code, 0);
    const qint64 runMs = whole.elapsed();
    EXPECT_TRUE(everythingIn(tmp).isEmpty()) << "a normal exit leaves no temporary folder";

    const struct {
        int signal;
        double at; // share of a whole run
    } interrupts[] = {{SIGINT, 0.05}, {SIGTERM, 0.3}, {SIGHUP, 0.6}, {SIGINT, 0.85}, {SIGTERM, 0.95}};
    for (const auto &i : interrupts) {
        SCOPED_TRACE(QStringLiteral("signal %1 at %2 of the run").arg(i.signal).arg(i.at).toStdString());
        for (const QString &f : {dxf, pnl, db})
            write(f, "old");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        p.setProcessEnvironment(env);
        p.start(binaryPath("tambril-sheets"), {prj, "--dxf", dxf, "--save-db", db, "--force", "--quiet"});
        ASSERT_TRUE(p.waitForStarted());
        // At least 5 ms, so the program has at least started before the signal is sent.
        QThread::msleep(qMax<qint64>(5, qint64(runMs * i.at)));
        ::kill(pid_t(p.processId()), i.signal);
        ASSERT_TRUE(p.waitForFinished(120000));
        // -2 marks a process ended by the signal itself rather than by its own exit.
        const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        if (code == 0) {
            // It finished first: every target is the new one.
            for (const QString &f : {dxf, pnl, db})
                EXPECT_NE(contents(f), "old") << f.toStdString();
        } else if (code == -2) {
            // The signal came while the system still loaded the program, before it could take
            // signals: it ended as a signal ends any program, having changed nothing.
            for (const QString &f : {dxf, pnl, db})
                EXPECT_EQ(contents(f), "old") << f.toStdString();
        } else {
            EXPECT_EQ(code, 128 + i.signal) << p.readAllStandardError().toStdString();
            // The three targets must all be old or all new, never a mix of old and new files.
            const bool allOld = contents(dxf) == "old" && contents(pnl) == "old" && contents(db) == "old";
            const bool allNew = contents(dxf) != "old" && contents(pnl) != "old" && contents(db) != "old";
            EXPECT_TRUE(allOld || allNew) << "the targets belong to one run";
        }
        // Only the three targets may remain in the output folder, with no scratch beside them.
        EXPECT_EQ(everythingIn(out), QStringList({"s.dxf", "s.mdb", "s.pnl"}));
        // The private TMPDIR must also be empty after an interrupt.
        EXPECT_TRUE(everythingIn(tmp).isEmpty()) << everythingIn(tmp).join(' ').toStdString();
    }
}
