/*
 * Runs this same program once per project as child processes, at most a set number at once, and
 * reports each one's ending as it comes. runBatch gathers the projects from the command line and
 * the list file, and refuseOutputs checks their output names before anything starts. It then makes
 * the output folder and a scratch folder, and hands them to BatchRuns. startRuns spawns each child
 * with posix_spawn into its own process group, with a log file as its output and a scratch folder
 * as TMPDIR. takeEndedRun waits for children to end, and each log is read through linesOf,
 * outcomeOf and warningsOf into a one-line result. Child processes and the scratch folder are
 * registered and unregistered only while holdInterrupts is held, so an interrupt never sees them
 * half-registered.
 */
#include "app/sheets/batchRun.h"

#include "app/sheets/interrupts.h"
#include "app/sheets/outputs.h"
#include "app/sheets/sheetsJob.h"
#include "dxf/panelWindowFile.h"
#include "platform/nativePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// The process's environment, which startRun copies for each child.
extern char **environ;

namespace tambril::sheets {

namespace {

void say(const QString &line)
{
    std::fprintf(stderr, "tambril-sheets: %s\n", line.toLocal8Bit().constData());
}

// One project's run while it works.
struct Run {
    // The path as listed.
    QString project;
    QString log; // its standard output and error
    // The child's process id, 0 until it has started.
    pid_t pid = 0;
};

// Starts one project's run: its output to `log`, its temporary files under `scratch`, its input
// from nowhere, in a process group of its own (an interrupt reaches it through this program, once).
// 0 with *error set when it cannot start.
pid_t startRun(const QString &program, const QStringList &arguments, const QString &log, const QString &scratch,
               QString *error)
{
    // bytes owns the encoded arguments and argv points into them; bytes is not resized after argv
    // is built, so those pointers stay valid through posix_spawn.
    std::vector<QByteArray> bytes;
    bytes.push_back(QFile::encodeName(program));
    for (const QString &a : arguments)
        bytes.push_back(nativePathBytes(a));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    // The parent's environment is copied without any TMPDIR, then TMPDIR is set to the run's own
    // folder, so each child's temporary files land apart from the others.
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0)
            environment.emplace_back(*e);
    environment.push_back("TMPDIR=" + QFile::encodeName(scratch).toStdString());
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const QByteArray logName = QFile::encodeName(log);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Input comes from /dev/null and output goes to the log, which is created or truncated with
    // mode 0600. Error is then made a copy of descriptor 1, so this open must come before the
    // dup2.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, logName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // With the group set to 0, the child becomes the leader of a new process group whose id is its
    // own pid.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must be a path. It returns an error number
    // instead of setting errno, hence strerror(failed).
    const int failed = posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (failed) {
        *error = QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(failed)));
        return 0;
    }
    return pid;
}

// A log that cannot be opened reads as empty.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines a finished run said, without the program's name before each; a cause (the indented
// line under a message) is marked.
struct Said {
    QString text;
    bool cause = false;
};

// Lines starting with "tambril-sheets:" lose that prefix. Such a line is a cause when three spaces
// follow the prefix. Other lines are kept with cause false, and blank lines are dropped.
// "tambril-sheets: error: X" gives "error: X"; "tambril-sheets:    no such file" gives the cause
// "no such file".
std::vector<Said> linesOf(const QByteArray &output)
{
    static const QByteArray name = "tambril-sheets:";
    std::vector<Said> lines;
    for (const QByteArray &line : output.split('\n')) {
        Said said;
        QByteArray rest = line;
        if (rest.startsWith(name)) {
            rest = rest.mid(name.size());
            said.cause = rest.startsWith("   ");
        }
        said.text = QString::fromLocal8Bit(rest).trimmed();
        if (!said.text.isEmpty())
            lines.push_back(said);
    }
    return lines;
}

// A finished run's warnings, each with its cause, for the lines under its project's line.
QStringList warningsOf(const QByteArray &output)
{
    // Only lines that are not causes and start with "warning:" are kept, that word included.
    QStringList warnings;
    for (const Said &line : linesOf(output))
        if (!line.cause && line.text.startsWith(QLatin1String("warning:")))
            warnings << line.text;
    return warnings;
}

