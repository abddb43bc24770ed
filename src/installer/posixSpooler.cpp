/*
 * Implements the parts of the spooler interface that do not need a print system, for any POSIX
 * host. The program's path is read from the /proc/self/exe link, and profile reads go to the
 * installer's own reader. File work uses plain system calls. copyFile writes into a mkstemp file
 * beside the target and renames it over the target only after the bytes and the mode are written.
 * A failed copy therefore leaves the old target as it was and removes the temporary file. Messages
 * become one line on standard error, built by messageLine.
 */
#include "installer/posixSpooler.h"

#include "installer/installer.h"
#include "installer/profileReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tambril::installer {

namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, const char *data, std::size_t size)
{
    // Loops because write may take fewer bytes than asked; each pass moves past what was written.
    // Any negative return ends with false.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies an open file into another; false on any read or write failure.
bool copyContents(int from, int to)
{
    // Reads in 64 KiB pieces; the loop returns true only when read reports end of file with 0.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0 || !writeAll(to, buffer, static_cast<std::size_t>(n)))
            return false;
    }
}

} // namespace

std::optional<std::string> PosixSpooler::modulePath()
{
    std::error_code ec;
    // The overload with an error code does not throw; on a system without /proc it sets ec, and
    // the result is nullopt.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty())
        return std::nullopt;
    return self.string();
}

std::vector<std::string> PosixSpooler::profileSection(const std::string &file, const std::string &section,
                                                      std::size_t bufferSize)
{
    // Gives the same cut-off rules as the Windows reader, as readProfileSection sets them out.
    return readProfileSection(file, section, bufferSize);
}

std::string PosixSpooler::profileString(const std::string &file, const std::string &section, const std::string &key,
                                        const std::string &fallback, std::size_t bufferSize)
{
    return readProfileString(file, section, key, fallback, bufferSize);
}

bool PosixSpooler::copyFile(const std::string &from, const std::string &to)
{
    // O_CLOEXEC keeps the descriptor out of any program started later, such as a tool run by
    // runTool.
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    struct stat info {};
    // fstat on the open descriptor checks the very file that will be read; a folder, device or
    // pipe gives false.
    if (::fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(source);
        return false;
    }
    const fs::path target(to);
    // For the target /drv/a.dll this gives /drv/.a.dll.XXXXXX. mkstemp replaces the X's and
    // creates the file in the target's folder, so the rename below stays on one file system.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int copy = ::mkstemp(temporary.data());
    if (copy < 0) {
        ::close(source);
        return false;
    }
    // Only the permission, setuid, setgid and sticky bits of the source are carried over (07777),
    // not the file type.
    bool ok = copyContents(source, copy) && ::fchmod(copy, info.st_mode & 07777) == 0;
    // close is checked as well, because a write error may first show at close; ok stays false if
    // the copy already failed.
    ok = ::close(copy) == 0 && ok;
    ::close(source);
    // The rename happens only after a good copy and close; on any failure the temporary is
    // unlinked, so no dot file is left behind.
    ok = ok && ::rename(temporary.c_str(), to.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

bool PosixSpooler::deleteFile(const std::string &path)
{
    std::error_code ec;
    // symlink_status does not follow links: a link to a folder counts as a link and is unlinked,
    // while a real folder gives false.
    if (fs::is_directory(fs::symlink_status(path, ec)))
        return false;
    return ::unlink(path.c_str()) == 0;
}

bool PosixSpooler::sameFile(const std::string &a, const std::string &b)
{
    struct stat first {}, second {};
    // stat follows links on both paths; if either path cannot be stat'ed, the result is false.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string PosixSpooler::unreadableFile(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::string() : std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "it is a folder";
    if (!S_ISREG(info.st_mode))
        return "it is not a plain file";
    // Opening for reading proves read permission; the descriptor is closed at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return {};
}

std::string messageLine(const std::string &text, Icon icon)
{
    // Icon::none adds no kind, so the line is just the title, a colon and the text.
    const char *kind = icon == Icon::error ? " (error)" : icon == Icon::warning ? " (warning)"
                       : icon == Icon::information ? " (information)" : "";
    return std::string(messageTitle) + kind + ": " + text;
}

void PosixSpooler::message(const std::string &text, Icon icon)
{
    std::fprintf(stderr, "%s\n", messageLine(text, icon).c_str());
    std::fflush(stderr);
}

} // namespace tambril::installer
