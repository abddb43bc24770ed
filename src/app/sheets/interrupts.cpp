#include "app/sheets/interrupts.h"

#include <QFile>

#include <csignal>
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
    std::thread([set] {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            return;
        std::lock_guard<std::mutex> lock(scratchMutex);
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
