// What an extraction holds between its stages: the rows of the model's tables as plain C++ values.
// The readers fill them, the stages after the report (Water Elevation, post-processing, culvert
// settling) work on them in memory, and each table is written once, in bulk, by writeModelRows.
//
// A record has one member per column of its table. A column that can be empty in the table (the
// engine's null) is an optional; a record read back from a table (rowid > 0) remembers its row so
// that what a stage changes can be written to that row.
#pragma once

#include "database/database.h"

#include <QString>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace tambril {

// A single-precision column that may be empty.
using Single = std::optional<float>;
// A text column that may be empty.
using OptionalText = std::optional<QString>;

// Whether a member holds a value of its table: a number that is not finite (NaN, a null read back)
// is written as the engine's null.
inline bool isGiven(float v)
{
    return std::isfinite(v);
}
inline bool isGiven(const Single &v)
{
    return v && std::isfinite(*v);
}

// A member as a number where the tables' null counts as 0.
inline float orZero(float v)
{
    return isGiven(v) ? v : 0.0f;
}
inline float orZero(const Single &v)
{
    return isGiven(v) ? *v : 0.0f;
}

// A worked-out value as its column keeps it: null when it is not a finite number.
inline Single given(float v)
{
    return isGiven(v) ? Single(v) : Single();
}

// The ten result columns of the program's table, in order.
enum MasterValue { WsElev, CulvWsOut, CulvInvElDn, CulvWsIn, CulvInvElUp, LengthChnl, MinChEl, CulvQ, QWeir, EgEl };
constexpr int kMasterValues = 10;

// One row of that table as the report reader splits it: the node, its ten results, the culvert
// it stands for, and its profile and place in report order.
struct MasterRow {
    QString river, reach;
    float station = 0;
    QString structure;
    std::array<float, kMasterValues> values{};
    QString culvertShape;
    int culvertChart = 0;
    int barrels = 0;
    int profno = 0;
    int seq = 0;
};

// A row of "Master": one per cross section or structure face and profile, in report order.
// Its first columns, as the readers write them, are the MasterRow of the profile table
// (profileTableReader.h); the others are filled by the stages that follow. A result value that is
// not a finite number (a results file without it) is written as null.
struct MasterRecord : MasterRow {
    qint64 rowid = 0;
    Single depthBlock;             // [DepthBlock], from the geometry file
    OptionalText nodeName;         // [NodeName]
    OptionalText culvertFlowType;  // [culvert flow type], post-processing
    Single highChordUp, lowChordUp, highChordDn, lowChordDn; // culvert settling
    Single finalCulvWsIn, finalCulvWsOut;
};

// A ground point of "GR": a cross section's (structure " ") or a structure face's.
struct GroundRecord {
    qint64 rowid = 0;
    QString river, reach, structure;
    float station = 0;      // [River station]
    float pointStation = 0; // [staTion]
    float elevation = 0;
    std::optional<qint64> id; // [ID]
};

// A row of "Bank": the bank stations of a section or structure face, and the chords worked out
// for structure faces.
struct BankRecord {
    qint64 rowid = 0;
    QString river, reach;
    float station = 0;
    QString structure;
    Single left, right, centre;           // [Left Station], [right Station], [center station]
    Single newCentreLine;                 // [new centerline station]
    Single highChord, lowChord;           // [high chord elevation], [low chord elevation]
};

// A deck, roadway or weir point of "Road".
struct RoadRecord {
    qint64 rowid = 0;
    QString river, reach, structure;
    float station = 0;      // [River station]
    float pointStation = 0; // [staTion]
    Single hi, lo;
    std::optional<qint64> id;
};

// A row of "Culvert": a culvert face's barrel and distances.
struct CulvertRecord {
    qint64 rowid = 0;
    QString river, reach;
    float station = 0;
    QString structure;
    Single rise, span, distUp, deckWidth, culvUpDist, culvUpLength, centreLine, streamElevation;
    OptionalText shape; // [culvert shape]; none for a bridge's or inline structure's face
    Single depthBlock;
};

