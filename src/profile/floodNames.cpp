/*
 * Reads a flood's return period out of a profile name and uses it to choose the legend layers that
 * profiles are drawn on when none were chosen. A name is searched by three patterns: a percent of
 * annual chance, a count of years, and a Q number. A floodway name, or a name whose readings
 * disagree, gives no period. unchosenProfileNames falls back to defaultProfileNames unless one of
 * the first n names says a flood. The column helpers tie a "Prof N" column to the N-th model name.
 */
#include "profile/floodNames.h"

#include "profile/profileView.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace tambril {

namespace {

// A return period read from a percentage of annual chance: 1 % is 100 years, 0.2 % 500 years.
std::optional<int> yearsOfPercent(double percent)
{
    // The negated form also rejects NaN. Percents above 100 would give less than one year.
    if (!(percent > 0) || percent > 100)
        return std::nullopt;
    const double years = 100.0 / percent;
    const double whole = std::round(years);
    // A reading within 1 % of a whole number counts as that number. 0.2 gives exactly 500, but 3
    // gives 33.33, which is 0.33 from 33 and more than 0.01 × 33, so it gives no period.
    if (std::fabs(years - whole) > 0.01 * whole)
        return std::nullopt;
    return int(whole);
}

} // namespace

std::optional<int> floodYearsOf(const QString &profileName)
{
    const QString name = profileName.trimmed().toUpper();
    if (name.isEmpty())
        return std::nullopt;
    // Checked before any number is read, so "1PCTFloodway_100yrFW" gives nothing even though its
    // numbers agree. The lookarounds keep FW from matching inside a longer word.
    static const QRegularExpression floodway(QStringLiteral("FLOODWAY|ENCROACH|(?<![A-Z])FW(?![A-Z])"));
    if (floodway.match(name).hasMatch())
        return std::nullopt;
    // The lookbehind stops a match from starting in the middle of a number, so "10.5%" is not read
    // as "5%".
    static const QRegularExpression percent(QStringLiteral("(?<![\\d.])(\\d+(?:\\.\\d+)?|\\.\\d+)\\s*(?:%|PCT|PERCENT)"));
    static const QRegularExpression years(
        QStringLiteral("(?<![\\d.])(\\d+)\\s*[-_ ]?\\s*(?:YEARS?|YRS?|Y)(?![A-Z])"));
    static const QRegularExpression q(QStringLiteral("(?<![A-Z])Q\\s*[-_]?\\s*(\\d+)(?![\\d.A-Z])"));
    std::optional<int> found;
    bool disagree = false;
    // Values below 1 are skipped; this includes a number too large for toInt, which reads as 0.
    // The same period read twice is fine: "10PCT_10yr" gives 10 from both the percent and the
    // years patterns.
    const auto take = [&](std::optional<int> y) {
        if (!y || *y < 1)
            return;
        if (found && *found != *y)
            disagree = true;
        found = y;
    };
    for (auto it = percent.globalMatch(name); it.hasNext();)
        take(yearsOfPercent(it.next().captured(1).toDouble()));
    for (auto it = years.globalMatch(name); it.hasNext();)
        take(it.next().captured(1).toInt());
    for (auto it = q.globalMatch(name); it.hasNext();)
        take(it.next().captured(1).toInt());
    // A second, different period anywhere in the name discards every reading.
    if (disagree)
        return std::nullopt;
    return found;
}

QString legendLayerOfYears(int years)
{
    switch (years) {
    case 10:
        return QStringLiteral("WS10");
    case 50:
        return QStringLiteral("WS50");
    case 100:
        return QStringLiteral("WS100");
    case 500:
        return QStringLiteral("WS500");
    default:
        return QString();
    }
}

bool namesSayFloods(const QStringList &modelNames, int n)
{
    // Bounded by both n and the list's length, so a short list is never read past its end.
    for (int k = 0; k < n && k < modelNames.size(); ++k)
        if (floodYearsOf(modelNames[k]))
            return true;
    return false;
}

QStringList unchosenProfileNames(const QStringList &modelNames, int n)
{
    if (!namesSayFloods(modelNames, n))
        return defaultProfileNames(n);
    QStringList names;
    QSet<QString> taken;
    for (int k = 0; k < n; ++k) {
        // value() gives an empty name past the list's end, and such a profile becomes PROFOTHER.
        const std::optional<int> years = floodYearsOf(modelNames.value(k));
        const QString layer = years ? legendLayerOfYears(*years) : QString();
        // The first profile that names a flood owns its layer. With "100 YR" at k = 0 and k = 2,
        // the result is WS100 and then PROFOTHER3.
        if (!layer.isEmpty() && !taken.contains(layer)) {
            taken.insert(layer);
            names << layer;
        } else {
            names << QStringLiteral("PROFOTHER") + QString::number(k + 1);
        }
    }
    return names;
}

int profileNumberOf(const QString &column)
{
    // At least one space must separate PROF from the number, so "Prof3" gives 0.
    static const QRegularExpression prof(QStringLiteral("^\\s*PROF\\s+(\\d+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = prof.match(column);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString profileColumnCaption(const QString &column, const QStringList &modelNames)
{
    const int k = profileNumberOf(column);
    // k is 1-based, while modelNames is indexed from 0.
    if (k < 1 || k > modelNames.size() || modelNames[k - 1].isEmpty())
        return column;
    return QStringLiteral("%1 (%2)").arg(column, modelNames[k - 1]);
}

} // namespace tambril
