// A reader of profile files (sections of "key=value" lines) that gives what the Windows
// private-profile reader gives: section and key names without regard to case, blanks around names
// and values dropped, comment lines (";") left out, the first of repeated sections and keys.
#pragma once

#include <string>
#include <vector>

namespace tambril::installer {

// The lines of a section as "key=value" (a line without "=" as it stands), within a buffer of
// bufferSize bytes that holds each line and a zero after it, and one more zero at the end: what
// does not fit is cut off. Empty when the file or the section is missing.
std::vector<std::string> readProfileSection(const std::string &path, const std::string &section, std::size_t bufferSize);

// The value of a key, without the quotes when it is quoted whole; fallback when the key is missing.
// At most bufferSize - 1 characters.
std::string readProfileString(const std::string &path, const std::string &section, const std::string &key,
                              const std::string &fallback, std::size_t bufferSize);

} // namespace tambril::installer
