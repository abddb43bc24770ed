#include "app/sheets/interrupts.h"

#include "drawing/dwgFile.h"

#include <QFile>

#include <chrono>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace tambril::sheets {

namespace {

// What an interrupt removes. Made once and never destroyed: the interrupt thread may still use it
// while the program exits and static objects are being destroyed.
struct Scratch {
    std::recursive_mutex mutex; // held by the job while it registers what it just made
    std::set<std::string> paths;
    std::set<std::pair<std::string, std::string>> prefixes;
    std::set<pid_t> children;
    bool outputsInPlace = false;
    const char *note = nullptr;
};

Scratch &scratch()
{
    static Scratch *const registry = new Scratch;
    return *registry;
}

// The thread that runs the job, parked in a signal handler while the scratch is removed, so that
// it cannot make a file after the cleanup looked (a save committing its temporary file, say).
pthread_t jobThread;
volatile sig_atomic_t jobParked = 0;

extern "C" void parkJob(int)
{
    jobParked = 1;
    // The interrupts stay blocked here: a second one while the first is being handled must not end
    // the program half way through its cleanup.
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    sigaddset(&interrupts, SIGHUP);
    for (;;)
        sigsuspend(&interrupts);
}

std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// The removal below runs while the job thread is parked, possibly inside the allocator or the
// standard streams: it makes system calls only, and allocates nothing.
struct DirectoryEntry {
    ino64_t inode;
    off64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

template <class F>
void forEachEntry(int folder, F &&f)
{
    alignas(8) char buffer[8192];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (long at = 0; at < n;) {
            const auto *e = reinterpret_cast<const DirectoryEntry *>(buffer + at);
            at += e->length;
            if (std::strcmp(e->name, ".") != 0 && std::strcmp(e->name, "..") != 0)
                f(e->name);
        }
    }
}

// Removes name (a file, or a folder with everything in it) relative to the open folder `at`.
void removeTree(int at, const char *name)
{
    if (::unlinkat(at, name, 0) == 0 || (errno != EISDIR && errno != EPERM))
        return;
    const int folder = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    // Entries removed while the folder is read may hide others from the same reading: read again
    // until the folder can go.
    for (int pass = 0; pass < 4 && ::unlinkat(at, name, AT_REMOVEDIR) != 0; ++pass) {
        ::lseek(folder, 0, SEEK_SET);
        forEachEntry(folder, [folder](const char *entry) { removeTree(folder, entry); });
    }
    ::close(folder);
}

// The runs started for other projects get the same signal and are waited for, each for a while:
// they remove their own scratch. One that does not end in time is killed.
void stopChildren(int signal)
{
    for (const pid_t child : scratch().children)
        ::kill(child, signal);
    for (const pid_t child : scratch().children) {
        int waited = 0;
        while (::waitpid(child, nullptr, WNOHANG) == 0) {
            if (++waited == 20000) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

void removeEverything()
{
    for (const std::string &p : scratch().paths)
        removeTree(AT_FDCWD, p.c_str());
    for (const auto &[folderPath, prefix] : scratch().prefixes) {
        const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            continue;
        forEachEntry(folder, [&, folder](const char *entry) {
            if (std::strncmp(entry, prefix.c_str(), prefix.size()) == 0)
                ::unlinkat(folder, entry, 0);
        });
        ::close(folder);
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
        std::lock_guard<std::recursive_mutex> lock(scratch().mutex);
        pthread_kill(jobThread, SIGUSR1);
        for (int waited = 0; !jobParked && waited < 2000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        drawing::endDwgConversions();
        stopChildren(signal);
        removeEverything();
        // Straight to the descriptor: the parked job may hold the lock of the standard error stream.
        char text[200];
        const char *note = scratch().note ? scratch().note
                           : scratch().outputsInPlace ? " after every output was written"
                                                      : "; no output was changed";
        const int n = std::snprintf(text, sizeof text, "\ntambril-sheets: error: interrupted (signal %d)%s\n", signal, note);
        if (n > 0 && ::write(STDERR_FILENO, text, size_t(n)) < 0) {
            // nothing more can be said
        }
        ::_exit(128 + signal);
    }).detach();
}

void addScratch(const QString &path)
{
    std::lock_guard<std::recursive_mutex> lock(scratch().mutex);
    scratch().paths.insert(native(path));
}

void addScratchPrefix(const QString &folder, const QString &namePrefix)
{
    std::lock_guard<std::recursive_mutex> lock(scratch().mutex);
    scratch().prefixes.insert({native(folder), native(namePrefix)});
}

void removeScratch(const QString &path)
{
    std::lock_guard<std::recursive_mutex> lock(scratch().mutex);
    scratch().paths.erase(native(path));
}

void markOutputsInPlace()
{
    scratch().outputsInPlace = true; // called with the lock of holdInterrupts() held
}

void addChildRun(pid_t run)
{
    std::lock_guard<std::recursive_mutex> lock(scratch().mutex);
    scratch().children.insert(run);
}

void removeChildRun(pid_t run)
{
    std::lock_guard<std::recursive_mutex> lock(scratch().mutex);
    scratch().children.erase(run);
}

void setInterruptNote(const char *note)
{
    std::lock_guard<std::recursive_mutex> lock(scratch().mutex);
    scratch().note = note;
}

std::unique_lock<std::recursive_mutex> holdInterrupts()
{
    return std::unique_lock<std::recursive_mutex>(scratch().mutex);
}

} // namespace tambril::sheets
