/*
 * Splits text into lines, either from bytes held whole or from a file read in 256 KiB pieces as
 * lines are asked for, and reads fixed-width report blocks whose fields are 8 characters. Block
 * readers pull lines through require, which throws ReportDamage when the text ends inside a block.
 * A data line starts with a digit, sign or point; a blank or text line met before the count is
 * reached is also reported as damage, with the line number reached.
 */
#include "extraction/reportBlocks.h"

#include "base/numbers.h"
#include "base/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tambril {

TextLines::TextLines(QByteArray bytes) : bytes_(std::move(bytes)), filled_(bytes_.size()), end_(bytes_.size()) {}

// The buffer is sized for size bytes but filled only as lines need them; a negative size gives an
// empty buffer, so no line is read.
TextLines::TextLines(QIODevice &file, qint64 size)
    : bytes_(qsizetype(std::max<qint64>(size, 0)), Qt::Uninitialized), end_(bytes_.size()), file_(&file)
{
}

// Reads the next piece of the file; false when nothing more came (the file is read, or shorter
// than it was).
bool TextLines::readMore() const
{
    constexpr qint64 kPiece = 256 * 1024;
    // Reads at most up to end_, so bytes beyond the size given at construction are never read.
    const qint64 got = filled_ < end_ ? file_->read(bytes_.data() + filled_, std::min<qint64>(kPiece, end_ - filled_)) : 0;
    if (got <= 0) {
        // end_ shrinks to what was read, so later calls to peek and next stop there without
        // reading again.
        end_ = filled_;
        return false;
    }
    filled_ += qsizetype(got);
    return true;
}

// The line from pos (its CR LF or LF left off) and where the next one begins; pos < end_.
std::string_view TextLines::lineAt(qsizetype pos, qsizetype *nextPos) const
{
    const char *end = nullptr;
    for (qsizetype scanned = pos;;) {
        end = static_cast<const char *>(std::memchr(bytes_.constData() + scanned, '\n', size_t(filled_ - scanned)));
        // Each pass searches only the bytes not yet searched: after a first miss, scanning starts
        // at the old filled_ once more bytes arrive.
        scanned = filled_;
        if (end || !readMore())
            break;
    }
    const char *begin = bytes_.constData() + pos;
    // With no LF left, the last line runs to the end of the text and the next position is filled_.
    size_t len = end ? size_t(end - begin) : size_t(filled_ - pos);
    *nextPos = end ? pos + qsizetype(len) + 1 : filled_;
    // Only a CR just before the line end is dropped: "ab\r\n" gives "ab".
    if (len > 0 && begin[len - 1] == '\r')
        --len;
    return std::string_view(begin, len);
}

bool TextLines::peek(std::string_view &line) const
{
    // peek gives the line at pos_ without moving pos_ or the line count.
    if (pos_ >= end_ || (pos_ >= filled_ && !readMore()))
        return false;
    qsizetype next = 0;
    line = lineAt(pos_, &next);
    return true;
}

bool TextLines::next(std::string_view &line)
{
    if (pos_ >= end_ || (pos_ >= filled_ && !readMore()))
        return false;
    line = lineAt(pos_, &pos_);
    // number_ counts the lines handed out, so error messages name the last line read.
    ++number_;
    return true;
}

std::string_view TextLines::require()
{
    std::string_view line;
    if (!next(line))
        throw ReportDamage(QStringLiteral("ERROR: The report file ends inside a block (after line %1).").arg(number_));
    return line;
}

void TextLines::skip(int count)
{
    for (int i = 0; i < count; ++i)
        require();
}

int countField(std::string_view field)
{
    const double v = parseLenient(field);
    // !(v > 0) also turns NaN into 0, as well as zero and negative counts; values above 1e9 are
    // held at 1000000000.
    if (!(v > 0))
        return 0;
    return v > 1e9 ? 1000000000 : int(roundHalfEven(v));
}

namespace {

// A line of a point block starts with a number; a blank line or text means the block ended early.
bool isDataLine(std::string_view line)
{
    const std::string_view t = trimmed(line);
    if (t.empty())
        return false;
    const char c = t.front();
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
}

[[noreturn]] void shortBlock(const TextLines &lines, int count, int read)
{
    throw ReportDamage(QStringLiteral("ERROR: The report file has a block of %1 points that ends after %2 "
                                      "(line %3).")
                           .arg(count)
                           .arg(read)
                           .arg(lines.lineNumber()));
}

// Reads count items of width characters, perLine to a line; each item's fields are 8 characters.
template <typename Item, typename Fill>
std::vector<Item> readBlock(TextLines &lines, int count, int perLine, int width, Fill fill)
{
    std::vector<Item> items;
    // The reservation is capped so a huge count from a damaged report allocates nothing until its
    // lines are read.
    items.reserve(size_t(std::min(count, 100000)));
    while (int(items.size()) < count) {
        const std::string_view line = lines.require();
        if (!isDataLine(line))
            shortBlock(lines, count, int(items.size()));
        for (int k = 0; k < perLine && int(items.size()) < count; ++k) {
            // Item k begins at column 1 + k * width: the third pair (k = 2, width 16) starts at
            // column 33.
            const int from = 1 + k * width;
            const std::string_view station = columns(line, from, from + 7);
            // A blank station before count items means the block ended partway through a line.
            if (trimmed(station).empty())
                shortBlock(lines, count, int(items.size()));
            items.push_back(fill(line, from));
        }
    }
    return items;
}

bool isStationHeader(std::string_view line)
{
    return trimmed(line).substr(0, 4) == "Sta.";
}

} // namespace

std::vector<float> readBarrelStations(TextLines &lines, int barrels)
{
    std::vector<float> stations;
    // With no barrel count, the first data line is read, every cell of it, and nothing more.
    const int wanted = barrels > 0 ? barrels : 0;
    std::string_view line;
    while (wanted == 0 || int(stations.size()) < wanted) {
        if (!lines.peek(line))
            lines.require(); // the report ends inside the block
        if (isStationHeader(line)) {
            lines.require();
            continue;
        }
        if (!isDataLine(line))
            shortBlock(lines, std::max(wanted, 1), int(stations.size()));
        lines.require();
        // Cells are 8 characters wide; the first blank cell ends the line's stations.
        for (int from = 1; from <= int(line.size()) && (wanted == 0 || int(stations.size()) < wanted); from += 8) {
            const std::string_view cell = columns(line, from, from + 7);
            if (trimmed(cell).empty())
                break;
            stations.push_back(float(parseLenient(cell)));
        }
        if (wanted == 0)
            break;
    }
    return stations;
}

std::vector<StationValue> readPairBlock(TextLines &lines, int count)
{
    return readBlock<StationValue>(lines, count, 5, 16, [](std::string_view line, int from) {
        return StationValue{float(parseLenient(columns(line, from, from + 7))),
                            float(parseLenient(columns(line, from + 8, from + 15)))};
    });
}

std::vector<StationHighLow> readTripleBlock(TextLines &lines, int count)
{
    return readBlock<StationHighLow>(lines, count, 3, 24, [](std::string_view line, int from) {
        return StationHighLow{float(parseLenient(columns(line, from, from + 7))),
                              float(parseLenient(columns(line, from + 8, from + 15))),
                              float(parseLenient(columns(line, from + 16, from + 23)))};
    });
}

} // namespace tambril
