// The command line of tambril-sheets.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tambril::sheets {

struct Options {
    QString input;                 // a HEC-RAS project (.prj) or a project database (.mdb)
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

struct ParseResult {
    enum Kind { Run, Help, Version, Usage } kind = Run;
    Options options;
    QString error; // for Usage
};

// The program's arguments (the program's name first). A usage error names what is wrong; nothing to
// write (no --dxf, --save-db or --pdf) is one.
ParseResult parseArguments(const QStringList &arguments);
QString usageText();

} // namespace tambril::sheets
