// What the last DXF sheet run read and left for the backwater note.
#pragma once

#include <QString>
#include <array>
#include <vector>

namespace tambril {

struct Extraction;
struct OpenModel;
struct PanelSetup;
struct ProfileModel;
struct ProfileSelection;
struct ProgramPaths;

// Values of the last DXF sheet run: the titles and unit read from the work header, and what the
// backwater drawing needs of each sheet. They stay in memory after the run.
struct SheetRun {
    QString distanceTitle, countyName, stateName, communityName, streamName;
    QString unitWord = QStringLiteral("FEET");
    double ltScale = 200;
    double gridWidth = 6500; // 13 x the hScale shown when the run started
    QString lastDxfFile;     // the DXF file of the last Save DXF File command; "" after a cancel
    // The backwater line of the database (X1, X2, Text) when it has one, and per panel the lower
    // left and upper right sheet points the backwater note is placed in.
    bool hasBackwaterLine = false;
    double backwaterX1 = 0, backwaterX2 = 0;
    QString backwaterText;
    std::vector<std::array<double, 4>> backwaterPanelCorners;
    bool hasBackwaterX2Point = false;
    double backwaterX2PointX = 0, backwaterX2PointY = 0;
};

// The parts of the program's state a sheet run reads and writes: the model's profile names and
// shown database, the loaded profile and the profiles chosen, the scales and unit (read from the
// work header), the run's own values, and the failure a run reports.
struct SheetJob {
    const OpenModel &model;
    const ProgramPaths &paths;
    const ProfileModel &profile;
    const ProfileSelection &selection;
    PanelSetup &panels;
    SheetRun &sheets;
    Extraction &extraction;
};

} // namespace tambril