// A row of "Control": the geometry file's nodes in file order.
struct ControlRecord {
    qint64 rowid = 0;
    QString river, reach;
    float station = 0;
};

// A row of "Water Elevation": one per cross section or structure face, the water surface of every
// profile side by side.
struct WaterElevationRecord {
    qint64 rowid = 0;
    QString river, reach;
    float station = 0;
    QString structure;
    Single lengthChnl, cumDist, minChEl, lowChord, highChord;
    Single culvWsOut, culvInvElDn, culvWsIn, culvInvElUp;
    Single distUp, deckWidth, culvUpDist, culvLength, culvQ, culvWeir;
    OptionalText labelLetter, labelText;
    OptionalText culvertShape;
    Single rise, span, wselCulvD;
    std::optional<qint64> culvertChart;
    std::vector<Single> prof; // Prof 1 ... Prof N
    std::optional<qint64> seq;
};

// A row of "Working": the profile table of the stream drawn, one member per column.
struct WorkingRecord {
    qint64 rowid = 0;
    QString river, reach;
    float station = 0; // [river station]
    QString structure;
    Single lengthChnl, cumDist, minChEl, lowChord, highChord;
    OptionalText labelLetter, labelText;
    std::vector<Single> prof; // Prof 1 ... Prof N
};

// Every table the readers and the stages after them fill, as rows in table order.
struct ModelRows {
    std::vector<MasterRecord> master;
    std::vector<GroundRecord> ground;
    std::vector<BankRecord> banks;
    std::vector<RoadRecord> roads;
    std::vector<CulvertRecord> culverts;
    std::vector<ControlRecord> control;
    std::vector<WaterElevationRecord> waterElevation;
    int profileCount = 0; // the Prof columns of Water Elevation
};

// The tables writeModelRows can write.
enum class ModelTable { Master, Ground, Bank, Road, Culvert, Control, WaterElevation };

// Reads each named table's rows, in rowid order, each with its rowid; a float member of a null
// column reads as NaN (and is written back as null). Water Elevation's rows have as many Prof
// values as the table has Prof columns (profileCount is set from it). Throws db::DbError.
void readModelRows(db::Database &db, ModelRows &rows, std::initializer_list<ModelTable> tables);

// readModelRows of the rows of one table that meet `condition`, an SQL condition on the table's
// columns written in the program (never a value from outside: those are bound). A stage that
// works on some of a table's rows reads and updates only those.
void readModelRowsWhere(db::Database &db, ModelRows &rows, ModelTable table, const QString &condition);

// Writes every column of each row but river and reach back to the row of its rowid: what a stage
// worked out on rows read by readModelRows (a text read as null, a null QString, goes back as
// null). One transaction (or the caller's). Throws db::DbError.
void updateModelRows(db::Database &db, const ModelRows &rows, std::initializer_list<ModelTable> tables);
// The same for rows written by writeModelRows and changed since: each row goes to the row of its
// rowid as writeModelRows would have written it (a null QString as an empty text).
void rewriteModelRows(db::Database &db, const ModelRows &rows, std::initializer_list<ModelTable> tables);

// Working's rows written into the table (made already with profileCount Prof columns; emptied
// first), and read back as the table holds them, in table order, with its Prof columns. Throw
// db::DbError.
void writeWorkingRows(db::Database &db, const std::vector<WorkingRecord> &rows, int profileCount);
std::vector<WorkingRecord> readWorkingRows(db::Database &db);

// Empties each named table and writes its rows, in order, many rows to a statement. One
// transaction for all of them (or the caller's). Water Elevation is written with the Prof columns
// it has; the table itself is made by buildWaterElevationTable. Throws db::DbError.
void writeModelRows(db::Database &db, const ModelRows &rows, std::initializer_list<ModelTable> tables);
// The same without emptying the tables first: the rows go after those the tables hold.
void appendModelRows(db::Database &db, const ModelRows &rows, std::initializer_list<ModelTable> tables);

} // namespace tambril
