// tambril-sheets with several projects: each project's outputs named after it in one folder, one
// line per project, a failing project leaving the others' outputs alone, and an interrupt that
// reaches every project's run.
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

using namespace tambril;
using namespace tambril::test;

namespace {

// Appends the extension to the sample project's shared stem; for example "prj" gives the path
// ending in examples/sample/sample.prj.
QString sample(const char *ext)
{
    return tambril::test::sourcePath(QStringLiteral("examples/sample/sample.")) + QLatin1String(ext);
}

// The files of a HEC-RAS project copied into folder under another name (the files of a project are
// named after it), so that each copy is a project of its own.
QString copyProject(const QString &projectFile, const QString &folder, const QString &name)
{
    // mkpath also makes missing parent folders and succeeds when the folder already exists, so
    // several copies can share one folder.
    QDir().mkpath(folder);
    const QFileInfo prj(projectFile);
    // The pattern matches every file that shares the project file's complete base name, whatever
    // its suffix, such as sample.prj, sample.g01 and sample.rep. Each file keeps its suffix under
    // the new name, so "creek" gives creek.prj, creek.g01 and so on. QFile::copy refuses to
    // overwrite an existing file, so copying the same name into one folder twice fails the
    // expectation.
    for (const QFileInfo &f : prj.dir().entryInfoList({prj.completeBaseName() + QStringLiteral(".*")}, QDir::Files))
        EXPECT_TRUE(QFile::copy(f.filePath(), QDir(folder).filePath(name + QLatin1Char('.') + f.suffix())));
    // The returned path is the copy's project file, which the tests pass to the program as the
    // project to run.
    return QDir(folder).filePath(name + QLatin1Char('.') + prj.suffix());
}

QStringList everythingIn(const QString &folder)
{
    // Hidden entries and subfolders are listed too, so a dot-named scratch file or a leftover
    // folder shows up in comparisons. Sorting by name makes whole-list comparisons independent of
    // the file system's order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

ProgramOutcome sheets(const QStringList &arguments)
{
    // Most runs in this file go through here and read the outcome's code, out and err. The
    // interrupt test starts its own QProcess so that it can signal it.
    return runProgram(binaryPath(QStringLiteral("tambril-sheets")), arguments);
}

QStringList linesOf(const QString &text)
{
    // SkipEmptyParts drops the empty piece after the final newline, so a count of these lines
    // equals the number of lines printed.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(SheetsBatch, RealProjectsAndADamagedCopyGiveTheirOutputsAndOneFailureLine)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras");
    QTemporaryDir dir;
    QStringList projects;
    for (const RealProject &p : realProjects())
        projects << p.path();
    // A copy of the first project whose report ends inside a cross section's ground points.
    const QString damaged = copyProject(projects.first(), dir.filePath("damaged"), QStringLiteral("damaged"));
    {
        QFile rep(dir.filePath("damaged/damaged.rep"));
        ASSERT_TRUE(rep.open(QIODevice::ReadWrite));
        const QByteArray bytes = rep.readAll();
        // The search starts a third of the way into the report, past the earliest blocks, so the
        // cut falls well inside the file. indexOf returns -1 when the heading is missing, which
        // the next assertion rejects.
        const qsizetype block = bytes.indexOf("Station Elevation Data", bytes.size() / 3);
        ASSERT_GT(block, 0);
        // Truncates the file just past the heading line's CRLF plus 200 bytes. For example, a CRLF
        // at offset 5000 keeps 5000 + 2 + 200 = 5202 bytes, so the report stops partway through
        // that block's points.
        rep.resize(bytes.indexOf("\r\n", block) + 2 + 200);
    }
    const QString out = dir.filePath("out");
    // The list is copied so that projects keeps only the real ones for the later checks. The
    // damaged copy comes last, and with --jobs 2 two projects run at once. Exit code 1 reports
    // that some project failed.
    const ProgramOutcome r = sheets(QStringList(projects) << damaged << "--out-dir" << out << "--jobs" << "2" << "--quiet");
    EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();

    QStringList expected;
    for (const QString &p : projects) {
        const QString name = QFileInfo(p).completeBaseName();
        // Each project's three outputs are named after its complete base name, all in the one
        // output folder.
        expected << name + ".dxf" << name + ".mdb" << name + ".pnl";
        EXPECT_TRUE(r.out.contains(QDir::toNativeSeparators(p) + ": done")) << r.out.toStdString();
    }
    // Sorted so that it compares equal to the name-sorted folder listing.
    expected.sort();
    EXPECT_EQ(everythingIn(out), expected) << "the damaged project leaves nothing, the others their whole set";
    // A zero-length output would pass the listing check, so each file must also have content.
    for (const QString &name : expected)
        EXPECT_GT(QFileInfo(QDir(out).filePath(name)).size(), 0) << name.toStdString();

    // Only lines containing ": failed: " are kept, and the damaged project must give exactly one
    // of them.
    const QStringList failures = linesOf(r.out).filter(": failed: ");
    ASSERT_EQ(failures.size(), 1) << r.out.toStdString();
    EXPECT_TRUE(failures[0].startsWith(QDir::toNativeSeparators(damaged) + ": failed: The report file has a block"))
        << failures[0].toStdString();
    // For example, 3 real projects give 3 done lines, 1 failed line and 1 summary, 5 lines in all.
    EXPECT_EQ(linesOf(r.out).size(), projects.size() + 2) << "one line per project and the summary";
    // With 3 real projects the summary must read "3 of 4 projects done, 1 failed", and it must end
    // the output.
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("tambril-sheets: %1 of %2 projects done, 1 failed\n")
                                   .arg(projects.size())
                                   .arg(projects.size() + 1)))
        << r.out.toStdString();
}

