// The tables of the system database and of project databases.
#pragma once

#include "database/database.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tambril::schema {

using db::Field;

// The sixteen tables start-up requires, in the order their absence is reported.
const QStringList &requiredTables();

// Columns of a table of the system database as shipped (names as the statements write them).
std::vector<Field> systemTableFields(const QString &table);
// Every table of the shipped system database, in the order they are made.
QStringList systemTables();

// Water Elevation: 26 fixed columns, Prof 1 ... Prof N, SEQ.
std::vector<Field> waterElevationFields(int profileCount);
// Working of a HEC-RAS extraction: river ... label text, Prof 1 ... Prof N.
std::vector<Field> workingFields(int profileCount);
// The same columns as the Working table of one stream takes them from Water Elevation: its names
// and types.
std::vector<Field> waterElevationWorkingFields(int profileCount);
// Working of HEC-2 data: the same with qWeir 1 ... qWeir N before the profiles.
std::vector<Field> hec2WorkingFields(int profileCount);
// The most profiles the tables can hold: Water Elevation, the widest table per profile, within the
// engine's column limit (1973 with the usual limit of 2000 columns).
int mostProfiles();
// The same for HEC-2 data, whose Working table has a weir flow and a water surface per profile.
int mostHec2Profiles();
// Working of a project database; the label letter is text 10 when saved and text 2 when blank.
std::vector<Field> projectWorkingFields(int profileCount, int labelLetterSize);

std::vector<Field> workHeaderFields();
std::vector<Field> panelFields();
std::vector<Field> landmarkFields();
std::vector<Field> backwaterFields();
std::vector<Field> backwaterLineFields();

// Standard corrugated steel pipe-arch sizes: rise (inches) and full-flow area (square feet).
struct PipeArchSize {
    float rise;
    float area;
};
const std::vector<PipeArchSize> &pipeArchSizes();

// Writes a new system database with every table, the pipe-arch rows and nothing else.
void createSystemDatabase(const QString &path);

} // namespace tambril::schema
