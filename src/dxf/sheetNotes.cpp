/*
 * Builds the warnings shown before the sheets are written and passes them to the interface. Each
 * note is assembled from the job's selection, loaded profile and model names. profileLayer and the
 * legend's rows decide which drawn profiles match a legend flood. Every profile is named through
 * drawnProfileCaption.
 */
#include "dxf/sheetNotes.h"

#include "dxf/sheetContent.h"
#include "dxf/sheetFrame.h"
#include "profile/floodNames.h"
#include "base/numbers.h"
#include "model/openModel.h"
#include "profile/panelSetup.h"

namespace tambril {

namespace {

// At most this many profiles are named in one note; the rest are counted.
constexpr int kProfilesNamed = 10;

// Example: twelve items give the first ten joined by commas followed by " and 2 more".
QString listed(const QStringList &items)
{
    if (items.size() <= kProfilesNamed)
        return items.join(QStringLiteral(", "));
    return items.mid(0, kProfilesNamed).join(QStringLiteral(", ")) +
           QStringLiteral(" and %1 more").arg(items.size() - kProfilesNamed);
}

const char *const howToChoose = "To draw other profiles, or to name their floods, choose the profiles with Setup Profile "
                                "(Select Profile(s)), or with tambril-sheets --profiles \"Prof 1=100 Year Flood,...\".";

} // namespace

QString drawnProfileCaption(const ProfileSelection &selection, const QStringList &profileNames, int k)
{
    const ProfileSelection &s = selection;
    // With a selection, profile k's column is the trimmed k-th selected column, or empty when k
    // lies past the list; without a selection it is "Prof k".
    const QString column = s.selectedProfileCount > 0 ? s.selectedProfileColumns.value(k - 1).trimmed()
                                                      : QStringLiteral("Prof %1").arg(k);
    return profileColumnCaption(column, profileNames);
}

QStringList notesBeforeSheets(const SheetJob &job)
{
    QStringList notes;
    const ProfileSelection &s = job.selection;
    const int drawn = job.profile.nProf;

    // The default order names floods the model's names do not.
    if (s.selectedProfileCount == 0 && drawn > 0 && !namesSayFloods(job.model.profileNames, drawn)) {
        // This note is made only when no profiles were chosen and namesSayFloods rejects the
        // model's names. Each drawn profile whose layer has a legend row is listed with the flood
        // text that the panels' legend option shows.
        QStringList asFloods;
        for (int k = 1; k <= drawn; ++k) {
            const QString text = legendTextOfLayer(QString::fromLatin1(profileLayer(s.profileNames.value(k - 1)).layer),
                                                   job.panels.legendOption);
            if (!text.isEmpty())
                asFloods << QStringLiteral("%1 as the %2").arg(drawnProfileCaption(job.selection, job.model.profileNames, k), text);
        }
        if (!asFloods.isEmpty())
            notes << (job.model.profileNames.isEmpty()
                          ? QStringLiteral("The profiles' names are not known, so they do not say which flood each "
                                           "profile is: ")
                          : QStringLiteral("The model's profile names do not say which flood each profile is: ")) +
                         QStringLiteral("the legend's floods go to the first profiles in the default order, %1. %2")
                             .arg(asFloods.join(QStringLiteral(", ")), QLatin1String(howToChoose));
    }

    // Profiles the legend shows no line for.
    QStringList offLegend;
    for (int k = 1; k <= drawn; ++k)
        if (legendTextOfLayer(QString::fromLatin1(profileLayer(s.profileNames.value(k - 1)).layer), 0).isEmpty())
            offLegend << drawnProfileCaption(job.selection, job.model.profileNames, k);
    if (!offLegend.isEmpty())
        notes << QStringLiteral("%1 of the %2 profiles drawn %3 no line in the legend; %4 drawn on layer WSother: %5.")
                     .arg(offLegend.size())
                     .arg(drawn)
                     .arg(offLegend.size() == 1 ? QStringLiteral("has") : QStringLiteral("have"),
                          offLegend.size() == 1 ? QStringLiteral("it is") : QStringLiteral("they are"),
                          listed(offLegend));

    // Water surfaces the load raised.
    const ProfileModel &m = job.profile;
    if (m.raisedCount > 0) {
        const RaisedSurface &r = m.largestRaise;
        // The count fills %1, then the nine strings fill %2 to %10 in order. The verbs and
        // pronouns switch between singular and plural on whether the count is 1.
        notes << QStringLiteral("%1 drawn water %2 lower than the one downstream of %3 and %4 drawn raised to it, "
                                "so that every profile rises upstream; the most: river %5, reach %6, station %7, %8, "
                                "from %9 to %10.")
                     .arg(m.raisedCount)
                     .arg(m.raisedCount == 1 ? QStringLiteral("surface is") : QStringLiteral("surfaces are"),
                          m.raisedCount == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                          m.raisedCount == 1 ? QStringLiteral("is") : QStringLiteral("are"), r.river, r.reach,
                          singleText(r.station), drawnProfileCaption(job.selection, job.model.profileNames, r.profile), singleText(r.from),
                          singleText(r.to));
    }
    return notes;
}

void sayBeforeSheets(const SheetJob &job, Ui &ui)
{
    for (const QString &note : notesBeforeSheets(job))
        ui.message(note, Icon::Warning);
}

} // namespace tambril