// An empty string means success, which is only an exit with kExitOk.
QString outcomeOf(int status, const QByteArray &output)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExitOk)
        return QString();
    if (WIFSIGNALED(status))
        return QStringLiteral("the run ended on signal %1 (%2); its outputs were not written")
            .arg(WTERMSIG(status))
            .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
    // When the run exited with an error code, the first error it wrote is shown; the bare exit
    // code is used only when its log said nothing.
    const QString said = failureOf(output);
    return said.isEmpty() ? QStringLiteral("the run ended with exit code %1").arg(WEXITSTATUS(status)) : said;
}

} // namespace

// Appends to *projects, keeping what it held. Blank lines and lines starting with '#' are skipped,
// and trimming also removes a trailing \r. A relative path is taken from the list's folder, not
// the current directory.
bool readProjectList(const QString &listFile, QStringList *projects, QString *error)
{
    QFile f(listFile);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the list %1: %2").arg(QDir::toNativeSeparators(listFile), f.errorString());
        return false;
    }
    const QDir folder = QFileInfo(listFile).absoluteDir();
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line).trimmed();
        if (path.isEmpty() || path.startsWith(QLatin1Char('#')))
            continue;
        *projects << (QDir::isAbsolutePath(path) ? path : QDir::cleanPath(folder.filePath(path)));
    }
    return true;
}

ProjectOutputs projectOutputs(const QString &outDir, const QString &project)
{
    const QDir out(QFileInfo(outDir).absoluteFilePath());
    // completeBaseName keeps all but the last suffix: "dir/p.v2.prj" writes p.v2.dxf, p.v2.mdb and
    // p.v2.pdf into outDir.
    const QString name = QFileInfo(project).completeBaseName();
    return {out.filePath(name + QStringLiteral(".dxf")), out.filePath(name + QStringLiteral(".mdb")),
            out.filePath(name + QStringLiteral(".pdf"))};
}

// Takes the first error line that is not a cause, without its six-character "error:" prefix, and
// adds the cause right after it in parentheses. "error: Cannot read x" followed by the cause "no
// such file" gives "Cannot read x (no such file)". With no error line it returns the last line
// said, or an empty string when nothing was said.
QString failureOf(const QByteArray &runOutput)
{
    const std::vector<Said> lines = linesOf(runOutput);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].cause || !lines[i].text.startsWith(QLatin1String("error:")))
            continue;
        QString text = lines[i].text.mid(6).trimmed();
        if (i + 1 < lines.size() && lines[i + 1].cause)
            text += QStringLiteral(" (") + lines[i + 1].text + QLatin1Char(')');
        return text;
    }
    return lines.empty() ? QString() : lines.back().text;
}

namespace {

// The projects' outputs checked before any run starts: none may replace the list of projects, and
// two projects of one name would write the same outputs. The exit code when they cannot run.
std::optional<int> refuseOutputs(const BatchOptions &batch, const QStringList &projects)
{
    QHash<QString, QString> byName;
    for (const QString &p : projects) {
        // The list is an input of the run, as each project's own files are of its run.
        const ProjectOutputs out = projectOutputs(batch.outDir, p);
        // The panel window file derived from the DXF is checked with the three outputs.
        for (const QString &target : {out.dxf, panelWindowPath(out.dxf), out.projectDb, out.pdf}) {
            if (!batch.listFile.isEmpty() && isSameFile(target, batch.listFile)) {
                say(QStringLiteral("%1 is the list of projects, an input of the run; the outputs of %2 cannot replace it")
                        .arg(QDir::toNativeSeparators(batch.listFile), QDir::toNativeSeparators(p)));
                return kExitUsage;
            }
        }
        // The key is the lowercased DXF name, so a/Site.prj and b/site.prj clash even though their
        // paths differ.
        const QString key = QFileInfo(out.dxf).fileName().toLower();
        if (byName.contains(key)) {
            say(QStringLiteral("%1 and %2 would write the same outputs in %3; run them apart (see tambril-sheets --help)")
                    .arg(QDir::toNativeSeparators(byName.value(key)), QDir::toNativeSeparators(p),
                         QDir::toNativeSeparators(batch.outDir)));
            return kExitUsage;
        }
        byName.insert(key, p);
    }
    return std::nullopt;
}

// The projects' runs, at most `jobs` at once, each a run of this program on one project with its
// log and temporary folder in `scratch`; each ending is reported on standard output as it comes.
class BatchRuns {
public:
    // jobs is batch.jobs when positive, else the thread count Qt suggests, and never below 1.
    BatchRuns(const BatchOptions &batch, const QString &program, const QStringList &projects, const QString &scratch)
        : batch_(batch), program_(program), projects_(projects), scratch_(scratch),
          jobs_(std::max(1, batch.jobs > 0 ? batch.jobs : QThread::idealThreadCount()))
    {
    }

