// HEC-RAS 5 and 6 plan results files (NAME.pNN.hdf): the water surfaces a steady flow plan computed
// and the geometry it computed them on, read into the same extraction tables the report and
// geometry readers fill ("Master", "GR", "Bank", "Road", "Culvert", "Control", node names and
// "Water Elevation", and "Connection" from its junctions), so that everything after extraction works
// unchanged.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "extraction/geometryReader.h"
#include "extraction/reportBlocks.h"
#include "model/modelRows.h"
#include "network/connection.h"
#include "model/extraction.h"
#include "model/openModel.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tambril {

// A results file that cannot be used: text says what is missing or wrong (the message a person
// sees), detail its cause (the file, the HDF5 library's reason).
class PlanResultsError : public std::runtime_error {
public:
    PlanResultsError(const QString &text, const QString &detail)
        : std::runtime_error(text.toStdString()), text_(text), detail_(detail)
    {
    }
    const QString &text() const { return text_; }
    const QString &detail() const { return detail_; }

private:
    QString text_, detail_;
};

// The plan, its files and titles, and its profiles: what opening a results file shows.
struct PlanSummary {
    QString fileVersion; // "HEC-RAS 6.5 February 2024"
    QString projectTitle;
    QString planTitle, planFile;         // file names as the results file gives them, no folder
    QString geometryTitle, geometryFile;
    QString flowTitle, flowFile;
    QStringList profileNames;
    int unitSystem = 0; // 1 English (US customary), 2 SI; 0 when the file does not say
};

struct BankPair {
    float left = 0, right = 0;
};

// A cross section of the geometry, with its place in the results' columns (its index).
struct ResultsSection {
    QString river, reach;
    QString stationText; // as HEC-RAS writes it ("5.875*" for an interpolated section)
    float station = 0;
    QString nodeName;
    float lengthChannel = 0; // channel distance to the next section downstream
    bool lengthGiven = true;  // the file's length is a number (else lengthChannel is 0)
    BankPair banks;
    std::vector<StationValue> ground; // the points that are numbers
    int groundLeftOut = 0;            // points that are not (NaN), left out of ground
};

// A culvert group of a culvert node: identical barrels side by side, each with its own centreline
// stations across the upstream and downstream faces.
struct ResultsCulvertGroup {
    QString shape; // as HEC-RAS's reports name it: "Circular", "Box", "Pipe Arch" ...
    float rise = 0, span = 0; // span 0 for a circular barrel, whose size is its rise
    float length = 0;
    float upstreamDistance = 0; // from the section above to the culvert's upstream end
    float invertUp = 0, invertDn = 0;
    int chart = 0; // FHWA chart number
    int barrels = 0;
    struct Barrel {
        float up = 0, down = 0; // centreline stations across the upstream and downstream faces
    };
    std::vector<Barrel> stations; // one per barrel when the file lists them
};

// A structure node of the geometry.
struct ResultsStructure {
    enum class Kind { Bridge, Culvert, Inline, Lateral, Other };
    Kind kind = Kind::Other;
    QString type; // as the file names it: "Bridge", "Lateral", "Culvert", "Inline" ...
    QString river, reach, stationText;
    float station = 0;
    QString nodeName;
    QString upstreamSection, downstreamSection; // station texts of the sections on either side
    float upstreamDistance = 0;                 // from the upstream section to the upstream face
    float deckWidth = 0;
    // The faces' own sections and bank stations when the bridge has them; otherwise those of the
    // sections on either side.
    std::vector<StationValue> groundUp, groundDn;
    std::optional<BankPair> banksUp, banksDn;
    // The deck: top of the road (weir) and underside (lid) across each face.
    std::vector<StationValue> weirUp, lidUp, weirDn, lidDn;
    // A culvert node's culvert groups, in the file's order.
    std::vector<ResultsCulvertGroup> culverts;
    // An inline structure's weir crest across the stream (its gates are not drawn).
    std::vector<StationValue> crest;
    int pointsLeftOut = 0; // points of these profiles that are not numbers (NaN), left out
};

