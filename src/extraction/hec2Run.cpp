#include "extraction/hec2Run.h"

#include "base/text.h"
#include "extraction/hec2Deck.h"
#include "platform/nativePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tambril {

namespace {

const QString kDeckName = QStringLiteral("TMP.DAT");
const QString kOutputName = QStringLiteral("TMP.OUT");
const QString kTape95Name = QStringLiteral("TMP.T95");

const QString kFreeFormat = QStringLiteral("This is a free format. TAMBRIL can not habdle it at this time.");

#ifndef Q_OS_WIN
// A program of Windows (or DOS): its file starts with the "MZ" signature.
bool isWindowsProgram(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(2) == "MZ";
}
#endif

} // namespace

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
    if (!paths.scratchFolder.isEmpty())
        return {paths.scratchFolder};
    return {QFileInfo(paths.systemDatabase()).absolutePath()};
}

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
    return {QStringLiteral("J3    38      39      42       1      46"), QStringLiteral("J5   -10     -10")};
}

bool writeHec2WorkDeck(AppState &state, Ui &ui)
{
    state.extraction.clearError();
    state.extraction.hec2ShiftedLengths = false;
    const Hec2WorkFiles work = hec2WorkFiles(state.paths);
    for (const QString &f : {work.deck(), work.output(), work.tape95()})
        QFile::remove(existingWorkFile(f));

    QFile in(state.model.currentFile);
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
    const auto write = [&out](std::string_view line) {
        out.write(line.data(), qint64(line.size()));
        out.write("\r\n", 2);
    };
    bool firstJ2 = true;
    TextLines lines(deck);
    std::string_view line;
    while (lines.next(line)) {
        if (startsWithNoCase(line, "*FREE") && trimmed(columns(line, 6, 8)).empty()) {
            state.extraction.fail(kFreeFormat);
            ui.message(kFreeFormat, Icon::Information);
            return false;
        }
        if (!line.empty() && (line[0] == 'J' || line[0] == 'j')) {
            const char card = line.size() > 1 ? line[1] : ' ';
            if (card == '3' || card == '4' || card == '5')
                continue;
            if (card == '1' && hec2Field(line, 4) == 1)
                state.extraction.hec2ShiftedLengths = true;
            write(line);
            if (card == '2' && firstJ2) {
                firstJ2 = false;
                for (const QString &request : hec2SummaryRequest())
                    write(request.toLatin1().toStdString());
            }
            continue;
        }
        write(line);
    }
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
    const QString exe = folder.filePath(QStringLiteral("hec2.exe"));
    return QFileInfo(exe).isFile() ? exe : QString();
#else
    const QStringList names = folder.entryList(QDir::Files);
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
    command.folder = workFolder;
#ifndef Q_OS_WIN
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

void hec2Run(AppState &state, Processes &processes, Ui &ui)
{
    OpenModel &m = state.model;
    if (m.currentFile.isEmpty() || !QFileInfo(m.currentFile).isFile()) {
        ui.message(QStringLiteral("Can not open HEC-2 input file."), Icon::Information);
        return;
    }
    const Hec2WorkFiles work = hec2WorkFiles(state.paths);
    if (isSameFile(m.currentFile, existingWorkFile(work.deck()))) {
        ui.message(QStringLiteral("You can not open ") + QDir::toNativeSeparators(work.deck()) + QStringLiteral(" file."),
                   Icon::Error);
        return;
    }
    const QString program = findHec2Program(state.paths.programFolder);
    state.settings.hec2Program = program;
    if (program.isEmpty()) {
        ui.message(hec2MissingMessage(state.paths.programFolder), Icon::Information);
        return;
    }
    Hec2Command command;
    QString problem;
    if (!hec2Command(program, work.folder, command, problem)) {
        ui.message(problem, Icon::Information);
        return;
    }
    if (!writeHec2WorkDeck(state, ui))
        return;
    if (!processes.startDetached(command.program, command.arguments, command.folder))
        ui.message(QStringLiteral("HEC-2 (") + QDir::toNativeSeparators(program) + QStringLiteral(") could not be started."),
                   Icon::Information);
}

} // namespace tambril
