#include "app/sheets/interrupts.h"

#include <QFile>

#include <chrono>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace tambril::sheets {

namespace {

std::mutex scratchMutex;
std::set<std::string> scratchPaths;
std::set<std::pair<std::string, std::string>> scratchPrefixes;
bool outputsInPlace = false;

// The thread that does the run's work, and whether it has stopped for the cleanup.
pthread_t workThread;
volatile sig_atomic_t workStopped = 0;

// Stops the work thread where it is: what it would write next (a settings file that makes its folder
// again, a lock file beside a target, a database page) would land after the cleanup.
void stopHere(int)
{
    workStopped = 1;
    for (;;)
        pause();
}

// Asks the work thread to stop and waits until it has, for a while.
void stopWork()
{
    if (pthread_kill(workThread, SIGUSR2) != 0)
        return;
    for (int waited = 0; !workStopped && waited < 2000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

void removeEverything()
{
    std::error_code ignored;
    for (const std::string &p : scratchPaths)
        std::filesystem::remove_all(p, ignored);
    for (const auto &[folder, prefix] : scratchPrefixes) {
        for (const auto &entry : std::filesystem::directory_iterator(folder, ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.compare(0, prefix.size(), prefix) == 0)
                std::filesystem::remove(entry.path(), ignored);
        }
    }
}

sigset_t interruptSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void installInterruptHandling()
{
    workThread = pthread_self();
    struct sigaction stop = {};
    stop.sa_handler = stopHere;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGUSR2, &stop, nullptr);
    sigset_t set = interruptSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            return;
        std::lock_guard<std::mutex> lock(scratchMutex);
        // The work stops before anything is removed (a move of the outputs into place, which holds
        // the lock, is over by now), so that nothing it writes outlives the cleanup.
        stopWork();
        removeEverything();
        if (outputsInPlace)
            std::fprintf(stderr, "\ntambril-sheets: error: interrupted (signal %d) after every output was written\n", signal);
        else
            std::fprintf(stderr, "\ntambril-sheets: error: interrupted (signal %d); no output was changed\n", signal);
        std::fflush(stderr);
        ::_exit(128 + signal);
    }).detach();
}

void addScratch(const QString &path)
{
    std::lock_guard<std::mutex> lock(scratchMutex);
    scratchPaths.insert(native(path));
}

void addScratch(const QString &path, const std::unique_lock<std::mutex> &)
{
    scratchPaths.insert(native(path));
}

void addScratchPrefix(const QString &folder, const QString &namePrefix)
{
    std::lock_guard<std::mutex> lock(scratchMutex);
    scratchPrefixes.insert({native(folder), native(namePrefix)});
}

void removeScratch(const QString &path)
{
    std::lock_guard<std::mutex> lock(scratchMutex);
    scratchPaths.erase(native(path));
}

void markOutputsInPlace()
{
    outputsInPlace = true; // called with the lock of holdInterrupts() held
}

std::unique_lock<std::mutex> holdInterrupts()
{
    return std::unique_lock<std::mutex>(scratchMutex);
}

} // namespace tambril::sheets
