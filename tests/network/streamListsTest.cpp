/*
 * Tests StreamLists, the model of the two-list dialog. The left list, all(), stays sorted, while
 * the right list, selected(), keeps the order of choice. Each side has a current index that the
 * move and return actions read and then reset. An action does nothing when its source side has no
 * current entry or is empty, and canAccept holds only while something is selected.
 */
#include "network/streamLists.h"

#include "support/testSupport.h"

using namespace tambril;

namespace {

// Unsorted on purpose, so that the sort done on construction shows.
const QStringList kNames = {"Mill/Upper", "Bear/1", "Mill/Lower", "Cedar/2"};

} // namespace

TEST(StreamLists, LeftListIsSortedAndNothingActsWithoutACurrentEntry)
{
    StreamLists l(kNames);
    EXPECT_EQ(l.all(), QStringList({"Bear/1", "Cedar/2", "Mill/Lower", "Mill/Upper"}));
    // No current entry has been set yet, so the two moves below do nothing.
    EXPECT_FALSE(l.canAccept());
    l.moveOne();
    l.moveAll();
    EXPECT_TRUE(l.selected().isEmpty());
}

TEST(StreamLists, MovingOneAtATimeKeepsTheOrderOfChoice)
{
    StreamLists l(kNames);
    // In the sorted list, index 3 is Mill/Upper.
    l.setAllCurrent(3); // Mill/Upper
    l.moveOne();
    EXPECT_EQ(l.selected(), QStringList{"Mill/Upper"});
    EXPECT_EQ(l.selectedCurrent(), 0);
    EXPECT_EQ(l.allCurrent(), 2) << "the removed entry was last: the new last is current";
    // Current is now 2, which is Mill/Lower.
    l.moveOne(); // Mill/Lower
    l.setAllCurrent(0);
    l.moveOne(); // Bear/1
    EXPECT_EQ(l.selected(), QStringList({"Mill/Upper", "Mill/Lower", "Bear/1"}));
    EXPECT_EQ(l.all(), QStringList{"Cedar/2"});
    EXPECT_EQ(l.allCurrent(), 0) << "the entry now at the same position";
    EXPECT_TRUE(l.canAccept());

    // "<" puts the chosen entry back in its sorted place and makes it current there.
    l.setSelectedCurrent(1);
    // Mill/Lower, at index 1 of the right list, goes back between Cedar/2 and nothing at index 1
    // of the left list. The right list's current stays at 1, now Bear/1.
    l.returnOne();
    EXPECT_EQ(l.selected(), QStringList({"Mill/Upper", "Bear/1"}));
    EXPECT_EQ(l.all(), QStringList({"Cedar/2", "Mill/Lower"}));
    EXPECT_EQ(l.allCurrent(), 1);
    EXPECT_EQ(l.selectedCurrent(), 1);
    l.setSelectedCurrent(1);
    // Returning Bear/1 leaves one entry, so the current index is clamped to 0.
    l.returnOne();
    EXPECT_EQ(l.selectedCurrent(), 0) << "past the end: the last entry";
}

TEST(StreamLists, AllAtOnceAndBack)
{
    StreamLists l(kNames);
    l.setAllCurrent(1);
    l.moveAll();
    EXPECT_EQ(l.selected(), QStringList({"Bear/1", "Cedar/2", "Mill/Lower", "Mill/Upper"}));
    EXPECT_TRUE(l.all().isEmpty());
    EXPECT_EQ(l.selectedCurrent(), 0);
    // The left list is empty: none of the four buttons acts until the dialog opens again.
    l.setSelectedCurrent(2);
    l.returnOne();
    l.returnAll();
    EXPECT_EQ(l.selected().size(), 4);

    StreamLists m(kNames);
    m.setAllCurrent(2);
    m.moveOne(); // Mill/Lower
    m.moveOne(); // Mill/Upper
    // Both entries go back into their sorted places, and the left current points at index 3.
    m.returnAll();
    EXPECT_TRUE(m.selected().isEmpty());
    EXPECT_EQ(m.all(), QStringList({"Bear/1", "Cedar/2", "Mill/Lower", "Mill/Upper"}));
    EXPECT_EQ(m.allCurrent(), 3) << "the entry added last";
    EXPECT_FALSE(m.canAccept());
}

TEST(StreamLists, ListSelectionText)
{
    // Entries are joined with CRLF, with none after the last.
    EXPECT_EQ(selectedStreamsText({"A/1", "B/2"}), "A/1\r\nB/2");
}
