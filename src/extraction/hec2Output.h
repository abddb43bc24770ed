// HEC-2's results: the summary table of its output, and the Working table built from it and the
// deck directly (no Water Elevation, no post-processing). All HEC-2 data belong to river "1",
// reach "1".
#pragma once

#include "database/database.h"
#include "extraction/hec2Deck.h"
#include "shell/appState.h"
#include "shell/ui.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace tambril {

// One row of the summary table: a section under one profile.
struct Hec2SummaryRow {
    float secno = 0, xlch = 0, elmin = 0, cwsel = 0, qweir = 0;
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
};
struct Hec2Working {
    std::vector<Hec2WorkingRow> rows; // in order of cumulative distance and structure
    bool negativeLength = false;      // a reach length came out negative
    int facesApart = 0;               // upstream faces whose row before is not their downstream face
};
// The Working rows of a summary of profileCount profiles per section, with the deck's structures.
Hec2Working buildHec2Working(const Hec2Summary &summary, int profileCount, const Hec2Deck &deck, bool shiftedLengths);

// Re-creates "Working" with the HEC-2 columns (qWeir 1..N before Prof 1..N).
void makeHec2WorkingTb(db::Database &db, int profileCount);

// Extract Data for a HEC-2 data file: reads the work deck and HEC-2's output of the program's work
// folder into "hec2bank", "hec2gr", "Working" and the work header, empties "landmark" and "Panel",
// and sets the model's profile count. True when the Working table was built (its warnings told).
// An output without the summary table deletes the work files and changes no table.
bool readHec2Output(AppState &state, db::Database &db, Ui &ui);

} // namespace tambril
