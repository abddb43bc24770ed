/*
 * Prepares and runs HEC-2 on a copy of the person's deck, with every work file kept in one folder:
 * the scratch folder when one is set, otherwise the system database's folder. writeHec2WorkDeck
 * first removes the previous run's work files, then writes TMP.DAT with the summary request after
 * the first J2 card. hec2Command builds the command line, going through wine for a Windows program
 * off Windows. hec2Run checks the deck, the program and the command before anything is written,
 * runs HEC-2 under a time limit with feedback, and decides from how the run ended whether its
 * output may be read.
 */
#include "extraction/hec2Run.h"

#include "base/text.h"
#include "extraction/hec2Deck.h"
#include "platform/nativePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace tambril {

namespace {

// Fixed upper-case names; hec2Command passes them without a folder, because HEC-2 starts in the
// work folder.
const QString kDeckName = QStringLiteral("TMP.DAT");
const QString kOutputName = QStringLiteral("TMP.OUT");
const QString kTape95Name = QStringLiteral("TMP.T95");

// Recorded on the extraction and shown to the person when a *FREE card stops the copy.
const QString kFreeFormat = QStringLiteral("This is a free format. TAMBRIL can not habdle it at this time.");

#ifndef Q_OS_WIN
// A program of Windows (or DOS): its file starts with the "MZ" signature.
bool isWindowsProgram(const QString &path)
{
    // A file that cannot be opened, or is shorter than two bytes, is not a Windows program, so it
    // is started directly.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(2) == "MZ";
}
#endif

} // namespace

// Each path is the folder plus a fixed name; the file HEC-2 writes may differ in case, so it is
// looked up through existingWorkFile.
QString Hec2WorkFiles::deck() const
{
    return QDir(folder).filePath(kDeckName);
}

QString Hec2WorkFiles::output() const
{
    return QDir(folder).filePath(kOutputName);
}

QString Hec2WorkFiles::tape95() const
{
    return QDir(folder).filePath(kTape95Name);
}

Hec2WorkFiles hec2WorkFiles(const ProgramPaths &paths)
{
    // Example: with no scratch folder and the database at /data/sys.db, the work folder is /data.
    if (!paths.scratchFolder.isEmpty())
        return {paths.scratchFolder};
    return {QFileInfo(paths.systemDatabase()).absolutePath()};
}

// An existing exact path wins. Otherwise the first case-insensitive match in the folder's file
// list is used, e.g. a request for TMP.OUT finds tmp.out. With no match the path comes back
// unchanged, so callers can still test isFile on it.
QString existingWorkFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    const QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files))
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return path;
}

QStringList hec2SummaryRequest()
{
    // Copied verbatim, spacing included, by writeHec2WorkDeck; readHec2Summary looks for the table
    // these cards ask for.
    return {QStringLiteral("J3    38      39      42       1      46"), QStringLiteral("J5   -10     -10")};
}

