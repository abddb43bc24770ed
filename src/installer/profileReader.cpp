/*
 * Reads profile files so that the results match those of the Windows private-profile calls, which
 * lets the same installer logic run outside Windows. sectionEntries does all the parsing. It loads
 * the whole file and drops a UTF-8 byte-order mark. It then splits lines on '\n', removes a
 * trailing '\r', and collects the trimmed entries of the first section whose name matches.
 * readProfileSection and readProfileString apply the Windows buffer rules to those entries. The
 * section reader counts a zero after each line plus a final zero; the string reader keeps
 * bufferSize - 1 characters.
 */
#include "installer/profileReader.h"

#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <optional>
#include <string_view>

namespace tambril::installer {

namespace {

std::string_view trimmed(std::string_view text)
{
    // Only spaces and tabs count as blanks; a line made only of blanks becomes empty.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Folds only ASCII a-z, so names with other bytes must match exactly; names of different lengths
// never match.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

struct Entry {
    std::string key;
    std::optional<std::string> value; // none for a line without "="
};

// The bytes of a plain file; nothing for a folder, a missing file or one that cannot be read,
// as the Windows reader gives nothing for them.
std::string fileText(const std::string &path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    try {
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure &) {
        // A read error below the stream (the file went, a device error).
        return {};
    }
}

// The entries of the first section of that name.
std::vector<Entry> sectionEntries(const std::string &path, const std::string &section)
{
    std::string text = fileText(path);
    // Drops the UTF-8 byte-order mark. With a file shorter than three bytes the compare fails, so
    // nothing is erased.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);

    std::vector<Entry> entries;
    bool inSection = false, found = false;
    std::size_t start = 0;
    // The <= lets the text after the last '\n' be read. A file that ends in '\n', or an empty
    // file, yields one more empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = trimmed(line);
        // A header that follows the found section ends the scan, so a later section of the same
        // name is ignored.
        if (!line.empty() && line.front() == '[') {
            if (found)
                break;
            const std::size_t close = line.find(']');
            // Without ']', the name runs to the end of the line. For "[ Driver ]x", close is 9,
            // substr(1, 8) is " Driver ", and the trimmed name is "Driver".
            const std::string_view name = trimmed(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            inSection = sameName(name, section);
            found = inSection;
            continue;
        }
        // Blank lines and ';' lines inside the section are skipped, as is every line outside it.
        if (!inSection || line.empty() || line.front() == ';')
            continue;
        const std::size_t equals = line.find('=');
        // A line without '=' keeps its trimmed text as the key with no value; readProfileString
        // never matches it.
        if (equals == std::string_view::npos)
            entries.push_back({std::string(line), std::nullopt});
        else
            entries.push_back({std::string(trimmed(line.substr(0, equals))), std::string(trimmed(line.substr(equals + 1)))});
    }
    return entries;
}

// Works like a C buffer: bufferSize - 1 characters plus the closing zero. A zero-size buffer gives
// empty text.
std::string cut(std::string text, std::size_t bufferSize)
{
    if (bufferSize == 0)
        return {};
    if (text.size() > bufferSize - 1)
        text.resize(bufferSize - 1);
    return text;
}

} // namespace

std::vector<std::string> readProfileSection(const std::string &path, const std::string &section, std::size_t bufferSize)
{
    std::vector<std::string> lines;
    std::size_t used = 0;
    for (const Entry &entry : sectionEntries(path, section)) {
        const std::string line = entry.value ? entry.key + "=" + *entry.value : entry.key;
        // The +2 counts this line's zero and the final zero. With bufferSize 10, "a=1" uses
        // 0+3+2=5 and fits, leaving used at 4. "bb=22" would need 4+5+2=11, so it is cut to
        // 10-4-2=4 characters, "bb=2", and the loop ends.
        if (used + line.size() + 2 > bufferSize) {
            // A cut line is kept only when at least one character fits beside both zeros.
            if (bufferSize >= used + 3)
                lines.push_back(line.substr(0, bufferSize - used - 2));
            break;
        }
        lines.push_back(line);
        used += line.size() + 1;
    }
    return lines;
}

std::string readProfileString(const std::string &path, const std::string &section, const std::string &key,
                              const std::string &fallback, std::size_t bufferSize)
{
    for (const Entry &entry : sectionEntries(path, section)) {
        if (!entry.value || !sameName(entry.key, key))
            continue;
        std::string value = *entry.value;
        // Quotes are removed only when the value begins and ends with the same quote mark, so 'x'
        // gives x; a single quote character on its own stays.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // The first entry with a matching key wins, even when a later one repeats the key.
        return cut(std::move(value), bufferSize);
    }
    return cut(fallback, bufferSize);
}

} // namespace tambril::installer
