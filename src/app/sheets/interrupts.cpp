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

// The thread that runs the job, parked in a signal handler while the scratch is removed, so that
// it cannot make a file after the cleanup looked (a save committing its temporary file, say).
pthread_t jobThread;
volatile sig_atomic_t jobParked = 0;

extern "C" void parkJob(int)
{
    jobParked = 1;
    sigset_t none;
    sigemptyset(&none);
    for (;;)
        sigsuspend(&none);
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
    sigset_t set = interruptSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    jobThread = pthread_self();
    struct sigaction park = {};
    park.sa_handler = parkJob;
    sigemptyset(&park.sa_mask);
    sigaction(SIGUSR1, &park, nullptr);
    std::thread([set] {
        // This thread's own allocation arena, taken now: the job may be parked inside malloc.
        std::string warm(256, ' ');
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            return;
        std::lock_guard<std::mutex> lock(scratchMutex);
        pthread_kill(jobThread, SIGUSR1);
        for (int waited = 0; !jobParked && waited < 2000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        removeEverything();
        // Straight to the descriptor: the parked job may hold the lock of the standard error stream.
        char text[160];
        const int n = std::snprintf(text, sizeof text, "\ntambril-sheets: error: interrupted (signal %d)%s\n", signal,
                                    outputsInPlace ? " after every output was written" : "; no output was changed");
        if (n > 0 && ::write(STDERR_FILENO, text, size_t(n)) < 0) {
            // nothing more can be said
        }
        ::_exit(128 + signal);
    }).detach();
}

void addScratch(const QString &path)
{
    std::lock_guard<std::mutex> lock(scratchMutex);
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
