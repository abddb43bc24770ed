/*
 * Keeps the reach names of the selection dialog in two lists: the left one sorted with before(),
 * the right one in the order names were moved. Each button moves names between them and then moves
 * each list's current index to a valid entry, or to -1 when its list is empty.
 */
#include "network/streamLists.h"

#include <algorithm>

namespace tambril {

namespace {

// Orders names ignoring case first and then breaks ties by exact comparison, so "Main" and "main"
// keep one fixed order instead of counting as equal.
bool before(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

StreamLists::StreamLists(const QStringList &streamNames) : all_(streamNames)
{
    std::stable_sort(all_.begin(), all_.end(), before);
}

void StreamLists::setAllCurrent(int index)
{
    allCurrent_ = index >= 0 && index < all_.size() ? index : -1;
}

void StreamLists::setSelectedCurrent(int index)
{
    selectedCurrent_ = index >= 0 && index < selected_.size() ? index : -1;
}

int StreamLists::insertSorted(const QString &name)
{
    // upper_bound puts a name after any equal ones already in the list, so a returned name never
    // jumps ahead of an equal name.
    const auto at = std::upper_bound(all_.begin(), all_.end(), name, before);
    const int index = int(at - all_.begin());
    all_.insert(index, name);
    return index;
}

void StreamLists::moveOne()
{
    if (allCurrent_ < 0)
        return;
    selected_ << all_.takeAt(allCurrent_);
    selectedCurrent_ = int(selected_.size()) - 1;
    // The current entry stays at the same index, which now shows the name that followed. Taking
    // the last of three names leaves index 1.
    allCurrent_ = all_.isEmpty() ? -1 : std::min(allCurrent_, int(all_.size()) - 1);
}

void StreamLists::moveAll()
{
    if (allCurrent_ < 0)
        return;
    selected_ << all_;
    all_.clear();
    allCurrent_ = -1;
    selectedCurrent_ = selected_.isEmpty() ? -1 : 0;
}

void StreamLists::returnAll()
{
    if (allCurrent_ < 0)
        return;
    for (const QString &name : std::as_const(selected_))
        insertSorted(name);
    // Afterwards the left list's current entry is the last name that was on the right, found again
    // at its sorted place.
    if (!selected_.isEmpty())
        allCurrent_ = int(all_.indexOf(selected_.back()));
    selected_.clear();
    selectedCurrent_ = -1;
}

void StreamLists::returnOne()
{
    if (allCurrent_ < 0 || selectedCurrent_ < 0)
        return;
    allCurrent_ = insertSorted(selected_.takeAt(selectedCurrent_));
    selectedCurrent_ = selected_.isEmpty() ? -1 : std::min(selectedCurrent_, int(selected_.size()) - 1);
}

QString selectedStreamsText(const QStringList &labels)
{
    return labels.join(QStringLiteral("\r\n"));
}

} // namespace tambril
