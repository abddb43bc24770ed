/*
 * Starts a system tool with posix_spawn and reads everything it prints until end of file or a
 * deadline. The tool's standard input comes from /dev/null, and its standard output and standard
 * error both go into one pipe. programPath picks the program, and cLocaleEnvironment gives the
 * caller's environment with the locale forced to C. The outcome records whether the tool started,
 * whether it timed out, and the status it exited with, together with the combined output. A child
 * that was started is reaped with waitpid, also after it is killed.
 */
#include "installer/toolRun.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace tambril::installer {

namespace {

// The program's path: as given when it has a folder, else the first executable of that name in
// PATH, /usr/sbin or /sbin.
std::string programPath(const std::string &name)
{
    // A name with '/' is used as given, whether relative or absolute.
    if (name.find('/') != std::string::npos)
        return name;
    // /usr/sbin and /sbin are searched after PATH. With PATH=/usr/bin, lpadmin is tried as
    // /usr/bin/lpadmin, then /usr/sbin/lpadmin, then /sbin/lpadmin. An unset PATH leaves an empty
    // first entry, which is skipped.
    std::string folders = (std::getenv("PATH") ? std::getenv("PATH") : "") + std::string(":/usr/sbin:/sbin");
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/" + name;
        // access with X_OK also accepts folders that can be entered, so folders are ruled out on
        // their own.
        if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
            return candidate;
    }
    // If nothing is found, the bare name is used; posix_spawn does no PATH search, so it is tried
    // relative to the current folder.
    return name;
}

// The environment with the C locale, so that the tools' messages are the ones this code reads.
std::vector<std::string> cLocaleEnvironment()
{
    std::vector<std::string> result;
    for (char **e = environ; e && *e; ++e) {
        const std::string entry(*e);
        // rfind(prefix, 0) tests for a prefix. Any existing locale entries are dropped so that the
        // C values added below are the only ones.
        if (entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LANG=", 0) == 0 || entry.rfind("LANGUAGE=", 0) == 0)
            continue;
        result.push_back(entry);
    }
    result.push_back("LC_ALL=C");
    result.push_back("LANG=C");
    return result;
}

} // namespace

ToolOutcome runTool(const std::vector<std::string> &arguments, int timeoutMs)
{
    ToolOutcome outcome;
    if (arguments.empty())
        return outcome;
    int pipeEnds[2];
    // Both ends are close-on-exec. The dup2 actions give the child clean copies as descriptors 1
    // and 2, and the child does not keep the pipe ends themselves.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return outcome;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);

    const std::string program = programPath(arguments[0]);
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = cLocaleEnvironment();
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        // posix_spawn returns the error number itself instead of setting errno. started stays
        // false and status stays -1.
        outcome.output = arguments[0] + " could not be started: " + std::strerror(spawned);
        return outcome;
    }
    outcome.started = true;

    // With the default 60000 ms, the tool has one minute from this point, however often poll wakes
    // up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd wait{pipeEnds[0], POLLIN, 0};
        // poll waits at most the time left. A return of 0 loops back, and the deadline check then
        // kills the tool.
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 means every holder of the write end has closed it; a read error other than
        // EINTR also ends the loop.
        if (n <= 0)
            break;
        outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    // Retries waitpid when a signal interrupts it, so the child is always reaped before the
    // function returns.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool that timed out or died from a signal keeps status -1.
    if (!outcome.timedOut && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    return outcome;
}

} // namespace tambril::installer
