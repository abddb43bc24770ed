// HEC-2's summary table and the Working rows built from it with the deck's structures: channel
// lengths and cumulative distance, structure faces, culverts in their reach, water surfaces at the
// faces. Plain data in, rows out; the database is written elsewhere (hec2Output.h).
#pragma once

#include "extraction/hec2Deck.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tambril {

// One row of the summary table: a section under one profile.
struct Hec2SummaryRow {
    float secno = 0, xlch = 0, elmin = 0, cwsel = 0, qweir = 0;
    QString xlchText; // the XLCH field when it holds no number ("*******": too wide for the field)
};
struct Hec2Summary {
    bool headerFound = false;
    std::vector<Hec2SummaryRow> rows;
};
// The rows after the header line "       SECNO     XLCH      ELMIN     CWSEL     QWEIR", up to the
// line "  SUMMARY OF ERRORS AND SPECIAL NOTES"; blank lines, page breaks (a line starting "1" and
// the line after it) and a repeated header are not rows.
Hec2Summary readHec2Summary(const QByteArray &output);

// A row of the HEC-2 Working table.
struct Hec2WorkingRow {
    float station = 0;
    QString structure = QStringLiteral(" ");
    float length = 0, cumDist = 0, minChEl = 0;
    std::optional<float> lowChord, highChord;
    std::vector<float> qWeir, prof;
    int place = 0;        // its section's place along the stream, from downstream (the deck's order)
    QString lengthText;   // the XLCH field its length came from, when that held no number
};
// A row whose reach length was 0 (XLCH 0, blank or no number) and is taken as 0.01.
struct Hec2ZeroLength {
    float station = 0;
    QString structure;
    QString xlchText; // the field's text when it held no number
};
struct Hec2Working {
    std::vector<Hec2WorkingRow> rows; // in order of cumulative distance, the deck's order and structure
    bool negativeLength = false;      // a reach length came out negative
    int facesApart = 0;               // upstream faces whose row before is not their downstream face
    std::vector<Hec2ZeroLength> zeroLengths; // in the order of the rows
};
// The Working rows of a summary of profileCount profiles per section, with the deck's structures.
// Rows at the same cumulative distance (a reach length of 0) keep the deck's order of their
// sections; a structure's faces follow their section.
Hec2Working buildHec2Working(const Hec2Summary &summary, int profileCount, const Hec2Deck &deck, bool shiftedLengths);

} // namespace tambril
