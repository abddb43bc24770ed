// The profile output table "Profile Output Table - TAMBRIL" of a HEC-RAS report: a border-boxed
// table whose cells are delimited by asterisks, read row by row into "Master" rows (one per cross
// section or structure face and profile, in report order).
#pragma once

#include "model/extraction.h"
#include "model/modelRows.h"

#include <QString>
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tambril {

// A culvert of the report's geometry echo, in reading order, with what its node made of it.
struct ReportCulvert {
    QString river, reach;
    float station = 0;
    QString name; // apostrophes removed
    QString shape;
    float rise = 0, span = 0;
    int chart = 0;   // FHWA chart number
    int barrels = 0;
    bool chosen = false; // the culvert that stands for its node
    float invertUp = 0, invertDn = 0;
    float centreUp = 0, centreDn = 0;
    float upstreamDistance = 0, length = 0;
    float distanceFromCentre = 0; // of the upstream centreline from the bank centre
};

// The opening that stands for a multiple-opening node: "river|reach|station|name", and how many
// bridges and culvert groups the node's opening table listed.
struct MultipleOpening {
    QString entry;
    int bridges = 0;
    int groups = 0;
};

// Which leading cells the table has, read from its column-header line.
struct ProfileTableHeader {
    bool hasRiver = false;   // a "River" column before "Reach"
    bool hasProfile = false; // a "Profile" column
    int cells = 0;           // cells between the first and the last asterisk of the header
    std::array<QString, kMasterValues> valueTitles; // the header's words over the ten result columns
};
ProfileTableHeader parseProfileTableHeader(std::string_view line);

// One table row split into what it says.
struct ProfileTableRow {
    enum Kind {
        Skipped,      // blank, a conveyance line, a rule line, or cells that fit no layout
        Continuation, // blank river-station cell: the next rows start a new group
        Values,
    } kind = Skipped;
    QString river, reach;
    float station = -9999;
    QString structureText;  // what follows the station in its cell ("BR U", "Culvert #1"), or "INLINE"
    bool inlineFromValue = false; // the first value cell said "Inline Weir" / "Inl Struct"
    std::array<float, kMasterValues> values{};
    // The first result column whose cell holds what is neither a number nor words of the report, or a
    // number beyond single precision, and that cell's text.
    int damagedValue = -1;
    QString damagedText;
    bool damagedBeyondSingle = false; // that cell holds a number too large for the tables
};
// A result cell as the report writes it: blank, one number, or words ("Inline Weir", "Lat Struct").
// Digits mixed with other characters ("8X.69", "12.5.1") are not: such a cell is damaged.
bool isReportValueCell(std::string_view cell);
// What parsing one row after another keeps: the places of a row's cells (one list for every row)
// and the last river and reach cells with their names, taken again while the cells repeat.
struct ProfileTableRowScratch {
    std::vector<std::string_view> cells;
    std::string riverCell, reachCell;
    QString river, reach;
};
// Splits a row (already prefixed with the river cell when the table has none).
ProfileTableRow parseProfileTableRow(std::string_view prepared, const ProfileTableHeader &header);
ProfileTableRow parseProfileTableRow(std::string_view prepared, const ProfileTableHeader &header,
                                     ProfileTableRowScratch &scratch);

// The message of a table listed from downstream to upstream.
QString downstreamToUpstreamMessage();

// Reads the table's lines after its title; writes Master rows through the sink.
class ProfileTableReader {
public:
    struct Context {
        QString firstRiver;     // the river cell for tables without a River column
        int profileCount = 0;
        const std::vector<ReportCulvert> *culverts = nullptr;
        const std::vector<MultipleOpening> *openings = nullptr;
    };
    using Sink = std::function<void(MasterRow &&)>;

    ProfileTableReader(Context context, std::vector<LateralStructure> &lateralStructures, Sink sink);

    // The table's top border (the line after the title) and its column-header line (the line after
    // the border). The border's length is the table's width: only a line of asterisks that long
    // closes the table.
    void setHeader(std::string_view border, std::string_view line);
    // The program's ten columns are there (W.S. Elev ... E.G. Elev, possibly followed by more).
    bool headerIsUsable() const;
    // One line after the header's units and rule lines, and its line number in the report; false
    // when the line ends the table. A result cell holding characters no number can throws
    // ReportDamage naming the line and the column.
    bool readLine(std::string_view line, int lineNumber);

    // The first row's river station and that of row profileCount + 1 (when there was one).
    bool listedDownstreamToUpstream() const;
    int rowsWritten() const { return seq_; }
    // Rows of the table's first cross section: the profiles the report was computed for (0 while
    // not known). A report made with another flow file lists another number than profileCount.
    int profilesListed() const { return firstGroupDone_ ? firstGroupRows_ : 0; }
    // The table's closing border (or the next table's title) was read: the table is complete.
    bool closed() const { return closed_; }
    // Report line numbers of the rows that fit none of the table's layouts and were left out.
    const std::vector<int> &rowsLeftOut() const { return rowsLeftOut_; }

private:
    void writeRow(const ProfileTableRow &row);
    void put(const ProfileTableRow &row, const QString &structure, int profno, const ReportCulvert *culvert,
              bool plain, float wsElev);
    // The profiles a group of structure rows runs through before it starts again: those listed,
    // never fewer than the flow file's.
    int cycle() const { return std::max(ctx_.profileCount, profilesListed()); }
    int profno(int counter) const { return ctx_.profileCount < 2 && cycle() < 2 ? ctx_.profileCount : counter; }

    Context ctx_;
    std::vector<LateralStructure> &lateral_;
    Sink sink_;
    ProfileTableHeader header_;
    size_t width_ = 0; // of the border lines
    bool prefix_ = false;
    int counter_ = 0;        // profile counter
    int openingCounter_ = 0; // face counter of a multiple opening with bridges
    int openingProfile_ = 0; // profile number of a multiple opening without bridges
    int seq_ = 0;
    bool closed_ = false;
    std::vector<int> rowsLeftOut_;
    int firstGroupRows_ = 0;
    bool firstGroupDone_ = false;
    float previousStation_ = -9999;
    int stationsSeen_ = 0;
    float firstStation_ = 0;
    float comparisonStation_ = 0;
    bool haveComparison_ = false;
    ProfileTableRowScratch scratch_;
    std::string prepared_;     // a row with the river cell put before it
    QByteArray firstRiverBytes_;
};

} // namespace tambril
