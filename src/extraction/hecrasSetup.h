// Preparing HEC-RAS to print the report the readers expect: the user-defined profile table
// "TAMBRIL", the geometry echo and border boxes, written into HEC-RAS's own settings; then HEC-RAS
// is started with the user's project as its last project. The program does not wait for it.
#pragma once

#include "base/ui.h"
#include "platform/processes.h"
#include "platform/settings.h"
#include "platform/settingsStore.h"

#include <QString>

namespace tambril {

// The program's user-defined table: name, column count, (variable, decimals) per column for
// W.S. Elev, Culv WS Out, Culv Inv El Dn, Culv WS In, Culv Inv El Up, Length Chnl, Min Ch El,
// Culv Q, Q Weir, E.G. Elev, then HEC-RAS's own trailing values.
extern const QString kTambrilUserTable;

// HEC-RAS keeps its settings under the path of its program file without ".exe"
// (C:\HEC\RAS\ras.exe -> C:\HEC\RAS\ras); empty when the path has no ".exe".
QString hecrasSettingsName(const QString &programPath);

// Writes the report options, the user table and the project list into HEC-RAS's settings and
// starts HEC-RAS. When HEC-RAS has no settings yet it is started and asked to exit once, so that
// it writes them, and nothing else is done.
void setupHecrasReport(const QString &programPath, const QString &settingsName, const QString &projectFile,
                       SettingsStore &store, Processes &processes, Ui &ui);

// The command behind the offers to create the report: reads the settings so that the HEC-RAS
// program is the stored one, then sets HEC-RAS up for `hecrasProjectFile`.
void createReport(const QString &hecrasProjectFile, Settings &settings, SettingsStore &store, Processes &processes, Ui &ui);

} // namespace tambril
