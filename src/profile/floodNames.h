// Which flood a profile is, by the name the model gives it, and the names the profiles are drawn
// under when none were chosen: the legend's floods where the model's names say which profile is
// which, else the first profiles in the default order.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tambril {

// The return period in years that a profile's name says: "100 YR", "100-year", "100 Year Flood",
// "100yr", "Q100", "1%", "1PCT", "0.2% Annual Chance", "10PCT_10yr" ... Nothing for a name that
// says none, says two that disagree, or names a floodway ("1PCTFloodway_100yrFW", "FW").
std::optional<int> floodYearsOf(const QString &profileName);

// The layer name of the legend's line for a flood of that many years ("WS10", "WS50", "WS100",
// "WS500"); "" for any other.
QString legendLayerOfYears(int years);

// The names of n profiles drawn without a choice, for the model's profile names (empty when not
// known). Where any name says its flood, each profile that names a flood of the legend is drawn on
// that flood's line (the first of them, when several name one flood) and every other profile as
// "PROFOTHER" and its number; otherwise the default order (defaultProfileNames).
QStringList unchosenProfileNames(const QStringList &modelNames, int n);

// Whether the model's names say the flood of any of the first n profiles.
bool namesSayFloods(const QStringList &modelNames, int n);

// How a profile column ("Prof 3") is shown where profiles are listed: the column with the model's
// name of that profile after it ("Prof 3 (PF#3)"); the column alone when the name is not known.
QString profileColumnCaption(const QString &column, const QStringList &modelNames);
// The profile number of a column "Prof N"; 0 for another text.
int profileNumberOf(const QString &column);

} // namespace tambril
