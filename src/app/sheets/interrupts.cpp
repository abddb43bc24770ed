#include "app/sheets/interrupts.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace tambril::sheets {

namespace {

// Never destroyed: the program may be ending (its static objects going) when an interrupt comes.
std::mutex &scratchMutex = *new std::mutex;
std::set<std::string> &scratchPaths = *new std::set<std::string>;
std::set<std::pair<std::string, std::string>> &scratchPrefixes = *new std::set<std::pair<std::string, std::string>>;
std::set<std::string> &lockPaths = *new std::set<std::string>;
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
    for (int waited = 0; !workStopped && waited < 2000; ++waited) {
        const timespec millisecond{0, 1'000'000};
        nanosleep(&millisecond, nullptr);
    }
}

std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// The work thread may have stopped holding a lock of the memory allocator or of standard error:
// from here on nothing allocates memory or goes through stdio, only system calls.

struct DirEntries {
    explicit DirEntries(int folder) : fd(folder) {}
    int fd;
    alignas(8) char buffer[4096];
    long size = 0, at = 0;
    // The next name of the folder, "." and ".." left out; nullptr at its end.
    const char *next()
    {
        for (;;) {
            if (at >= size) {
                size = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
                at = 0;
                if (size <= 0)
                    return nullptr;
            }
            // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
            unsigned short length;
            std::memcpy(&length, buffer + at + 16, sizeof length);
            const char *name = buffer + at + 19;
            at += length;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                return name;
        }
    }
};

// A file, or a folder with everything in it.
void removeTree(int folder, const char *name, int depth)
{
    if (unlinkat(folder, name, 0) == 0 || errno == ENOENT)
        return;
    const int fd = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if (depth < 32) {
        // Reading a folder while removing from it may pass over names: read it again until a
        // reading finds nothing (a few times at most: a name that cannot be removed stays).
        bool found = true;
        for (int pass = 0; pass < 4 && found; ++pass) {
            found = false;
            lseek(fd, 0, SEEK_SET);
            DirEntries entries(fd);
            while (const char *entry = entries.next()) {
                found = true;
                removeTree(fd, entry, depth + 1);
            }
        }
    }
    close(fd);
    unlinkat(folder, name, AT_REMOVEDIR);
}

void removeWithPrefix(const std::string &folder, const std::string &prefix)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DirEntries entries(fd);
    while (const char *entry = entries.next())
        if (std::strncmp(entry, prefix.c_str(), prefix.size()) == 0)
            unlinkat(fd, entry, 0);
    close(fd);
}

// A lock file of this process: its first line is the process's number.
bool ownLock(const char *path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[32] = {};
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    long pid = 0;
    ssize_t i = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        pid = pid * 10 + (text[i] - '0');
    return i > 0 && (i == n || text[i] == '\n') && pid == long(getpid());
}

void removeEverything()
{
    for (const std::string &p : scratchPaths)
        removeTree(AT_FDCWD, p.c_str(), 0);
    for (const std::string &p : lockPaths)
        if (ownLock(p.c_str()))
            unlink(p.c_str());
    for (const auto &[folder, prefix] : scratchPrefixes)
        removeWithPrefix(folder, prefix);
}

void say(const char *text)
{
    const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

void sayInterrupted(int signal)
{
    char number[12];
    int n = 0;
    for (int v = signal; n == 0 || v > 0; v /= 10)
        number[n++] = char('0' + v % 10);
    char digits[12];
    for (int i = 0; i < n; ++i)
        digits[i] = number[n - 1 - i];
    digits[n] = '\0';
    say("\ntambril-sheets: error: interrupted (signal ");
    say(digits);
    say(outputsInPlace ? ") after every output was written\n" : "); no output was changed\n");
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
        sayInterrupted(signal);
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

void addLockFile(const QString &path)
{
    std::lock_guard<std::mutex> lock(scratchMutex);
    lockPaths.insert(native(path));
}

void removeLockFile(const QString &path)
{
    std::lock_guard<std::mutex> lock(scratchMutex);
    lockPaths.erase(native(path));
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