struct PlanResults {
    PlanSummary summary;
    std::vector<ResultsSection> sections;
    // [profile][section], in the order of sections.
    std::vector<std::vector<float>> waterSurface, energyGrade;
    std::vector<ResultsStructure> structures;
    std::vector<ReachLine> reaches; // with their junctions, in the file's order
};

// "NAME.p01.hdf": a plan's results file by its name.
bool isPlanResultsFileName(const QString &path);
// The results file HEC-RAS writes beside a plan file: the plan's path followed by ".hdf".
QString planResultsFileOf(const QString &planFile);

// What opening needs; PlanResultsError when the file is not a computed steady flow plan.
PlanSummary readPlanSummary(const QString &path);

// The files and profiles of a plan as a project names them: "p01", "g01", "f01" (the extensions
// of its plan, geometry and flow files, compared without regard to case) and the flow file's
// number of profiles (0 when not known).
struct PlanFiles {
    QString plan, geometry, flow;
    int profiles = 0;
};
// The extension of a file name: the text after its last ".".
QString fileExtension(const QString &fileName);
// A warning when the results file holds another plan's results than `expected` (the plan, geometry
// or flow file it names differ, or its number of profiles): a file computed for another plan, or
// copied from one. Empty when they agree.
QString otherPlanWarning(const QString &path, const PlanSummary &s, const PlanFiles &expected);
// Everything the extraction needs; PlanResultsError naming what is missing or damaged.
PlanResults readPlanResults(const QString &path);

// A culvert barrel's shape as HEC-RAS's reports and its geometry files name it, from the code the
// results file stores (1 Circular, 2 Box, 3 Pipe Arch, 4 Ellipse, 5 Arch, 6 Semi Circle, 7 Low
// Profile Arch, 8 High Profile Arch, 9 ConSpan); another code takes the file's own name of it.
QString culvertShapeName(int code, const QString &fileName);

// The channel bottom of a section as HEC-RAS's tables give it (Min Ch El): the lowest ground point
// between the bank stations, both included; the lowest of the whole section when no point lies
// between them; 0 for a section without ground points.
float channelBottom(const std::vector<StationValue> &ground, const BankPair &banks);

// The deck points of a structure face as the "Road" rows hold them (station, high, low): the road
// top and the underside merged by station, each interpolated where only the other has a point.
std::vector<StationHighLow> deckPoints(const std::vector<StationValue> &weir, const std::vector<StationValue> &lid);

// Rebuilds Connection for the opened model, as the extraction and every opening of the stream
// windows do: from the results file's reaches and junctions when the model is read through one,
// otherwise from the geometry file (selectStream). A file that cannot be read is said, and the old
// rows stay. False when the table was not rebuilt.
bool selectStreamOf(const OpenModel &model, db::Database &db, Ui &ui);

// A results file read for profileCount profiles into rows (emptied first), as the report reader
// fills them: Master (with the node names the file gives; no blocked depths: 0), GR, Bank, Road,
// Culvert and Water Elevation. Returns what the file says of the geometry (node order, node names,
// the longest names) for applyGeometryData, Master's rows already carrying it. Starts as
// startReadingModel does; leaves extractError empty on success, otherwise it holds the failure (and
// the rows what was read before it). Structures this reader does not draw are said through ui as
// warnings.
GeometryData readPlanResults(const QString &path, int profileCount, Extraction &extraction, Ui &ui, ModelRows &rows);

// The extraction stage of a model opened through its results file, in place of the report and
// geometry readers: readPlanResults into the system database, the geometry's facts applied, in one
// transaction. Clears extractError first and leaves it empty on success, otherwise it holds the
// failure.
void readPlanResultsFile(db::Database &db, const QString &path, int profileCount, Extraction &extraction, Ui &ui);

} // namespace tambril
