// Program-wide values, grouped by the part of the program that owns them. One AppState object
// holds them all; every procedure takes what it uses, so a test builds exactly the state it needs.
#pragma once

#include "profile/profileModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace tambril {

// Where the program runs from: the folder of the running executable and its system database.
struct ProgramPaths {
    QString programFolder;
    // A system database kept elsewhere than the program folder (the batch front end's private
    // copy); empty for the program folder's tambril.mdb.
    QString systemDatabaseFile;
    QString systemDatabase() const;
    // The checked system database the running program's private copy was made from (the program
    // folder's or the user's); "" before start-up found it.
    QString systemDatabaseHome;
    // The running program's own temporary folder, for the work files of the programs it starts
    // (HEC-2's deck copy and output); "" for the folder of the system database in use.
    QString scratchFolder;
    static ProgramPaths ofExecutable(); // the running program's folder
};

// Seconds HEC-2 may run when no time limit is set.
constexpr int kDefaultHec2TimeLimit = 600;

// The per-user settings read at start-up and by the dialogs that use them.
struct Settings {
    QString hecrasProgram;
    QString hec2Program;
    QString defaultDir;
    QString printerName, printerSize, printerDir;
    std::array<QString, 4> recentFiles;
    std::array<QString, 4> editorRecentFiles;
    QString editorPrinterName, editorPrinterSize, editorPrinterDir;
    double printOffsetX = 0.0;
    double printOffsetY = 0.0;
    // How long HEC-2 may run before it is stopped, in seconds ("HEC2TimeLimit"; 0 for no limit).
    int hec2TimeLimit = kDefaultHec2TimeLimit;
};

enum ModelKind { HecRasProject = 0, Hec2DataFile = 1, ProjectDatabase = 2, NoModel = 99 };

// The opened file and what was read of it.
struct OpenModel {
    QString currentFile;
    int modelKind = NoModel;
    QString modelKindName;
    QString hecrasProjectFile;
    QString databaseName;
    QString projectTitle, projectDescription;
    QString planFile, planTitle;
    QString geometryFile, geometryTitle;
    QString flowFile, flowTitle;
    QString reportFile;
    // The plan results file (NAME.pNN.hdf) extraction reads in place of the report and geometry
    // files: the file opened, or the project's current plan's when its report lacks the program's
    // table. "" when the report is read.
    QString resultsFile;
    int profileCount = 0;
    // A project database is shown from a private copy (databaseName), so that nothing is written
    // into the file opened (currentFile) until the person saves; readOnly when that file cannot be
    // written.
    bool readOnly = false;
    // The names the model gives its profiles, in order (the flow file's "Profile Names=", or the
    // plan results file's); empty when they are not known (a project database, HEC-2).
    QStringList profileNames;

    // Empties the titles, the description, the plan's files and the profile count.
    void clearProject();
};

// A lateral weir or structure of the model (a row of the report's profile table, or a structure of
// a plan results file); the Working table gives it a row of its own at its station, labelled with
// its node name, or with its kind ("Lat. Weir", "Lat. RC" or "Lat Struct") when it has none.
struct LateralStructure {
    QString kind;
    QString river, reach;
    double station = -9999;
    QString name; // the node name the model gives it; "" for none
};

// How the last extraction stage ended.
enum class ExtractFailure {
    None,             // it went well
    Stopped,          // the chain stops; extractError says why
    ReportLacksTable, // the report lacks the program's profile output table: a new report is needed
    Canceled,         // the person canceled; the tables are as they were before
};

// What extraction found out, and how it failed. A stage that fails sets extractError to the text a
// person sees, extractErrorDetail to its cause (file, engine or system reason; "" when the text
// says all) and extractFailure to what the chain does next.
struct Extraction {
    QString extractError;
    QString extractErrorDetail;
    ExtractFailure extractFailure = ExtractFailure::None;
    void fail(const QString &text, const QString &detail = QString(),
              ExtractFailure kind = ExtractFailure::Stopped);
    void clearError();
    bool failed() const { return extractFailure != ExtractFailure::None; }

    int unitSystem = 0;             // 1 English, 2 SI or metric; 0 when the report does not say
    int reportStructureCount = 0;   // bridges, culverts, inline weirs and multiple openings
    int reportCulvertCount = 0;     // the culvert counter of the report's geometry echo
    int reportInlineCount = 0;
    int reportLidCount = 0;
    // The profiles the report's table lists for each cross section; 0 when not known. Another number
    // than the flow file's means the report was made with another flow file.
    int reportProfilesListed = 0;
    QStringList multipleOpeningStations; // river|reach|station
    std::vector<LateralStructure> lateralStructures;
    int maxRiverNameLength = 0;
    int maxReachNameLength = 0;
    // The last warning about the profile table built (negative reach lengths); "" when none.
    QString profileWarning;
    // A HEC-2 deck whose J1 card asks for shifted channel lengths (set when the deck is copied for
    // HEC-2, read when its output is).
    bool hec2ShiftedLengths = false;
};

// The stream to draw when the model has several rivers or reaches.
struct StreamSelection {
    QStringList streamNames;     // "river/reach" of every Connection row, in table order
    QStringList selectedStreams; // the chain chosen, in the order of choice
    bool streamChosen = false;   // set once the Working table was built for a chosen chain
};

// Panel setup values.
struct PanelSetup {
    double hScale = 500;
    double vScale = 5;
    double unitFactor = 1;
    int startPanelNo = 1;
    int verticalDatum = 0; // 0 "NGVD 29", 1 "NAVD 88"
    int legendOption = 0;  // 0 "New", 1 "Old"
    // Set once the cumulative distance was recomputed; from then on every model load lays the
    // panels out again.
    bool forcePanelRecompute = false;
    // The panels chosen for printing.
    std::vector<int> selectedPanels;
    int selectedPanelCount = 0;
};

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

// The project's own data as last opened, extracted or saved (projectDigest of the shown database):
// the person is asked to save before it is left when the data differ. Empty while no table was
// shown.
struct SavedData {
    QByteArray digest;
};

struct AppState {
    ProgramPaths paths;
    Settings settings;
    OpenModel model;
    Extraction extraction;
    StreamSelection streams;
    PanelSetup panels;
    ProfileModel profile;
    ProfileSelection selection;
    SheetRun sheets;
    SavedData saved;
};

} // namespace tambril