TEST(SheetsBatch, UsageListFilesAndNames)
{
    QTemporaryDir dir;
    // Both copies are named "creek", in different folders, so in one output folder their outputs
    // would collide.
    const QString a = copyProject(sample("prj"), dir.filePath("a"), "creek");
    const QString b = copyProject(sample("prj"), dir.filePath("b"), "creek");
    const QString out = dir.filePath("out");
    // Each refused command line carries its expected exit code and a fragment of its message.
    // Usage errors give 2, while the unreadable list gives 1.
    const struct {
        QStringList args;
        int code;
        const char *says;
    } refused[] = {
        {{a, sample("prj"), "--dxf", out + "/x.dxf"}, 2, "several projects need --out-dir DIR"},
        {{a, "--out-dir", out, "--dxf", out + "/x.dxf"}, 2, "--dxf names one run's file"},
        {{a, "--out-dir", out, "--work-db", out + "/w.mdb"}, 2, "--work-db names one run's file"},
        {{a, "--out-dir", out, "--pdf", out + "/x.pdf"}, 2, "--pdf names one run's file"},
        {{a, "--pdfs"}, 2, "need --out-dir DIR"},
        {{a, "--jobs", "2"}, 2, "need --out-dir DIR"},
        {{a, "--out-dir", out, "--jobs", "0"}, 2, "--jobs takes a number from 1 to 256"},
        {{a, b, "--out-dir", out}, 2, "would write the same outputs"},
        {{"--list", dir.filePath("none.txt"), "--out-dir", out}, 1, "Cannot read the list"},
    };
    for (const auto &c : refused) {
        const ProgramOutcome r = sheets(c.args);
        EXPECT_EQ(r.code, c.code) << c.says << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        // Refusals must come before the output folder is made, so out must still not exist after
        // each one.
        EXPECT_FALSE(QFileInfo::exists(out)) << c.says;
    }

    // A list with a comment, a blank line and a path relative to the list's folder, beside a
    // project on the command line, with an option every project gets.
    QFile list(dir.filePath("b/projects.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("# the second study\r\n\r\n  creek.prj  \r\n");
    list.close();
    const QString other = copyProject(sample("prj"), dir.filePath("c"), "other");
    // --hscale 200 is given once, on the batch command line, and reaches each project's run.
    const ProgramOutcome r = sheets({other, "--list", list.fileName(), "--out-dir", out, "--hscale", "200"});
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(everythingIn(out), QStringList({"creek.dxf", "creek.mdb", "creek.pnl", "other.dxf", "other.mdb", "other.pnl"}));
    EXPECT_TRUE(r.out.contains(QDir::toNativeSeparators(b) + ": done")) << r.out.toStdString();
    // With no failure, the summary has no ", 1 failed" part.
    EXPECT_TRUE(r.out.endsWith("tambril-sheets: 2 of 2 projects done\n")) << r.out.toStdString();
    // The same project run alone without --hscale is the baseline. Its single.pnl is written
    // beside single.dxf.
    const ProgramOutcome single = sheets({other, "--dxf", dir.filePath("single.dxf")});
    ASSERT_EQ(single.code, 0);
    QFile wide(out + "/other.pnl"), narrow(dir.filePath("single.pnl"));
    ASSERT_TRUE(wide.open(QIODevice::ReadOnly) && narrow.open(QIODevice::ReadOnly));
    // The batch's other.pnl must have more lines than the baseline's, which can only come from the
    // scale the batch passed on.
    EXPECT_GT(wide.readAll().count('\n'), narrow.readAll().count('\n')) << "--hscale 200 reached the project's run";

    // Outputs that exist are a failure of that project alone; --force replaces them.
    // --pdfs: each project's sheets printed too, the option every project's run gets kept.
    const QString printed = dir.filePath("printed");
    // --pdf-panels 1 given beside --pdfs must reach the project's run as well, and other.pdf joins
    // the usual three outputs.
    const ProgramOutcome pdfs = sheets({other, "--out-dir", printed, "--pdfs", "--pdf-panels", "1", "--quiet"});
    ASSERT_EQ(pdfs.code, 0) << pdfs.out.toStdString() << pdfs.err.toStdString();
    EXPECT_EQ(everythingIn(printed), QStringList({"other.dxf", "other.mdb", "other.pdf", "other.pnl"}));
    QFile pdf(printed + "/other.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with the five bytes "%PDF-".
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    const QString third = copyProject(sample("prj"), dir.filePath("d"), "third");
    const ProgramOutcome again = sheets({other, third, "--out-dir", out});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.out.contains(QDir::toNativeSeparators(other) + ": failed: ")) << again.out.toStdString();
    EXPECT_TRUE(again.out.contains("exists; --force replaces it.")) << again.out.toStdString();
    EXPECT_TRUE(again.out.contains(QDir::toNativeSeparators(third) + ": done")) << again.out.toStdString();
    // --force lets the same project replace its existing outputs and exit 0.
    EXPECT_EQ(sheets({other, "--out-dir", out, "--force"}).code, 0);
}

// An interrupt of the batch reaches every running project: each removes its scratch and leaves
// its targets as they were; the projects done before it keep their whole set.
TEST(SheetsBatch, AnInterruptReachesEveryProjectsRun)
{
    QTemporaryDir dir;
    QStringList projects;
    for (const char *name : {"north", "south", "east", "west"}) {
        QProcess gen;
        // Four larger generated projects, so that each run lasts long enough for a signal to
        // arrive while projects are still working.
        gen.start(tambril::test::sourcePath(QStringLiteral("tools/genproject")),
                  {"--sections", "600", "--profiles", "4", "--bridges", "5", "--culverts", "5", "--name", name, "--out",
                   dir.filePath(name)});
        ASSERT_TRUE(gen.waitForFinished(120000));
        ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
        // genproject writes the project into its own folder as name/name.prj, for example
        // north/north.prj.
        projects << dir.filePath(QStringLiteral("%1/%1.prj").arg(QLatin1String(name)));
    }
    const QString out = dir.filePath("out"), tmp = dir.filePath("tmp");
    QDir().mkpath(tmp);
    int interrupted = 0;
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // Each signal starts from an empty output folder, so the counts below reflect only this
        // run.
        QDir(out).removeRecursively();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        p.setProcessEnvironment(env);
        p.start(binaryPath("tambril-sheets"), QStringList(projects) << "--out-dir" << out << "--jobs" << "2");
        ASSERT_TRUE(p.waitForStarted());
        // Once the first project's outputs are in place, while the others work.
        for (int waited = 0; waited < 1200 && !QFileInfo::exists(out + "/north.pnl") && !QFileInfo::exists(out + "/south.pnl");
             ++waited)
            QThread::msleep(50);
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        const QString said = QString::fromLocal8Bit(p.readAllStandardOutput());
        // An exit code of 0 means every project finished before the signal arrived.
        if (p.exitCode() == 0)
            continue; // every project finished before the signal came: nothing to see
        ++interrupted;
        // The program exits with 128 plus the signal number: SIGINT (2) gives 130 and SIGTERM (15)
        // gives 143.
        EXPECT_EQ(p.exitCode(), 128 + signal) << err.toStdString();
        EXPECT_TRUE(err.contains("interrupted")) << err.toStdString();
        for (const QString &project : projects) {
            const QString name = QFileInfo(project).completeBaseName();
            // Counts how many of the project's three outputs exist, from 0 to 3. A value of 1 or 2
            // would mean a half-moved set.
            const int present = int(QFileInfo::exists(out + "/" + name + ".dxf")) + int(QFileInfo::exists(out + "/" + name + ".pnl")) +
                                int(QFileInfo::exists(out + "/" + name + ".mdb"));
            EXPECT_TRUE(present == 0 || present == 3) << name.toStdString() << ": " << present << " of its outputs";
            // A project reported done before the interrupt must keep its whole set.
            if (said.contains(QDir::toNativeSeparators(project) + ": done")) {
                EXPECT_EQ(present, 3) << name.toStdString();
            }
        }
        for (const QString &f : everythingIn(out))
            EXPECT_FALSE(f.startsWith('.')) << "scratch left: " << f.toStdString();
        EXPECT_TRUE(everythingIn(tmp).isEmpty()) << everythingIn(tmp).join(' ').toStdString();
    }
    // At least one of the two signals must have come while projects were still running, or the
    // test proved nothing.
    EXPECT_GT(interrupted, 0) << "every batch finished before its signal: the projects are too small for this machine";
}
