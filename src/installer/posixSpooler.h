// What the installer's spoolers outside Windows share: the program's path from /proc, the profile
// reader of the installer's own, file copies that replace the target as a whole, messages on
// standard error.
#pragma once

#include "installer/spooler.h"

namespace tambril::installer {

class PosixSpooler : public Spooler {
public:
    std::optional<std::string> modulePath() override;
    std::vector<std::string> profileSection(const std::string &file, const std::string &section,
                                            std::size_t bufferSize) override;
    std::string profileString(const std::string &file, const std::string &section, const std::string &key,
                              const std::string &fallback, std::size_t bufferSize) override;
    // The copy is written beside the target and renamed over it: a link standing at the target is
    // replaced, never written through.
    bool copyFile(const std::string &from, const std::string &to) override;
    // Removes a file or a link; never a folder.
    bool deleteFile(const std::string &path) override;
    // The same device and inode, links followed.
    bool sameFile(const std::string &a, const std::string &b) override;
    std::string unreadableFile(const std::string &path) override;
    void message(const std::string &text, Icon icon) override;
};

// The line a message makes on standard error: "Print Installer Win 9x/2k (error): text".
std::string messageLine(const std::string &text, Icon icon);

} // namespace tambril::installer