    // Runs every project; kExitFailed when waiting for the runs failed, else std::nullopt.
    std::optional<int> runAll()
    {
        // startRuns fills every free slot and skips projects that fail to start, so nothing
        // running afterwards means no project is left.
        while (next_ < projects_.size() || !running_.empty()) {
            startRuns();
            if (running_.empty())
                break;
            if (const std::optional<int> exit = takeEndedRun())
                return exit;
        }
        return std::nullopt;
    }

    int done() const { return done_; }
    int failed() const { return failed_; }

private:
    // The counters feed the final summary. The flush makes each project's line appear as it ends,
    // even when standard output is a pipe or a file.
    void report(const Run &run, const QString &failure, const QByteArray &output)
    {
        const QString shown = QDir::toNativeSeparators(run.project);
        if (failure.isEmpty()) {
            ++done_;
            std::printf("%s: done\n", shown.toLocal8Bit().constData());
        } else {
            ++failed_;
            std::printf("%s: failed: %s\n", shown.toLocal8Bit().constData(), displayPath(failure).toLocal8Bit().constData());
        }
        if (!batch_.quiet)
            for (const QString &w : warningsOf(output))
                std::printf("  %s\n", w.toLocal8Bit().constData());
        std::fflush(stdout);
    }

    // Starts runs of the next projects until `jobs` run at once or none is left.
    void startRuns()
    {
        // next_ advances before the folder or the child can fail, so a project that cannot start
        // is reported once and never tried again.
        while (next_ < projects_.size() && int(running_.size()) < jobs_) {
            Run run;
            run.project = projects_[next_];
            // Each project's scratch folder is named by its index in the list, with its log file
            // "N.log" beside it.
            const QString folder = QDir(scratch_).filePath(QString::number(next_));
            run.log = folder + QStringLiteral(".log");
            ++next_;
            const ProjectOutputs out = projectOutputs(batch_.outDir, run.project);
            // The user's run options come first and the project comes last, after "--", so a
            // project path starting with "--" is not taken as an option.
            QStringList arguments = batch_.runOptions;
            arguments << QStringLiteral("--quiet") << QStringLiteral("--dxf") << out.dxf << QStringLiteral("--save-db")
                      << out.projectDb;
            if (batch_.pdfs)
                arguments << QStringLiteral("--pdf") << out.pdf;
            arguments << QStringLiteral("--") << run.project;
            QString error;
            if (!QDir().mkpath(folder)) {
                report(run, QStringLiteral("Cannot make a temporary folder %1.").arg(folder), {});
                continue;
            }
            {
                // Spawning and registering happen with interrupts held, so an interrupt cannot
                // come between a child existing and its being known to the handler.
                const auto held = holdInterrupts();
                run.pid = startRun(program_, arguments, run.log, folder, &error);
                if (run.pid)
                    addChildRun(run.pid);
            }
            if (!run.pid) {
                report(run, error, {});
                continue;
            }
            running_.push_back(run);
        }
    }

