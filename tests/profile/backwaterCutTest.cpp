// The backwater cut-off of the profile model and the backwater line it writes.
#include "profile/modelFixture.h"
#include "profile/profileModel.h"
#include "shell/profileCommands.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

using namespace tambril;
using tambril::test::ModelFixture;

namespace {

// Compared verbatim with the message OpenData shows, so its wording must match character for
// character.
const QString refused = QStringLiteral("The backwater elevation must be higher then minimum Water surface elevation.");

// Opens its own connection to the fixture's database and returns each backwaterline row as its
// cells joined by tabs, as in "0\t125\tBACKWATER FROM LAKE".
QStringList backwaterLine(const ModelFixture &f)
{
    db::Database d = f.open();
    return test::dumpRows(d, QStringLiteral("SELECT [x1],[x2],[text] FROM [backwaterline]"));
}

} // namespace

// Stream of 4 rows at x 0, 100, 200, 300; profile k runs 10 + k, 12 + k, 14 + k, 16 + k.
TEST(BackwaterCut, FlattensBelowTheElevationAndInsertsTheCrossing)
{
    // Profile 1 runs 11, 13, 15, 17. Cutting at 13.5 crosses between x 100 (13) and x 200 (15) at
    // 100 + 0.5 / 2 × 100 = 125. That crossing is inserted as a fifth point, and the points before
    // it are raised to 13.5.
    ModelFixture f(1);
    f.addRows(test::risingStream(4, 1));
    f.addBackwater(QStringLiteral("Profile 1"), 13.5);
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    const ProfileModel &m = f.state.profile;
    ASSERT_EQ(m.nPts, 5);
    EXPECT_EQ(m.profilePointCount[1], 5);
    const float expectX[] = {0, 100, 125, 200, 300};
    const float expectWs[] = {13.5f, 13.5f, 13.5f, 15, 17};
    for (int p = 1; p <= 5; ++p) {
        EXPECT_FLOAT_EQ(m.profileX(p, 1), expectX[p - 1]) << "point " << p;
        EXPECT_FLOAT_EQ(m.profileWs(p, 1), expectWs[p - 1]) << "point " << p;
    }
    // Sections and channel are not cut.
    EXPECT_EQ(m.nRows, 4);
    EXPECT_FLOAT_EQ(m.sections[3].x, 200);
    EXPECT_EQ(backwaterLine(f), QStringList{QStringLiteral("0\t125\tBACKWATER FROM LAKE")});
}

TEST(BackwaterCut, RefusesAnElevationAtOrBelowTheLowestPoint)
{
    // Profile 1's lowest point is 11, so an elevation equal to it is refused as well as those
    // below.
    for (double elev : {11.0, 10.0, 0.0}) {
        SCOPED_TRACE(elev);
        ModelFixture f(1);
        f.addRows(test::risingStream(3, 1));
        f.addBackwater(QStringLiteral("Profile 1"), elev);
        EXPECT_FALSE(OpenData(f.state, false, f.ui));
        EXPECT_EQ(f.ui.messageTexts(), QStringList{refused});
        EXPECT_EQ(f.state.profile.backwaterRows.count(), 0);
        EXPECT_TRUE(backwaterLine(f).isEmpty());
    }
}

TEST(BackwaterCut, ElevationAboveTheWholeProfileFlattensItWithoutACrossing)
{
    ModelFixture f(1);
    // At 20 the cut is above 11, 13 and 15, so every point becomes 20 and no crossing is added.
    // nPts still grows to 4, leaving profile 1's fourth slot at zero.
    f.addRows(test::risingStream(3, 1));
    f.addBackwater(QStringLiteral("Profile 1"), 20);
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    const ProfileModel &m = f.state.profile;
    ASSERT_EQ(m.nPts, 4);
    EXPECT_EQ(m.profilePointCount[1], 3);
    for (int p = 1; p <= 3; ++p)
        EXPECT_FLOAT_EQ(m.profileWs(p, 1), 20);
    EXPECT_FLOAT_EQ(m.profileX(4, 1), 0);
    EXPECT_FLOAT_EQ(m.profileWs(4, 1), 0);
    EXPECT_TRUE(backwaterLine(f).isEmpty());
    // The unfilled last point does not pull the extents down to 0.
    EXPECT_FLOAT_EQ(m.extents.viewMaxElev, 20);
    EXPECT_FLOAT_EQ(m.extents.viewMinElev, 6);
}

