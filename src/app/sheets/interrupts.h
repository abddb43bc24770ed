// SIGINT, SIGTERM and SIGHUP during a run: the run's scratch (temporary output files and its
// temporary folder) is removed, the targets are left as they were, and the program exits with
// 128 + the signal's number (130, 143, 129). The signals are taken by a thread of their own, so
// that the cleanup runs as ordinary code, never inside a signal handler, and waits for a commit of
// the outputs that has begun: outputs are moved into place all together or not at all.
#pragma once

#include <QString>
#include <mutex>

namespace tambril::sheets {

// Blocks the three signals in the calling thread (before any other thread is started, so every
// thread inherits the mask) and starts the thread that waits for them.
void installInterruptHandling();

// What an interrupt removes. Paths are files or folders (folders with their contents); a prefix
// removes every file of a folder whose name begins with it.
void addScratch(const QString &path);
void addScratchPrefix(const QString &folder, const QString &namePrefix);
void removeScratch(const QString &path);
// A lock file the run is taking or holds: an interrupt removes it when this process holds it, and
// leaves another run's lock alone.
void addLockFile(const QString &path);
void removeLockFile(const QString &path);

// Held while the outputs are moved into place: an interrupt then waits until the move is over.
std::unique_lock<std::mutex> holdInterrupts();
// addScratch while that lock is held: for scratch made inside it, known before an interrupt runs.
void addScratch(const QString &path, const std::unique_lock<std::mutex> &held);
// Said while holding that lock once every output is in place: an interrupt then changes nothing.
void markOutputsInPlace();

} // namespace tambril::sheets
