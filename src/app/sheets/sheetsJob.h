// One run of the batch front end: open, extract or check, lay out, write.
#pragma once

#include "app/sheets/sheetsOptions.h"

#include <QString>

namespace tambril::sheets {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1; // the job failed; a message says why
constexpr int kExitUsage = 2;  // wrong usage: an option, an unknown reach, a missing reach choice

// Runs the job; programFolder holds the shipped system database. Messages go to standard error,
// the files written are listed on standard output.
int runSheetsJob(const Options &options, const QString &programFolder);

} // namespace tambril::sheets