TEST(BackwaterCut, LabelledProfileIsTheHundredYearFloodElseByRowCount)
{
    // Profile k is cut at 12 + 1.2 k, which crosses at x = 100 + 10 k.
    struct Case {
        int rows;
        QStringList names;
        QString line;
    };
    // Profile k at x 100 and 200 is 12 + k and 14 + k, so a cut at 12 + 1.2k crosses at 100 + 0.2k
    // / 2 × 100 = 100 + 10k. Without names the labelled row follows the row count, at most profile
    // 3. With "100 Year Flood" second among the names profile 2 is labelled and its note is
    // written in capitals.
    const Case cases[] = {
        {1, {}, QStringLiteral("0\t110\tnote 1")},
        {2, {}, QStringLiteral("0\t120\tnote 2")},
        {3, {}, QStringLiteral("0\t130\tnote 3")},
        {4, {}, QStringLiteral("0\t130\tnote 3")},
        {4, {"WS10", "100 Year Flood", "x", "y"}, QStringLiteral("0\t120\tNOTE 2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        ModelFixture f(4);
        f.addRows(test::risingStream(4, 4));
        for (int k = 1; k <= c.rows; ++k)
            f.addBackwater(QStringLiteral("Profile %1").arg(k), 12 + 1.2 * k, QStringLiteral("note %1").arg(k));
        f.state.selection.profileNames = c.names;
        ASSERT_TRUE(OpenData(f.state, false, f.ui));
        const QStringList line = backwaterLine(f);
        ASSERT_EQ(line.size(), 1);
        const QStringList cells = line[0].split(QLatin1Char('\t'));
        EXPECT_EQ(cells[0], QStringLiteral("0"));
        // The crossing is computed in floats, so x is compared within 0.01 rather than as exact
        // text.
        EXPECT_NEAR(cells[1].toDouble(), c.line.split(QLatin1Char('\t'))[1].toDouble(), 0.01);
        EXPECT_EQ(cells[2], c.line.split(QLatin1Char('\t'))[2]);
    }
}

TEST(BackwaterCut, RowsAreMatchedToProfilesByLabel)
{
    // With ten profiles "Profile 10" sorts before "Profile 2"; each still applies to its own profile.
    ModelFixture f(10);
    f.addRows(test::risingStream(4, 10));
    // Labels "Profile 1" to "Profile 10" are matched by name, so profile k's third point must be
    // its own crossing at 100 + 10k.
    for (int k = 1; k <= 10; ++k)
        f.addBackwater(QStringLiteral("Profile %1").arg(k), 12 + 1.2 * k);
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    const ProfileModel &m = f.state.profile;
    for (int k = 1; k <= 10; ++k) {
        EXPECT_NEAR(m.profileX(3, k), 100 + 10 * k, 0.01) << "profile " << k;
        EXPECT_NEAR(m.profileWs(3, k), 12 + 1.2 * k, 0.001) << "profile " << k;
    }
}

TEST(BackwaterCut, ProfileWithoutABackwaterRowKeepsItsPoints)
{
    ModelFixture f(2);
    f.addRows(test::risingStream(3, 2));
    f.addBackwater(QStringLiteral("Profile 1"), 13);
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    const ProfileModel &m = f.state.profile;
    EXPECT_EQ(m.profilePointCount[2], 3);
    for (int p = 1; p <= 3; ++p) {
        // Profile 2 has no backwater row, so its points stay at x 0, 100, 200 with water surface
        // 12, 14, 16.
        EXPECT_FLOAT_EQ(m.profileX(p, 2), float(100 * (p - 1)));
        EXPECT_FLOAT_EQ(m.profileWs(p, 2), float(12 + 2 * (p - 1)));
    }
}

TEST(BackwaterCut, SelectedProfilesUseTheirColumnNumbersAsLabels)
{
    ModelFixture f(3);
    f.addRows(test::risingStream(4, 3));
    // With one selected column "Prof 3", the model's profile 1 takes the label "Profile 3". Its
    // row's cut 15.6 then crosses at 130, where profile 3's 15 and 17 span x 100 to 200.
    f.state.selection.selectedProfileCount = 1;
    f.state.selection.selectedProfileColumns = {QStringLiteral("Prof 3")};
    f.state.selection.profileNames = {QStringLiteral("100 Year Flood")};
    f.addBackwater(QStringLiteral("Profile 3"), 12 + 1.2 * 3);
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    EXPECT_NEAR(f.state.profile.profileX(3, 1), 130, 0.01);
    EXPECT_EQ(backwaterLine(f).size(), 1);
    EXPECT_EQ(backwaterProfileLabel(f.state.selection, 1), QStringLiteral("Profile 3"));
}
