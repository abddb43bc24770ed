// A program's messages without the notes on the model said before the sheets are written (water
// surfaces raised to the one below them, floods the profiles' names do not name, profiles the
// legend has no line for), for tests of other messages.
#pragma once

#include <QString>
#include <QStringList>

namespace tambril::test {

inline QString withoutModelNotes(const QString &messages)
{
    QStringList kept;
    for (const QString &line : messages.split(QLatin1Char('\n'))) {
        const bool raised = line.contains(QLatin1String(" lower than the one downstream of ")) &&
                            line.contains(QLatin1String("raised to it"));
        const bool floods = line.contains(QLatin1String("do not say which flood each profile is")) ||
                            line.contains(QLatin1String("no line in the legend"));
        if (!raised && !floods)
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

} // namespace tambril::test
