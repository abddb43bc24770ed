/*
 * Checks the backwater setup dialog against a small project database built by ModelFixture.
 * openBackwaterSetup fills a BackwaterSetupForm with labels, captions, elevation texts and a note
 * from the backwater table and the profile selection, and it loads the stored rows into the
 * profile state. acceptBackwaterSetup then either refuses the edited form, saves it, or removes
 * the backwater, with a single Warning message on refusal. OpenData checks the stored elevations
 * again when the model loads. The backwaterRows helper reads the table back as tab-separated lines
 * so each result can be compared with what was stored.
 */
#include "profile/backwater.h"
#include "profile/modelFixture.h"
#include "profile/profileModel.h"
#include "shell/profileCommands.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

using namespace tambril;
using tambril::test::ModelFixture;

namespace {

// Opens its own connection on every call, so it reads whatever acceptBackwaterSetup has written
// through the other connection.
QStringList backwaterRows(const ModelFixture &f)
{
    db::Database d = f.open();
    return test::dumpRows(d, QStringLiteral("SELECT [prof],[elev],[Text] FROM [backwater]"));
}

} // namespace

// Three profiles with rows stored for only two of them. The form lists every profile in label
// order, and a profile without a row gets an empty box.
TEST(BackwaterSetup, OpensWithARowPerProfileAndTheStoredValues)
{
    ModelFixture f(3);
    f.addBackwater(QStringLiteral("Profile 2"), 14.5, QStringLiteral("first"));
    f.addBackwater(QStringLiteral("Profile 1"), 13, QStringLiteral("LAKE NOTE"));
    db::Database d = f.open();
    const BackwaterSetupForm form = openBackwaterSetup(d, f.state.model, f.state.selection, f.state.profile);
    EXPECT_EQ(form.labels, (QStringList{"Profile 1", "Profile 2", "Profile 3"}));
    // Stored numbers come back as text with a leading space, and Profile 3 has no row, so its box
    // is empty.
    EXPECT_EQ(form.elevations, (QStringList{" 13", " 14.5", ""}));
    EXPECT_EQ(form.note, QStringLiteral("first")); // the last row in label order
    // Opening also fills the profile state with the two stored rows; the entry at index 1 is
    // Profile 1's.
    EXPECT_EQ(f.state.profile.backwaterRows.count(), 2);
    EXPECT_EQ(f.state.profile.backwaterRows[1].prof, QStringLiteral("Profile 1"));

    // With no model names for the profiles, each caption is just its label.
    EXPECT_EQ(form.captions, form.labels) << "the model's names are not known";

    // Selecting the columns Prof 1 and Prof 3 limits the form to the labels Profile 1 and Profile
    // 3.
    f.state.selection.selectedProfileCount = 2;
    f.state.selection.selectedProfileColumns = {QStringLiteral("Prof 1"), QStringLiteral("Prof 3")};
    EXPECT_EQ(openBackwaterSetup(d, f.state.model, f.state.selection, f.state.profile).labels, (QStringList{"Profile 1", "Profile 3"}));
    // The rows show the model's names of the profiles.
    f.state.model.profileNames = {"PF#1", "PF#2", "Big"};
    // Each caption adds the model's name of the profile at that position in parentheses; Profile 3
    // takes the third name, Big.
    EXPECT_EQ(openBackwaterSetup(d, f.state.model, f.state.selection, f.state.profile).captions, (QStringList{"Profile 1 (PF#1)", "Profile 3 (Big)"}));
}

// The dialog says what is wrong while it is open, and keeps the stored backwater: a box left
// empty while others hold elevations (it would be elevation 0), or an elevation not above its
// profile's lowest water surface (the downstream end: 11, 12 and 13 here).
TEST(BackwaterSetup, MissingOrTooLowElevationsAreRefusedInTheDialog)
{
    // An empty detail means the case does not check the message's detail text.
    struct Case {
        QStringList elevations;
        BackwaterAccept result;
        const char *text;
        const char *detail;
    };
    // A box holding "n/a" counts as empty, as the removal case further down shows, so the second
    // case has Profiles 1 and 3 empty and the message names Profile 1. In the third case, Profile
    // 2's 12 equals its downstream surface 12 (10 + 2 + 0), so it is not above it and is refused.
    const Case cases[] = {
        {{"13.5", " 15", ""}, BackwaterAccept::Refused, "Enter the backwater elevation of Profile 3 too, or clear every box.",
         "A backwater elevation is needed for every profile drawn; with every box empty the profiles have no backwater."},
        {{"", "15", "n/a"}, BackwaterAccept::Refused, "Enter the backwater elevation of Profile 1 too, or clear every box.", ""},
        {{"13.5", "12", "16"}, BackwaterAccept::Refused,
         "The backwater elevation must be higher then minimum Water surface elevation.",
         "Profile 2: 12 is not above 12, its water surface at the downstream end of the stream drawn."},
        {{"13.5", "15", "16"}, BackwaterAccept::Saved, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elevations.join(QLatin1Char('|')).toStdString());
        ModelFixture f(3);
        // risingStream(3, 3) gives the first row the surfaces 11, 12 and 13, which are the lowest
        // each profile reaches.
        f.addRows(test::risingStream(3, 3));
        // Rows marked "kept" show that a refusal leaves the stored backwater untouched.
        f.addBackwater(QStringLiteral("Profile 1"), 20, QStringLiteral("kept"));
        f.addBackwater(QStringLiteral("Profile 2"), 21, QStringLiteral("kept"));
        f.addBackwater(QStringLiteral("Profile 3"), 22, QStringLiteral("kept"));
        db::Database d = f.open();
        BackwaterSetupForm form = openBackwaterSetup(d, f.state.model, f.state.selection, f.state.profile);
        form.elevations = c.elevations;
        // The note is changed so that a save shows up in the Text of every row.
        form.note = QStringLiteral("LAKE");
        EXPECT_EQ(acceptBackwaterSetup(d, f.state.model, f.state.selection, f.state.profile, form, f.ui), c.result);
        if (c.result == BackwaterAccept::Refused) {
            ASSERT_EQ(f.ui.messages.size(), 1u);
            EXPECT_EQ(f.ui.messages[0].text, QString::fromUtf8(c.text));
            if (*c.detail) {
                EXPECT_EQ(f.ui.messages[0].detail, QString::fromUtf8(c.detail));
            }
            EXPECT_EQ(f.ui.messages[0].icon, Icon::Warning);
            EXPECT_EQ(backwaterRows(f), (QStringList{"Profile 1\t20\tkept", "Profile 2\t21\tkept", "Profile 3\t22\tkept"}));
        } else {
            EXPECT_TRUE(f.ui.messages.empty()) << f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(backwaterRows(f), (QStringList{"Profile 1\t13.5\tLAKE", "Profile 2\t15\tLAKE", "Profile 3\t16\tLAKE"}));
            // A saved backwater must also pass the check OpenData makes when the model loads.
            EXPECT_TRUE(OpenData(f.state, true, f.ui)) << f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
        }
    }
}

