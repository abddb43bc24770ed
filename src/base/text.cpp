/*
 * Byte-level text helpers for fixed-column files and the Windows-1252 code page. Column slices and
 * trims are views into the caller's bytes and copy nothing. Trimming has an eight-byte fast path
 * for blank padding. Conversion runs both ways between the code page and UTF-16 through one
 * read-only table of the 0x80..0x9F range, beside small quoting, case and file-name helpers that
 * share no state.
 */
#include "base/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tambril {

// Example: line "abcdef", from 2 to 4 gives begin 1 and length min(6,4) - 1 = 3, so "bcd". From 5
// to 10 is cut at the end and gives "ef". From 7 starts past the end and gives an empty view. A
// from below 1 is read as 1.
std::string_view columns(std::string_view line, int from, int to)
{
    if (from < 1)
        from = 1;
    if (to < from || size_t(from) > line.size())
        return {};
    const size_t begin = size_t(from - 1);
    const size_t length = std::min(line.size(), size_t(to)) - begin;
    return line.substr(begin, length);
}

std::string_view columnsFrom(std::string_view line, int from)
{
    if (from < 1)
        from = 1;
    if (size_t(from) > line.size())
        return {};
    return line.substr(size_t(from - 1));
}

std::string_view trimmed(std::string_view text)
{
    size_t b = 0, e = text.size();
    // Fixed-column files pad with runs of blanks: eight bytes at a time first, the first byte that
    // is not a blank found by its bit.
    if constexpr (std::endian::native == std::endian::little) {
        static constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
        while (b + 8 <= e) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, text.data() + b, 8);
            // XOR with eight blanks leaves zero bytes exactly where the text has blanks. On a
            // little-endian machine the lowest set bit lies in the first byte that differs, so its
            // bit index divided by 8 is that byte's offset. A tab also stops this loop, and the
            // byte loop below then goes on over blanks and tabs.
            const std::uint64_t other = eight ^ kEightBlanks;
            if (other != 0) {
                b += size_t(std::countr_zero(other) / 8);
                break;
            }
            b += 8;
        }
    }
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    // Trailing carriage returns and line feeds go as well, so a line read with its break trims
    // like one without; leading ones stay.
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' || text[e - 1] == '\n'))
        --e;
    return text.substr(b, e - b);
}

namespace {
// Code points of bytes 0x80..0x9F in Windows-1252; the five undefined bytes map to themselves.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

QString fromCp1252(std::string_view bytes)
{
    // Every byte becomes exactly one UTF-16 unit, so the string is sized to the byte count up
    // front and filled in place.
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *d = out.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    }
    return out;
}

namespace {
// The Windows-1252 byte of a UTF-16 unit, or -1 when the code page has none.
int cp1252Byte(char16_t u)
{
    // Below 0x80 and from 0xA0 to 0xFF the code page and Unicode agree. The 32 units between are
    // found by a linear search of the same table fromCp1252 reads, so any text it produced
    // converts back to its bytes.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (size_t k = 0; k < kCp1252High.size(); ++k)
        if (kCp1252High[k] == u)
            return int(0x80 + k);
    return -1;
}
} // namespace

QByteArray toCp1252(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int c = cp1252Byte(text[i].unicode());
        out[i] = c < 0 ? '?' : char(c);
    }
    return out;
}

QByteArray toCp1252Escaped(const QString &text, int *escaped)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const int c = cp1252Byte(ch.unicode());
        if (c >= 0) {
            out.append(char(c));
            continue;
        }
        char code[8];
        // A UTF-16 unit is at most four hexadecimal digits, so the seven characters and the
        // terminating zero fit the eight bytes.
        std::snprintf(code, sizeof code, "\\U+%04X", unsigned(ch.unicode()));
        out.append(code);
        if (escaped)
            ++*escaped;
    }
    return out;
}

QString quoteForSql(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

QString stripApostrophes(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\''));
    return out;
}

bool testUpperCase(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Any character outside A to Z and 0 to 9, such as a lower-case letter or a blank, makes
        // the answer true; an empty text gives false.
        if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')))
            return true;
    }
    return false;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        // Subtracting 32 turns an ASCII lower-case letter into its capital; bytes beyond ASCII are
        // compared as they are.
        if (a >= 'a' && a <= 'z')
            a = char(a - 32);
        if (b >= 'a' && b <= 'z')
            b = char(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

QString withExtension(const QString &path, const QString &extension)
{
    // Both slash kinds end a folder, and lastIndexOf gives -1 when there is none. Example: "a.b/c"
    // with ".txt" has its dot before the separator, so the result is "a.b/c.txt"; "a/x.dat" gives
    // "a/x.txt".
    const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > separator ? path.left(dot) : path) + extension;
}

} // namespace tambril
