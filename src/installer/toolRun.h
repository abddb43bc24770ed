// Runs a command-line tool of the system (lpadmin, lpstat) and waits for it, a bounded time.
#pragma once

#include <string>
#include <vector>

namespace tambril::installer {

struct ToolOutcome {
    bool started = false;  // false when the program could not be started
    bool timedOut = false; // killed after the time allowed
    int status = -1;       // the exit status when it ended by itself
    std::string output;    // standard output and standard error together
};

// Runs arguments[0] (looked up in PATH, then in /usr/sbin and /sbin, where lpadmin lives) with the
// C locale, its standard input empty; kills it after timeoutMs.
ToolOutcome runTool(const std::vector<std::string> &arguments, int timeoutMs = 60000);

} // namespace tambril::installer