    // Waits for any run to end without taking it from the system, so that an interrupt meanwhile
    // still finds it registered; it is taken and unregistered together, and reported.
    std::optional<int> takeEndedRun()
    {
        siginfo_t ended = {};
        // WNOWAIT leaves the ended child unreaped, so its pid is not reused and it stays
        // registered. When the wait is cut short by a signal, runAll simply waits again.
        if (::waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR)
                return std::nullopt;
            say(QStringLiteral("error: Waiting for the projects' runs failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return kExitFailed;
        }
        int status = 0;
        {
            // Reaping and unregistering happen together with interrupts held.
            const auto held = holdInterrupts();
            ::waitpid(ended.si_pid, &status, 0);
            removeChildRun(ended.si_pid);
        }
        const auto it = std::find_if(running_.begin(), running_.end(), [&](const Run &r) { return r.pid == ended.si_pid; });
        // A child that is not one of the running projects is reaped and otherwise ignored.
        if (it == running_.end())
            return std::nullopt;
        const QByteArray output = contents(it->log);
        // A run ended by a signal had no chance to remove its temporary outputs, so they are
        // removed here for each of its four output paths.
        if (WIFSIGNALED(status)) {
            // A run that crashed could not remove its temporary outputs.
            const ProjectOutputs out = projectOutputs(batch_.outDir, it->project);
            removeLeftovers(out.dxf);
            removeLeftovers(panelWindowPath(out.dxf));
            removeLeftovers(out.projectDb);
            removeLeftovers(out.pdf);
        }
        report(*it, outcomeOf(status, output), output);
        running_.erase(it);
        return std::nullopt;
    }

    // A reference: the BatchOptions must outlive this object, as runBatch's parameter does.
    const BatchOptions &batch_;
    const QString program_;
    const QStringList projects_;
    const QString scratch_;
    const int jobs_;
    std::vector<Run> running_;
    qsizetype next_ = 0;
    int done_ = 0, failed_ = 0;
};

} // namespace

int runBatch(const BatchOptions &batch, const QString &program)
{
    // The note is used when an interrupt ends the batch.
    setInterruptNote("; the projects said done keep their outputs, the others changed nothing");
    // Projects named on the command line come first, then those of the list file.
    QStringList projects = batch.inputs;
    if (!batch.listFile.isEmpty()) {
        QString error;
        if (!readProjectList(batch.listFile, &projects, &error)) {
            say(QStringLiteral("error: ") + error);
            return kExitFailed;
        }
    }
    if (projects.isEmpty()) {
        say(QStringLiteral("%1 names no project (see tambril-sheets --help)").arg(QDir::toNativeSeparators(batch.listFile)));
        return kExitUsage;
    }
    // The check covers every project before the output folder is made or any run starts.
    if (const std::optional<int> refused = refuseOutputs(batch, projects))
        return *refused;
    if (!QDir().mkpath(batch.outDir)) {
        say(QStringLiteral("error: Cannot make the folder %1.").arg(QDir::toNativeSeparators(batch.outDir)));
        return kExitFailed;
    }

    // The runs' logs and temporary folders; an interrupt removes them with the rest.
    std::unique_ptr<QTemporaryDir> scratch;
    {
        // Making and registering the scratch folder happen with interrupts held, so an interrupt
        // removes it once it exists.
        const auto held = holdInterrupts();
        scratch = std::make_unique<QTemporaryDir>();
        if (scratch->isValid())
            addScratch(scratch->path());
    }
    if (!scratch->isValid()) {
        say(QStringLiteral("error: Cannot make a temporary folder: %1").arg(scratch->errorString()));
        return kExitFailed;
    }

    BatchRuns runs(batch, program, projects, scratch->path());
    if (const std::optional<int> exit = runs.runAll())
        return *exit;
    // For example "tambril-sheets: 3 of 4 projects done, 1 failed".
    std::printf("tambril-sheets: %d of %d projects done%s\n", runs.done(), int(projects.size()),
                runs.failed() ? qPrintable(QStringLiteral(", %1 failed").arg(runs.failed())) : "");
    std::fflush(stdout);
    {
        const auto held = holdInterrupts();
        // Unregistering and removal happen together with interrupts held; destroying the
        // QTemporaryDir removes the folder with the logs.
        removeScratch(scratch->path());
        scratch.reset();
    }
    // Any failed project makes the whole batch exit with kExitFailed.
    return runs.failed() ? kExitFailed : kExitOk;
}
} // namespace tambril::sheets
