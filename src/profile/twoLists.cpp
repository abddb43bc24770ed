/*
 * Keeps two lists of distinct texts, each sorted ignoring case, and moves entries between them
 * while keeping one highlight index per list. The private move and moveAll serve both directions:
 * each public method passes the lists and their highlights in swapped order. After any move, the
 * highlight of the receiving list points at the entry just placed, or at its first entry after a
 * move of all.
 */
#include "profile/twoLists.h"

#include <algorithm>

namespace tambril {

void sortAsList(QStringList &entries)
{
    // A stable sort keeps entries that differ only in case in their input order.
    std::stable_sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

namespace {

// Adds the entry in its sorted place unless it is there already; returns its index.
int insertSorted(QStringList &list, const QString &entry)
{
    // indexOf is case-sensitive, so "prof 1" and "Prof 1" can both be held.
    const int existing = int(list.indexOf(entry));
    if (existing >= 0)
        return existing;
    int at = 0;
    // Using <= places a new entry after every entry equal to it ignoring case.
    while (at < list.size() && list[at].compare(entry, Qt::CaseInsensitive) <= 0)
        ++at;
    list.insert(at, entry);
    return at;
}

QStringList distinctSorted(const QStringList &entries)
{
    QStringList out;
    for (const QString &e : entries)
        if (!out.contains(e))
            out << e;
    sortAsList(out);
    return out;
}

} // namespace

void TwoLists::setLeft(const QStringList &entries)
{
    left_ = distinctSorted(entries);
    leftHighlight = -1;
}

void TwoLists::setRight(const QStringList &entries)
{
    right_ = distinctSorted(entries);
    rightHighlight = -1;
}

bool TwoLists::move(QStringList &from, QStringList &to, int index, int &fromHighlight, int &toHighlight)
{
    if (index < 0 || index >= from.size())
        return false;
    const QString entry = from.takeAt(index);
    toHighlight = insertSorted(to, entry);
    // The list it left keeps the highlight at the same place, or on its new last entry.
    fromHighlight = from.isEmpty() ? -1 : std::min(index, int(from.size()) - 1);
    return true;
}

void TwoLists::moveAll(QStringList &from, QStringList &to, int &fromHighlight, int &toHighlight)
{
    for (const QString &e : from)
        insertSorted(to, e);
    from.clear();
    fromHighlight = -1;
    // The receiving list's highlight goes to its first entry, or to -1 when both lists were empty.
    toHighlight = to.isEmpty() ? -1 : 0;
}

bool TwoLists::moveRight(int index)
{
    return move(left_, right_, index, leftHighlight, rightHighlight);
}

bool TwoLists::moveLeft(int index)
{
    return move(right_, left_, index, rightHighlight, leftHighlight);
}

void TwoLists::moveAllRight()
{
    moveAll(left_, right_, leftHighlight, rightHighlight);
}

void TwoLists::moveAllLeft()
{
    moveAll(right_, left_, rightHighlight, leftHighlight);
}

} // namespace tambril
