// Running HEC-2 on an opened data file: the deck is copied to a work deck that asks for the summary
// printout the output reader needs, and HEC-2 is started on it from the program folder. The work
// files live in the running program's own temporary folder.
#pragma once

#include "base/feedback.h"
#include "base/ui.h"
#include "platform/processes.h"
#include "model/extraction.h"
#include "platform/programPaths.h"
#include "platform/settings.h"

#include <QString>
#include <QStringList>

namespace tambril {

// The work files: the deck copy, HEC-2's output and its tape 95.
struct Hec2WorkFiles {
    QString folder;
    QString deck() const;   // TMP.DAT
    QString output() const; // TMP.OUT
    QString tape95() const; // TMP.T95
};
Hec2WorkFiles hec2WorkFiles(const ProgramPaths &paths);

// The name of a work file as it stands in its folder: HEC-2 may write it in another letter case.
QString existingWorkFile(const QString &path);

// The lines added after the first J2 card: the summary table of section number, channel length,
// minimum channel elevation, water surface and weir flow, for every profile.
QStringList hec2SummaryRequest();

// Copies the HEC-2 data file deckFile to the work deck: J1 cards are read for shifted channel lengths,
// the summary request follows the first J2, old J3, J4 and J5 cards are dropped. The work files of
// an earlier run are removed first. A free-format deck stops the copy with its message (the work
// deck stays incomplete); false then, or when a file cannot be read or written.
bool writeHec2WorkDeck(const QString &deckFile, Extraction &extraction, const ProgramPaths &paths, Ui &ui);

// The HEC-2 program of the program folder: hec2.exe on Windows; elsewhere hec2 or hec2.exe in any
// letter case. "" when there is none.
QString findHec2Program(const QString &programFolder);
// What the person is told when the program folder has no HEC-2 program.
QString hec2MissingMessage(const QString &programFolder);

// How HEC-2 is started on the work files of `workFolder`: the program itself with the work files'
// names, in the work folder; on a system other than Windows a Windows program runs through wine. False,
// with `problem` set, when it cannot run here.
struct Hec2Command {
    QString program;
    QStringList arguments;
    QString folder;
};
bool hec2Command(const QString &hec2Program, const QString &workFolder, Hec2Command &command, QString &problem);

// Opening the HEC-2 data file deckFile: checks the deck and the program, writes the work deck and runs HEC-2
// on it, waiting until it ends, runs past settings.hec2TimeLimit seconds or `feedback` (when
// given) is canceled. A run that was stopped leaves no output to be read as if it were whole; the
// person is told. False when HEC-2 did not run to its end.
// The HEC-2 program found is kept in settings.hec2Program.
bool hec2Run(const QString &deckFile, Extraction &extraction, Settings &settings, const ProgramPaths &paths,
             Processes &processes, Ui &ui, Feedback *feedback = nullptr);

} // namespace tambril
