// What extraction found out of a model, and how its last stage ended.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tambril {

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

} // namespace tambril
