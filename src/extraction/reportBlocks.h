// Line access and the fixed-column blocks of a HEC-RAS report's geometry echo. Each block reader
// is a plain function that returns the points it read; a report that ends inside a block or a
// block shorter than its count raises ReportDamage instead of reading into the next block.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tambril {

// A damaged report: the text is the extraction error shown to the person.
class ReportDamage : public std::runtime_error {
public:
    explicit ReportDamage(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

// The lines of a text file held in memory, without their CR LF ends.
class TextLines {
public:
    explicit TextLines(QByteArray bytes);
    // The lines of an open file of `size` bytes, read a piece at a time as the lines are asked
    // for, so that the work on the first lines begins before the last are in. What was read stays
    // where it is (a line returned stays valid); a file that turns out shorter ends where it ends.
    TextLines(QIODevice &file, qint64 size);
    // The next line; false at the end of the file.
    bool next(std::string_view &line);
    // The next line without moving on.
    bool peek(std::string_view &line) const;
    // The next line, which the block being read needs: ReportDamage at the end of the file.
    std::string_view require();
    void skip(int count); // lines the block does not use; ReportDamage at the end of the file
    int lineNumber() const { return number_; } // of the line last returned, from 1
    qsizetype bytesLeft() const { return end_ - pos_; } // after the line last returned

private:
    std::string_view lineAt(qsizetype pos, qsizetype *nextPos) const;
    bool readMore() const;

    mutable QByteArray bytes_;
    mutable qsizetype filled_ = 0; // bytes read so far
    mutable qsizetype end_ = 0;    // bytes the file has (filled_ once the file is read)
    QIODevice *file_ = nullptr;     // what is still to be read, if anything
    qsizetype pos_ = 0;
    int number_ = 0;
};

struct StationValue {
    float station = 0, value = 0;
};
struct StationHighLow {
    float station = 0, high = 0, low = 0;
};

// count pairs, five to a line, 16 characters each (station 8, value 8).
std::vector<StationValue> readPairBlock(TextLines &lines, int count);
// count triples, three to a line, 24 characters each (station 8, high 8, low 8).
std::vector<StationHighLow> readTripleBlock(TextLines &lines, int count);

// The centreline stations of a culvert face's barrels, after its "Centerline Stations" line: a line
// of "Sta." cells, then one station per barrel in cells of 8 characters (more barrels than a line
// holds go on in further pairs of header and station lines). With barrels 0 (no "Number of
// Barrels" line) the stations of one line are taken. A block that ends before every barrel has its
// station raises ReportDamage; it never reads the next face's line as stations.
std::vector<float> readBarrelStations(TextLines &lines, int barrels);

// A count field read leniently and rounded; negative counts give 0.
int countField(std::string_view field);

} // namespace tambril
