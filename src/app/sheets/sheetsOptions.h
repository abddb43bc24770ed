// The command line of tambril-sheets.
#pragma once

#include "shell/appState.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tambril::sheets {

struct Options {
    QString input;                 // a HEC-RAS project (.prj), a HEC-2 data file (.dat) or a project database (.mdb)
    QString hec2Output;            // --hec2-output FILE: HEC-2's output of the data file, run elsewhere
    int hec2TimeLimit = kDefaultHec2TimeLimit; // --hec2-time-limit SECONDS: HEC-2 stopped past it; 0 for no limit
    QStringList reaches;           // "RIVER/REACH", in the order of the stream
    QString dxfFile;
    QString saveDb;
    QString pdfFile;               // every panel (or those of pdfPanels) as a page of one PDF
    QList<int> pdfPanels;          // panel numbers of the panel window file, in the order given
    std::optional<int> hScale, vScale;
    QString unit;
    std::optional<int> startPanel;
    std::optional<int> datum;      // 0 NGVD 29, 1 NAVD 88
    std::optional<int> legend;     // 0 new, 1 old
    QMap<QString, QString> titles; // community, county, state, stream, distance
    QList<QPair<QString, QString>> profiles; // "Prof 1" -> its name on the sheets
    bool hasBackwater = false;
    QList<double> backwaterElevations;
    QString backwaterText;
    QString lettersFile;           // --letters FILE: a CSV of river, reach, river station, letter
    bool autoLetters = false;      // --letters auto: every cross section from the downstream end
    QString workDb;
    bool quiet = false;
    bool force = false;            // replace output files that exist
};

// Several projects in one command: each is run by a program of its own, with the options that
// are not the batch's and its outputs named after it in outDir.
struct BatchOptions {
    QStringList inputs;      // in the order given
    QString listFile;        // --list FILE: more inputs, one a line
    QString outDir;
    int jobs = 0;            // 0: as many as the machine has cores
    QStringList runOptions;  // the options every project's run gets, as they were given
    bool quiet = false;
    bool pdfs = false;       // each project's sheets printed to NAME.pdf too
};

struct ParseResult {
    enum Kind { Run, Batch, Help, Version, Usage } kind = Run;
    Options options;
    BatchOptions batch;
    QString error; // for Usage
};

// The program's arguments (the program's name first). A usage error names what is wrong; nothing to
// write (no --dxf, --save-db or --pdf) is one.
ParseResult parseArguments(const QStringList &arguments);
QString usageText();

} // namespace tambril::sheets