bool writeHec2WorkDeck(const QString &deckFile, Extraction &extraction, const ProgramPaths &paths, Ui &ui)
{
    // Both are reset first, so a deck with no J1 card keeps nothing from the previous deck.
    extraction.clearError();
    extraction.hec2ShiftedLengths = false;
    const Hec2WorkFiles work = hec2WorkFiles(paths);
    // Old work files go before anything is read, so a failed copy cannot leave an earlier TMP.OUT
    // for the reader.
    for (const QString &f : {work.deck(), work.output(), work.tape95()})
        QFile::remove(existingWorkFile(f));

    QFile in(deckFile);
    if (!in.open(QIODevice::ReadOnly)) {
        ui.message(QStringLiteral("Can not open HEC-2 input file."), Icon::Information, in.errorString());
        return false;
    }
    const QByteArray deck = in.readAll();
    QFile out(work.deck());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ui.message(QStringLiteral("The HEC-2 work deck cannot be written."), Icon::Error,
                   work.deck() + QStringLiteral(": ") + out.errorString());
        return false;
    }
    // Every line ends with CRLF, whatever ending the source used.
    const auto write = [&out](std::string_view line) {
        out.write(line.data(), qint64(line.size()));
        out.write("\r\n", 2);
    };
    bool firstJ2 = true;
    TextLines lines(deck);
    std::string_view line;
    while (lines.next(line)) {
        // A *FREE card with blank columns 6–8 stops the copy; the lines written so far stay in the
        // work deck and false is returned.
        if (startsWithNoCase(line, "*FREE") && trimmed(columns(line, 6, 8)).empty()) {
            extraction.fail(kFreeFormat);
            ui.message(kFreeFormat, Icon::Information);
            return false;
        }
        if (!line.empty() && (line[0] == 'J' || line[0] == 'j')) {
            const char card = line.size() > 1 ? line[1] : ' ';
            // Any J3, J4 or J5 card of the deck is dropped, so the only J3 and J5 are the ones
            // hec2SummaryRequest supplies.
            if (card == '3' || card == '4' || card == '5')
                continue;
            // Field 4 of J1 equal to 1 sets the shifted-lengths flag kept on the extraction.
            if (card == '1' && hec2Field(line, 4) == 1)
                extraction.hec2ShiftedLengths = true;
            write(line);
            // Only the first J2 gets the request; later J2 cards are copied as they are.
            if (card == '2' && firstJ2) {
                firstJ2 = false;
                for (const QString &request : hec2SummaryRequest())
                    write(request.toLatin1().toStdString());
            }
            continue;
        }
        write(line);
    }
    // The individual write results are not checked, so a failure shows up only here, through flush
    // and the device error.
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        ui.message(QStringLiteral("The HEC-2 work deck cannot be written."), Icon::Error,
                   work.deck() + QStringLiteral(": ") + out.errorString());
        return false;
    }
    return true;
}

