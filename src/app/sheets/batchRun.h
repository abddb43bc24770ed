// Several projects in one command. Each project is made by a run of this program of its own (its
// own process, private system database and temporary folder), so that a project that fails, or
// crashes, stops nothing else and touches no other project's outputs. Up to `jobs` runs work at
// once; one line per project says "done" or why it failed, and a last line sums up.
#pragma once

#include "app/sheets/sheetsOptions.h"

#include <QString>
#include <QStringList>

namespace tambril::sheets {

// The projects of a list file: one path a line, blank lines and lines starting with # left out,
// relative paths taken from the list's folder. False with *error set when the file cannot be read.
bool readProjectList(const QString &listFile, QStringList *projects, QString *error);

// The outputs of one project in the output folder, named after the project's file.
struct ProjectOutputs {
    QString dxf, projectDb, pdf;
};
ProjectOutputs projectOutputs(const QString &outDir, const QString &project);

// What a failed run said: its first error line with the cause below it, else its last line.
QString failureOf(const QByteArray &runOutput);

// Runs the batch; `program` is this program's own file. The exit code: 0 when every project
// succeeded, 1 when one failed, 2 for wrong usage found before any project ran.
int runBatch(const BatchOptions &batch, const QString &program);

} // namespace tambril::sheets
