// Post-processing of the extracted tables: the chords of every structure, culvert data on the
// structure faces of Water Elevation, reach lengths around culverts, inline structures and
// multiple openings, culvert crowns and flow types, lids, and the cumulative distance.
#pragma once

#include "database/database.h"
#include "shell/appState.h"
#include "shell/ui.h"

#include <QString>
#include <optional>
#include <vector>

namespace tambril {

// The text extraction shows when post-processing fails on the database.
QString postProcessError();

// Runs the six stages on the system database. Failure is reported through extractError; a pipe
// arch culvert in a project of unknown units says "Can not determine UNITS." and ends the
// post-processing with extractError empty.
void postDataProcess(db::Database &db, Extraction &extraction, Ui &ui);

// ---- Culvert hydraulics, one culvert face and profile at a time --------------------------------

// Flow area not determined: the flow type is then decided by the energy grade instead.
constexpr float kAreaUnknown = -9999.0f;

struct PipeArchRow {
    float rise = 0; // inches
    float area = 0; // square feet
};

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