// A backwater table with an elevation of 0 (a database written elsewhere) is refused when the
// model loads, as before.
TEST(BackwaterSetup, TheLoadRefusesAStoredElevationBelowTheProfile)
{
    // Profile 3's stored 0 is below its downstream surface of 13, so the load fails with a single
    // message.
    ModelFixture f(3);
    f.addRows(test::risingStream(3, 3));
    f.addBackwater(QStringLiteral("Profile 1"), 13.5);
    f.addBackwater(QStringLiteral("Profile 2"), 15);
    f.addBackwater(QStringLiteral("Profile 3"), 0);
    EXPECT_FALSE(OpenData(f.state, true, f.ui));
    EXPECT_EQ(f.ui.messageTexts(),
              QStringList{QStringLiteral("The backwater elevation must be higher then minimum Water surface elevation.")});
}

// Every box is empty or "n/a", so acceptance removes all rows rather than refusing them.
TEST(BackwaterSetup, ClearingEveryBoxRemovesTheBackwater)
{
    ModelFixture f(2);
    f.addRows(test::risingStream(3, 2));
    f.addBackwater(QStringLiteral("Profile 1"), 13);
    f.addBackwater(QStringLiteral("Profile 2"), 14);
    db::Database d = f.open();
    BackwaterSetupForm form = openBackwaterSetup(d, f.state.model, f.state.selection, f.state.profile);
    form.elevations = {QString(), QStringLiteral("n/a")};
    EXPECT_EQ(acceptBackwaterSetup(d, f.state.model, f.state.selection, f.state.profile, form, f.ui), BackwaterAccept::Removed);
    EXPECT_TRUE(backwaterRows(f).isEmpty());
    EXPECT_EQ(f.state.profile.backwaterRows.count(), 0);
    // With no backwater, the load keeps the Working surfaces: profile 1 on the first row is still
    // 10 + 1 = 11.
    ASSERT_TRUE(OpenData(f.state, true, f.ui));
    EXPECT_EQ(f.state.profile.nPts, 3);
    EXPECT_FLOAT_EQ(f.state.profile.profileWs(1, 1), 11);
}

// No Working rows are added here, so the refusal comes from the sign of the value alone; the
// padded " -0.5 " is read as a number after trimming.
TEST(BackwaterSetup, ElevationOfZeroOrLessIsRefusedAndLosesNothing)
{
    for (const char *bad : {"0", "-4", " -0.5 "}) {
        SCOPED_TRACE(bad);
        ModelFixture f(2);
        f.addBackwater(QStringLiteral("Profile 1"), 13, QStringLiteral("kept"));
        f.addBackwater(QStringLiteral("Profile 2"), 14, QStringLiteral("kept"));
        db::Database d = f.open();
        BackwaterSetupForm form = openBackwaterSetup(d, f.state.model, f.state.selection, f.state.profile);
        form.elevations = {QStringLiteral("20"), QString::fromLatin1(bad)};
        EXPECT_EQ(acceptBackwaterSetup(d, f.state.model, f.state.selection, f.state.profile, form, f.ui), BackwaterAccept::Refused);
        EXPECT_EQ(backwaterRows(f), (QStringList{"Profile 1\t13\tkept", "Profile 2\t14\tkept"}));
        ASSERT_EQ(f.ui.messages.size(), 1u);
        EXPECT_EQ(f.ui.messages[0].text, QStringLiteral("The backwater elevation of Profile 2 must be greater than 0."));
        EXPECT_EQ(f.ui.messages[0].icon, Icon::Warning);
    }
}