QString findHec2Program(const QString &programFolder)
{
    const QDir folder(programFolder);
#ifdef Q_OS_WIN
    // On Windows only the exact hec2.exe is accepted.
    const QString exe = folder.filePath(QStringLiteral("hec2.exe"));
    return QFileInfo(exe).isFile() ? exe : QString();
#else
    const QStringList names = folder.entryList(QDir::Files);
    // The wanted names form the outer loop, so a folder holding both hec2 and hec2.exe gives hec2.
    for (const char *wanted : {"hec2", "hec2.exe"})
        for (const QString &name : names)
            if (name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
                return folder.filePath(name);
    return QString();
#endif
}

QString hec2MissingMessage(const QString &programFolder)
{
    return QStringLiteral("Can not find (") + QDir::toNativeSeparators(programFolder) + QDir::separator() +
           QStringLiteral("HEC2.EXE) file.");
}

bool hec2Command(const QString &hec2Program, const QString &workFolder, Hec2Command &command, QString &problem)
{
    // The work files by their names alone, from the work folder: no path with blanks or of a
    // length the program cannot take reaches its command line.
    const QStringList files = {QStringLiteral("INPUT=") + kDeckName, QStringLiteral("OUTPUT=") + kOutputName,
                               QStringLiteral("TAPE95=") + kTape95Name};
    // problem is set only on a false return; command.folder is always the work folder.
    command.folder = workFolder;
#ifndef Q_OS_WIN
    // An MZ file runs as "wine <program> INPUT=... OUTPUT=... TAPE95=...", still started in the
    // work folder.
    if (isWindowsProgram(hec2Program)) {
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (wine.isEmpty()) {
            problem = QStringLiteral("HEC-2 (") + QDir::toNativeSeparators(hec2Program) +
                      QStringLiteral(") is a Windows program; install wine to run it here.");
            return false;
        }
        command.program = wine;
        command.arguments = QStringList{hec2Program} + files;
        return true;
    }
#endif
    command.program = hec2Program;
    command.arguments = files;
    return true;
}

namespace {

// What the person is told of a HEC-2 run that did not end by itself with exit code 0, or could not
// start; "" for one that did. A run that ended badly is read when it wrote its output.
QString hec2RunProblem(const WaitedRun &run, const QString &program, int limitSeconds, bool outputWritten)
{
    const QString hec2 = QStringLiteral("HEC-2 (") + QDir::toNativeSeparators(program) + QLatin1Char(')');
    switch (run.end) {
    case WaitedRun::TimedOut:
        return hec2 + QStringLiteral(" did not finish within %1 seconds and was stopped; its output is not read. "
                                     "A longer time limit is set in Setup Program.")
                          .arg(limitSeconds);
    case WaitedRun::Canceled:
        return hec2 + QStringLiteral(" was stopped before it finished; its output is not read.");
    case WaitedRun::NotStarted:
        return hec2 + QStringLiteral(" could not be started.");
    case WaitedRun::Finished:
        if (run.exitCode == 0)
            return QString();
        break;
    case WaitedRun::Crashed:
        break;
    }
    // Reached only for Crashed, or for Finished with a nonzero exit code.
    const QString ended = run.end == WaitedRun::Crashed ? hec2 + QStringLiteral(" ended abnormally")
                                                        : hec2 + QStringLiteral(" ended with exit code %1").arg(run.exitCode);
    return ended + (outputWritten ? QStringLiteral("; its output is read as far as it goes.")
                                  : QStringLiteral(" and wrote no output."));
}

} // namespace

bool hec2Run(const QString &deckFile, Extraction &extraction, Settings &settings, const ProgramPaths &paths,
             Processes &processes, Ui &ui, Feedback *feedback)
{
    if (deckFile.isEmpty() || !QFileInfo(deckFile).isFile()) {
        ui.message(QStringLiteral("Can not open HEC-2 input file."), Icon::Information);
        return false;
    }
    const Hec2WorkFiles work = hec2WorkFiles(paths);
    // writeHec2WorkDeck deletes the work deck before it reads the source, so opening that same
    // file would destroy it.
    if (isSameFile(deckFile, existingWorkFile(work.deck()))) {
        ui.message(QStringLiteral("You can not open ") + QDir::toNativeSeparators(work.deck()) + QStringLiteral(" file."),
                   Icon::Error);
        return false;
    }
    const QString program = findHec2Program(paths.programFolder);
    // Stored even when empty, so a folder without HEC-2 clears the remembered program.
    settings.hec2Program = program;
    if (program.isEmpty()) {
        ui.message(hec2MissingMessage(paths.programFolder), Icon::Information);
        return false;
    }
    Hec2Command command;
    QString problem;
    // The command is checked before the deck is written, so a missing wine leaves the earlier work
    // files alone.
    if (!hec2Command(program, work.folder, command, problem)) {
        ui.message(problem, Icon::Information);
        return false;
    }
    if (!writeHec2WorkDeck(deckFile, extraction, paths, ui))
        return false;
    // An output left by an earlier run is not this run's.
    QFile::remove(existingWorkFile(work.output()));
    Feedback plain;
    // A local Feedback is used when none is given, so runAndWait always receives one.
    Feedback &f = feedback ? *feedback : plain;
    f.setStage(QStringLiteral("Running HEC-2"), Feedback::kProgressUnknown);
    const int limit = settings.hec2TimeLimit;
    const WaitedRun run = processes.runAndWait(command.program, command.arguments, command.folder, limit, f);
    // Looked up after the run, because HEC-2 may have written the file in another letter case.
    const QString output = existingWorkFile(work.output());
    const bool written = QFileInfo(output).isFile();
    const QString said = hec2RunProblem(run, program, limit, written);
    // A canceled or timed-out run, or one that never started, returns false. Finished and Crashed
    // fall through to the exit-code checks.
    switch (run.end) {
    case WaitedRun::Canceled:
    case WaitedRun::TimedOut:
        // What a stopped run wrote is not its output.
        QFile::remove(output);
        ui.message(said, run.end == WaitedRun::TimedOut ? Icon::Error : Icon::Information);
        return false;
    case WaitedRun::NotStarted:
        ui.message(said, Icon::Information, run.error);
        return false;
    case WaitedRun::Finished:
    case WaitedRun::Crashed:
        break;
    }
    // A clean exit (Finished, code 0) returns true without checking that the output exists.
    if (said.isEmpty())
        return true;
    // A nonzero exit or a crash without output is an error. With output, it is a warning and the
    // partial output is still read.
    if (!written) {
        ui.message(said, Icon::Error, QDir::toNativeSeparators(output) + QStringLiteral(": ") + qt_error_string(ENOENT));
        return false;
    }
    ui.message(said, Icon::Warning, run.error);
    return true;
}

} // namespace tambril
