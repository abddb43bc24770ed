/*
 * Runs the Backwater Setup dialog against the backwater table. Opening reads the stored rows into
 * ProfileModel::backwaterRows and fills one label, caption and elevation box per profile row.
 * Accepting checks every box before it writes anything: values must be positive, given for all
 * profiles or for none, and above the downstream water surface. It then replaces the table's rows
 * and the model's rows together.
 */
#include "profile/backwater.h"

#include "base/numbers.h"
#include "base/ui.h"
#include "database/database.h"
#include "model/openModel.h"
#include "profile/floodNames.h"
#include "profile/profileModel.h"

#include <optional>

namespace tambril {

namespace {

int profileRows(const OpenModel &model, const ProfileSelection &selection)
{
    // A selection of profiles takes the place of the whole model's profile count.
    return selection.selectedProfileCount > 0 ? selection.selectedProfileCount : model.profileCount;
}

// The number in a box, or nothing when the box does not hold one.
std::optional<double> boxNumber(const QString &text)
{
    bool ok = false;
    // An empty or non-numeric box gives nullopt, so it counts as having no value.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString boxText(float v)
{
    // Values of zero and above get a leading space, so they line up with negative values that
    // start with a minus sign.
    return (v >= 0 ? QStringLiteral(" ") : QString()) + singleText(v);
}

} // namespace

BackwaterSetupForm openBackwaterSetup(db::Database &db, const OpenModel &model, const ProfileSelection &selection,
                                      ProfileModel &m)
{
    // The rows are cleared first, so opening the dialog again does not append duplicates.
    m.backwaterRows.clear();
    db::RowSet rs = db.openRowSet(QStringLiteral("Select * From backwater order by prof"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        m.backwaterRows.append({rs.text(QStringLiteral("prof")), float(rs.number(QStringLiteral("elev"))),
                                rs.text(QStringLiteral("Text"))});

    BackwaterSetupForm form;
    const int n = profileRows(model, selection);
    for (int k = 1; k <= n; ++k) {
        form.labels << backwaterProfileLabel(selection, k);
        // With a selection, the k-th selected column's profile number is used. Otherwise it is
        // simply k.
        const int number = selection.selectedProfileCount > 0
                               ? profileNumberOf(selection.selectedProfileColumns.value(k - 1))
                               : k;
        const QString name = number >= 1 ? model.profileNames.value(number - 1) : QString();
        // A profile with no name keeps the bare label. For example, "Profile 2" named "PF#2"
        // becomes "Profile 2 (PF#2)".
        form.captions << (name.isEmpty() ? form.labels.back() : QStringLiteral("%1 (%2)").arg(form.labels.back(), name));
        const int row = backwaterRowForProfile(m, selection, n, k);
        // Without a stored row, the box starts empty.
        form.elevations << (row > 0 ? boxText(m.backwaterRows[row].elev) : QString());
    }
    if (!m.backwaterRows.isEmpty())
        form.note = m.backwaterRows[m.backwaterRows.count()].text;
    return form;
}

BackwaterAccept acceptBackwaterSetup(db::Database &db, const OpenModel &model, const ProfileSelection &selection,
                                     ProfileModel &m, const BackwaterSetupForm &form, Ui &ui)
{
    // Everything is checked before the table is touched, so a wrong value loses no stored
    // backwater, and the dialog says what is wrong while it is still open.
    bool anyNumber = false;
    // This holds the index of the first box with no number, so the message can name that profile.
    qsizetype firstEmpty = -1;
    for (qsizetype i = 0; i < form.labels.size(); ++i) {
        const auto v = boxNumber(form.elevations.value(i));
        if (!v) {
            if (firstEmpty < 0)
                firstEmpty = i;
            continue;
        }
        if (*v <= 0) {
            ui.message(QStringLiteral("The backwater elevation of %1 must be greater than 0.").arg(form.labels[i]),
                       Icon::Warning);
            return BackwaterAccept::Refused;
        }
        anyNumber = true;
    }
    // For example, with boxes "101.5", "" and "102", anyNumber is true and firstEmpty is 1, so the
    // form is refused naming the second label.
    if (anyNumber && firstEmpty >= 0) {
        // A backwater holds up every drawn profile or none: a box left out would be elevation 0.
        ui.message(QStringLiteral("Enter the backwater elevation of %1 too, or clear every box.").arg(form.labels[firstEmpty]),
                   Icon::Warning,
                   QStringLiteral("A backwater elevation is needed for every profile drawn; with every box empty "
                                  "the profiles have no backwater."));
        return BackwaterAccept::Refused;
    }
    if (anyNumber) {
        // Each elevation above its profile's lowest water surface, as the model load requires.
        std::vector<float> lowest;
        try {
            // If this read fails, lowest stays empty and the loop below checks nothing.
            lowest = downstreamWaterSurfaces(db, model, selection);
        } catch (const db::DbError &) {
            // Without the profile table the model load checks it.
        }
        // Only as many profiles are compared as there are downstream surfaces.
        for (qsizetype i = 0; i < form.labels.size() && i < qsizetype(lowest.size()); ++i) {
            const float elevation = float(boxNumber(form.elevations.value(i)).value_or(0.0));
            // An elevation equal to the surface is refused too: 100 against 100 fails.
            if (lowest[size_t(i)] >= elevation) {
                ui.message(QStringLiteral("The backwater elevation must be higher then minimum Water surface elevation."),
                           Icon::Warning,
                           QStringLiteral("%1: %2 is not above %3, its water surface at the downstream end of the "
                                          "stream drawn.")
                               .arg(form.labels[i], singleText(elevation), singleText(lowest[size_t(i)])));
                return BackwaterAccept::Refused;
            }
        }
    }

    m.backwaterRows.clear();
    // An empty note is stored as a single space.
    const QString note = form.note.isEmpty() ? QStringLiteral(" ") : form.note;
    // The delete and the inserts are committed together at tx.commit().
    auto tx = db.transaction();
    db.execute(QStringLiteral("DELETE * FROM BACKWATER"));
    // When no box holds a number, the table is left empty and the result is Removed.
    if (anyNumber) {
        db::Statement insert = db.prepare(QStringLiteral("INSERT INTO [backwater] ([prof],[elev],[Text]) VALUES (?,?,?)"));
        for (qsizetype i = 0; i < form.labels.size(); ++i) {
            // The all-or-none check passed, so every box holds a number here and the 0 fallback is
            // not reached.
            const double elev = boxNumber(form.elevations.value(i)).value_or(0.0);
            insert.bindAll({form.labels[i], elev, note});
            insert.run();
            // The model's rows mirror the rows just inserted, with the elevation kept as a float.
            m.backwaterRows.append({form.labels[i], float(elev), note});
        }
    }
    tx.commit();
    return anyNumber ? BackwaterAccept::Saved : BackwaterAccept::Removed;
}

} // namespace tambril
