// Post-processing of the extracted tables: the chords of every structure, culvert data on the
// structure faces of Water Elevation, reach lengths around culverts, inline structures and
// multiple openings, culvert crowns and flow types, lids, and the cumulative distance.
//
// The stages work on the model's rows in memory (postProcess); postDataProcess runs them on the
// tables of a database, reading the rows and writing back what changed.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "model/extraction.h"

#include <QString>
#include <optional>
#include <vector>

namespace tambril {

struct ModelRows;

// A row of the pipe arch table: the full-flow area of a pipe arch of a rise.
struct PipeArchRow {
    float rise = 0; // inches
    float area = 0; // square feet
};

// The pipe arch table, in table order. Throws db::DbError.
std::vector<PipeArchRow> readPipeArch(db::Database &db);

// Runs the six stages on the rows: Bank's chords, Master's culvert crowns and flow types, Water
// Elevation's chords, culvert data, reach lengths, lid chords, inline weir water surfaces and
// cumulative distance. It reads Ground's structure sections, Road, Culvert and Master's culvert
// rows, and changes Bank, Master and Water Elevation. The report's counts in `extraction` decide
// which stages run; each stage says its caption. A pipe arch culvert in a project of unknown units
// says "Can not determine UNITS." and ends the post-processing there, what was done before it
// kept.
// The rows of a table are in table order, and the stages read them as the tables would give
// them: a null QString or a number that is not finite is the engine's null (a null number 0 where
// the tables' rule is that), texts ordered and matched as the tables' NOCASE texts, rows alike in
// table order.
void postProcess(ModelRows &rows, const std::vector<PipeArchRow> &pipeArch, Extraction &extraction, Ui &ui);

// The text extraction shows when post-processing fails on the database.
QString postProcessError();

// postProcess on the tables of the system database: the rows it needs read, the rows of Bank,
// Master and Water Elevation written back, in one transaction. Failure is reported through
// extractError; the stop for unknown units leaves extractError empty.
void postDataProcess(db::Database &db, Extraction &extraction, Ui &ui);

// ---- Culvert hydraulics, one culvert face and profile at a time --------------------------------

// Flow area not determined: the flow type is then decided by the energy grade instead.
constexpr float kAreaUnknown = -9999.0f;

// Full-flow area of a pipe arch of the given rise in inches, from the rise-to-area rows in table
// order: interpolated between the rows around it, the first area below the first rise and the
// last area above the last.
float pipeArchArea(float riseInches, const std::vector<PipeArchRow> &rows);

struct CulvertBarrel {
    QString shape;      // "Circular", "Box", "Pipe Arch", "Ellipse", "Semi Circle", "Arch" ...
    float rise = 0;     // model units
    float span = 0;
    int barrels = 0;
    int chart = 0;      // FHWA chart number
    float depthBlocked = 0;
};

// Flow area in square feet, or kAreaUnknown; nullopt for a pipe arch when the units are neither
// English (1) nor SI (2).
std::optional<float> culvertFlowArea(const CulvertBarrel &barrel, int unitSystem, const std::vector<PipeArchRow> &pipeArch);

struct CulvertFlowState {
    float qWeir = 0, culvQ = 0;
    float egEl = 0, wsIn = 0, wsOut = 0;
    float crownUp = 0, crownDn = 0; // inside top of the barrel at the two faces
    float blockedUp = 0;            // upstream invert plus the depth blocked
    float rise = 0;
    float area = kAreaUnknown;
};

// "Weir Flow", "Pressure Flow", "Low Flow", or "" when no water passes.
QString culvertFlowType(const CulvertFlowState &s);

} // namespace tambril
