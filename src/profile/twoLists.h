// Two sorted lists with the buttons ">", ">>", "<<" and "<" between them, as the profile
// selection and the panel print chooser show them. Entries are texts in text order
// ("Prof 1", "Prof 10", "Prof 2"); an entry is never held twice in one list.
#pragma once

#include <QString>
#include <QStringList>

namespace tambril {

class TwoLists {
public:
    const QStringList &left() const { return left_; }
    const QStringList &right() const { return right_; }
    // The highlighted entry of each list; -1 when none.
    int leftHighlight = -1;
    int rightHighlight = -1;

    void setLeft(const QStringList &entries);
    void setRight(const QStringList &entries);

    // ">": the left entry at index moves right; false when there is no such entry.
    bool moveRight(int index);
    // "<": the right entry at index moves back.
    bool moveLeft(int index);
    // ">>" and "<<".
    void moveAllRight();
    void moveAllLeft();

private:
    static bool move(QStringList &from, QStringList &to, int index, int &fromHighlight, int &toHighlight);
    static void moveAll(QStringList &from, QStringList &to, int &fromHighlight, int &toHighlight);
    QStringList left_, right_;
};

// Text order without regard to case, as a sorted list box keeps it.
void sortAsList(QStringList &entries);

} // namespace tambril
