/*
 * Checks the profile selection dialog, whose `lists` pair holds the profile columns on the left
 * and the chosen ones on the right, with `names` tracking the right-hand list. `moveRight` takes a
 * left-hand index. `accept` writes the choice into the shared selection and, as the backwater test
 * shows, empties the profile's backwater rows. Later, `OpenData` reads that selection when it
 * builds the backwater line.
 */
#include "profile/modelFixture.h"
#include "profile/profileSelection.h"
#include "shell/appState.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

using namespace tambril;

TEST(ProfileSelection, ListsAreInTextOrder)
{
    AppState s;
    s.model.profileCount = 12;
    ProfileSelectionDialog dlg(s.model, s.selection);
    // The names are sorted as text, so "Prof 10" through "Prof 12" come before "Prof 2".
    EXPECT_EQ(dlg.lists.left().mid(0, 6), (QStringList{"Prof 1", "Prof 10", "Prof 11", "Prof 12", "Prof 2", "Prof 3"}));
    // In that order, index 4 is "Prof 2". Once it is moved, "Prof 10" is still at index 1 for the
    // next call.
    ASSERT_TRUE(dlg.moveRight(4)); // Prof 2
    ASSERT_TRUE(dlg.moveRight(1)); // Prof 10
    // The right-hand list is in text order as well, not in the order the entries were moved.
    EXPECT_EQ(dlg.lists.right(), (QStringList{"Prof 10", "Prof 2"}));
    // The moved entry is highlighted; the list it left keeps the place.
    EXPECT_EQ(dlg.lists.rightHighlight, 0);
    // Index 1, where "Prof 10" stood, now holds "Prof 11".
    EXPECT_EQ(dlg.lists.leftHighlight, 1);
    EXPECT_EQ(dlg.lists.left()[1], QStringLiteral("Prof 11"));
    dlg.accept(s.selection, s.profile);
    EXPECT_EQ(s.selection.selectedProfileColumns, (QStringList{"Prof 10", "Prof 2"}));
}

TEST(ProfileSelection, NamesAreSuggestedByTheNumberChosen)
{
    AppState s;
    s.model.profileCount = 6;
    ProfileSelectionDialog dlg(s.model, s.selection);
    // These are the suggestions after one to six profiles are chosen. From five upward none are
    // suggested. The comparison is exact, so the trailing space in the two-profile list counts.
    const QList<QStringList> expected = {
        {"100 Year Flood"},
        {"10 Year Flood ", "100 Year Flood"},
        {"10 Year Flood", "100 Year Flood", "500 Year Flood"},
        {"10 Year Flood", "50 Year Flood", "100 Year Flood", "500 Year Flood"},
        {},
        {},
    };
    for (qsizetype n = 0; n < expected.size(); ++n) {
        // Index 0 is whatever is now first on the left, so pass n leaves n profiles chosen.
        ASSERT_TRUE(dlg.moveRight(0));
        EXPECT_EQ(dlg.names, expected[n]) << n + 1 << " chosen";
    }
    dlg.accept(s.selection, s.profile);
    EXPECT_EQ(s.selection.selectedProfileCount, 6);
    // With six chosen and no suggestion, each profile gets an empty name.
    EXPECT_EQ(s.selection.profileNames, QStringList(6, QString()));
    // Moving everything back also empties the names.
    dlg.moveAllLeft();
    EXPECT_TRUE(dlg.lists.right().isEmpty());
    EXPECT_TRUE(dlg.names.isEmpty());
    dlg.moveAllRight();
    EXPECT_EQ(dlg.lists.right().size(), 6);
}

TEST(ProfileSelection, ChosenNameReplacesTheHighlightedOne)
{
    AppState s;
    s.model.profileCount = 3;
    ProfileSelectionDialog dlg(s.model, s.selection);
    dlg.moveRight(0);
    dlg.moveRight(0);
    dlg.chooseName(QStringLiteral("2 Year Flood")); // nothing highlighted
    EXPECT_EQ(dlg.names, (QStringList{"10 Year Flood ", "100 Year Flood"}));
    dlg.nameHighlight = 0;
    // After the empty name and the listed choice, only entry 0 ends up replaced.
    dlg.chooseName(QString());
    dlg.chooseName(profileNameChoices()[0]);
    EXPECT_EQ(dlg.names, (QStringList{"2 Year Flood", "100 Year Flood"}));
    s.profile.backwaterRows.append({QStringLiteral("Profile 1"), 101, QString()});
    s.profile.backwaterRows.append({QStringLiteral("Profile 2"), 102, QString()});
    dlg.accept(s.selection, s.profile);
    EXPECT_EQ(s.selection.profileNames, (QStringList{"2 Year Flood", "100 Year Flood"}));
    // Accepting drops the backwater rows entered earlier.
    EXPECT_EQ(s.profile.backwaterRows.count(), 0);
}

TEST(ProfileSelection, ReopensWithTheChoiceAndNeverHoldsAProfileTwice)
{
    AppState s;
    s.model.profileCount = 3;
    s.selection.selectedProfileCount = 1;
    s.selection.selectedProfileColumns = {QStringLiteral("Prof 2")};
    s.selection.profileNames = {QStringLiteral("100 Year Flood")};
    ProfileSelectionDialog dlg(s.model, s.selection);
    EXPECT_EQ(dlg.lists.left(), (QStringList{"Prof 1", "Prof 2", "Prof 3"}));
    EXPECT_EQ(dlg.lists.right(), QStringList{QStringLiteral("Prof 2")});
    EXPECT_EQ(dlg.names, QStringList{QStringLiteral("100 Year Flood")});
    // Reopening shows every profile on the left even though "Prof 2" is already on the right.
    // Moving all across still leaves it only once.
    dlg.moveAllRight();
    EXPECT_EQ(dlg.lists.right(), (QStringList{"Prof 1", "Prof 2", "Prof 3"}));
    // With nothing chosen every profile is drawn again.
    dlg.moveAllLeft();
    dlg.accept(s.selection, s.profile);
    EXPECT_EQ(s.selection.selectedProfileCount, 0);
}

TEST(ProfileSelection, HundredYearFloodCarriesTheBackwaterNote)
{
    test::ModelFixture f(3);
    f.addRows(test::risingStream(4, 3));
    ProfileSelectionDialog dlg(f.state.model, f.state.selection);
    dlg.moveRight(0);
    dlg.moveRight(0); // Prof 1 and Prof 2 get "10 Year Flood ", "100 Year Flood"
    dlg.accept(f.state.selection, f.state.profile);
    f.addBackwater(QStringLiteral("Profile 1"), 13.2, QStringLiteral("lake"));
    f.addBackwater(QStringLiteral("Profile 2"), 14.4, QStringLiteral("lake"));
    // `OpenData` fails when a backwater is given for a profile that has no name (see the empty
    // names above). With both profiles named here, it succeeds.
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    db::Database d = f.open();
    // Both profiles have a backwater, yet only one line row appears. Its text is stored
    // upper-cased.
    const QStringList line = test::dumpRows(d, QStringLiteral("SELECT [x2],[text] FROM [backwaterline]"));
    ASSERT_EQ(line.size(), 1);
    EXPECT_NEAR(line[0].section(QLatin1Char('\t'), 0, 0).toDouble(), 120, 0.01);
    EXPECT_EQ(line[0].section(QLatin1Char('\t'), 1), QStringLiteral("LAKE"));
}
