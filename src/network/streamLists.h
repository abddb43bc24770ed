// The river/reach selection list: every reach on the left (sorted), the chain being chosen on the
// right (in the order moved), and the moves of its four buttons. The dialog only shows this.
#pragma once

#include <QStringList>

namespace tambril {

class StreamLists {
public:
    // Every reach on the left, nothing chosen, no current entry on either side.
    explicit StreamLists(const QStringList &streamNames);

    const QStringList &all() const { return all_; }
    const QStringList &selected() const { return selected_; }
    int allCurrent() const { return allCurrent_; }           // -1: none
    int selectedCurrent() const { return selectedCurrent_; } // -1: none

    // A click on an entry of either list.
    void setAllCurrent(int index);
    void setSelectedCurrent(int index);

    // The four buttons act only while the left list has a current entry.
    void moveOne();   // ">"
    void moveAll();   // ">>"
    void returnAll(); // "<<"
    void returnOne(); // "<"

    // OK may build only when the right list has a current entry.
    bool canAccept() const { return selectedCurrent_ >= 0 && selectedCurrent_ < selected_.size(); }

private:
    int insertSorted(const QString &name); // position in the left list
    QStringList all_;
    QStringList selected_;
    int allCurrent_ = -1;
    int selectedCurrent_ = -1;
};

// The text of "List Selection" in the graph window: one chosen reach a line.
QString selectedStreamsText(const QStringList &labels);

} // namespace tambril
