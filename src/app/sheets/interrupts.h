// SIGINT, SIGTERM and SIGHUP during a run: the run's scratch (temporary output files and its
// temporary folder) is removed, the targets are left as they were, and the program exits with
// 128 + the signal's number (130, 143, 129). The signals are taken by a thread of their own, so
// that the cleanup runs as ordinary code, never inside a signal handler, and waits for a commit of
// the outputs that has begun: outputs are moved into place all together or not at all.
#pragma once

#include <QString>
#include <mutex>
#include <sys/types.h>

namespace tambril::sheets {

// Blocks the three signals in the calling thread (before any other thread is started, so every
// thread inherits the mask) and starts the thread that waits for them.
void installInterruptHandling();

// What an interrupt removes. Paths are files or folders (folders with their contents); a prefix
// removes every file of a folder whose name begins with it.
void addScratch(const QString &path);
void addScratchPrefix(const QString &folder, const QString &namePrefix);
void removeScratch(const QString &path);

// Held while the outputs are moved into place, and while a scratch folder is made and registered:
// an interrupt then waits until that is over.
std::unique_lock<std::recursive_mutex> holdInterrupts();
// Said while holding that lock once every output is in place: an interrupt then changes nothing.
void markOutputsInPlace();

// A run of this program started for one project of several (registered while holding the lock of
// holdInterrupts(), from its start until it has been waited for). An interrupt passes its signal on
// to each such run and waits for them to clean up after themselves before cleaning up here.
void addChildRun(pid_t run);
void removeChildRun(pid_t run);
// What the line printed after an interrupt says of the outputs, instead of whether they changed.
void setInterruptNote(const char *note);

} // namespace tambril::sheets
