/*
 * Holds the state of the profile selection dialog. Every profile column, "Prof 1" to "Prof N",
 * starts in the left list of a TwoLists, and a saved choice's columns and names start in the right
 * list. Each move between the lists replaces the display names with the suggestion for the new
 * count, so names set before a move do not survive it. chooseName edits the highlighted name.
 * accept writes the right list and one name per chosen column back into the selection, then clears
 * the profile model's backwater rows.
 */
#include "profile/profileSelection.h"

#include "model/openModel.h"
#include "profile/floodNames.h"
#include "profile/profileModel.h"

namespace tambril {

// Suggestions exist only for one to four profiles. Any other count, zero included, gives an empty
// list, and accept then stores empty names because it reads them through value().
QStringList suggestedProfileNames(int n)
{
    switch (n) {
    case 1:
        return {QStringLiteral("100 Year Flood")};
    case 2:
        return {QStringLiteral("10 Year Flood "), QStringLiteral("100 Year Flood")};
    case 3:
        return {QStringLiteral("10 Year Flood"), QStringLiteral("100 Year Flood"), QStringLiteral("500 Year Flood")};
    case 4:
        return {QStringLiteral("10 Year Flood"), QStringLiteral("50 Year Flood"), QStringLiteral("100 Year Flood"),
                QStringLiteral("500 Year Flood")};
    default:
        return {};
    }
}

// The list is built on the first call and then shared, so the returned reference stays valid for
// the rest of the program.
const QStringList &profileNameChoices()
{
    static const QStringList names = {QStringLiteral("2 Year Flood"),   QStringLiteral("5 Year Flood"),
                                      QStringLiteral("10 Year Flood"),  QStringLiteral("25 Year Flood"),
                                      QStringLiteral("50 Year Flood"),  QStringLiteral("100 Year Flood"),
                                      QStringLiteral("200 Year Flood"), QStringLiteral("500 Year Flood")};
    return names;
}

ProfileSelectionDialog::ProfileSelectionDialog(const OpenModel &model, const ProfileSelection &s)
    : modelNames_(model.profileNames)
{
    QStringList all;
    // Columns are numbered from 1. A profileCount of 0 or less leaves the left list empty.
    for (int k = 1; k <= model.profileCount; ++k)
        all << QStringLiteral("Prof ") + QString::number(k);
    lists.setLeft(all);
    // A count of 0 means nothing was chosen, so the right list and the names stay empty. mid clips
    // to the list's length, so a count larger than the stored lists takes only what is there.
    if (s.selectedProfileCount > 0) {
        lists.setRight(s.selectedProfileColumns.mid(0, s.selectedProfileCount));
        names = s.profileNames.mid(0, s.selectedProfileCount);
    }
}

void ProfileSelectionDialog::refillNames()
{
    names = suggestedProfileNames(int(lists.right().size()));
    // The highlight is dropped because the old index may now lie past the end of the new list.
    nameHighlight = -1;
}

bool ProfileSelectionDialog::moveRight(int index)
{
    // An index outside the source list returns false and leaves the names as they were.
    const bool moved = lists.moveRight(index);
    if (moved)
        refillNames();
    return moved;
}

bool ProfileSelectionDialog::moveLeft(int index)
{
    const bool moved = lists.moveLeft(index);
    if (moved)
        refillNames();
    return moved;
}

void ProfileSelectionDialog::moveAllRight()
{
    lists.moveAllRight();
    refillNames();
}

void ProfileSelectionDialog::moveAllLeft()
{
    lists.moveAllLeft();
    refillNames();
}

void ProfileSelectionDialog::chooseName(const QString &text)
{
    if (text.isEmpty() || nameHighlight < 0 || nameHighlight >= names.size())
        return;
    names[nameHighlight] = text;
}

QString ProfileSelectionDialog::caption(const QString &column) const
{
    return profileColumnCaption(column, modelNames_);
}

QString ProfileSelectionDialog::columnOf(const QString &columnOrName) const
{
    // simplified trims the text and collapses inner runs of whitespace, so "  prof   2 " matches
    // "Prof 2".
    const QString wanted = columnOrName.simplified();
    QStringList all = lists.left();
    all += lists.right();
    for (const QString &column : all)
        if (column.compare(wanted, Qt::CaseInsensitive) == 0)
            return column;
    // This pass runs only when no column's own text matched, so a column's text wins over a model
    // name. The number from profileNumberOf indexes modelNames_ from 1, and a result outside
    // 1..size is passed over.
    for (const QString &column : all) {
        const int k = profileNumberOf(column);
        if (k >= 1 && k <= modelNames_.size() && modelNames_[k - 1].simplified().compare(wanted, Qt::CaseInsensitive) == 0)
            return column;
    }
    return QString();
}

void ProfileSelectionDialog::accept(ProfileSelection &s, ProfileModel &profile) const
{
    // The saved columns follow the right list's sorted order, and name i goes with column i. Where
    // names are fewer than columns, value() fills the gap with empty text.
    const QStringList &chosen = lists.right();
    s.selectedProfileCount = int(chosen.size());
    s.selectedProfileColumns = chosen;
    s.profileNames.clear();
    for (qsizetype i = 0; i < chosen.size(); ++i)
        s.profileNames << names.value(i);
    profile.backwaterRows.clear();
}

} // namespace tambril
