// Cross-section letters chosen for a whole stream at once, as a flood study letters its sections to
// tie the sheets to its floodway data table: from a list (river, reach, river station, letter) or
// every cross section from the downstream end. They go into the letter column of the Working table,
// where the grid would put them, so the project database keeps them.
#pragma once

#include "database/database.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace tambril {

// The n-th letter (from 1) of the usual sequence: A, B, ... Z, then AA, AB, ... AZ, BA ...; I and
// O are never used (24 letters to a place).
QString sectionLetter(int n);

struct SectionLetter {
    QString river, reach;
    double station = 0;
    QString letter;
    int line = 0; // in the file it came from
};

struct SectionLetterList {
    std::vector<SectionLetter> letters;
    QString error; // the first line that cannot be read, said with its number; empty when all are read
};

// A CSV text of river, reach, river station and letter, one cross section a line (fields may be
// quoted; a first line whose station is not a number is a heading; blank lines are skipped). UTF-8,
// or Windows-1252 when it is not UTF-8.
SectionLetterList parseSectionLetters(const QByteArray &bytes);

// Replaces every letter of [Working] by those given. A letter goes to the rows of its river, reach
// and station except an upstream face. Returns the letters that found no row.
std::vector<SectionLetter> applySectionLetters(db::Database &db, const std::vector<SectionLetter> &letters);

// Letters every cross section of [Working] (rows without a structure, lids included) in the order
// of the table, from A, replacing every letter there was. A row repeated for a lateral structure's
// label gets no letter of its own. Returns the number lettered.
int letterEveryCrossSection(db::Database &db);

} // namespace tambril
