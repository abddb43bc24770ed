/*
 * Checks the Landmark table and its editing window against a ModelFixture database. addLandMarkTb
 * creates the table and updateLandMarkTb adds the adjusted and underline columns to an older
 * table. LandmarkWindow stores a clicked point as a row. applyLandmarkSaveDefaults fills empty
 * fields before a row-set update. landmarkChoices, landmarkStoredFor and landmarkChoiceFor map
 * between the grid's choice texts and the stored codes in both directions.
 */
#include "profile/landmarks.h"
#include "profile/modelFixture.h"
#include "profile/profileModel.h"
#include "shell/profileCommands.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

using namespace tambril;
using tambril::test::ModelFixture;

// Returns true only when it creates the table; a second call finds the table there and returns
// false.
TEST(LandmarkTable, CreatedOnceWithItsSixColumns)
{
    ModelFixture f(1);
    db::Database d = f.open();
    d.dropTable(QStringLiteral("Landmark"));
    ASSERT_TRUE(addLandMarkTb(d));
    EXPECT_EQ(d.fieldNames(QStringLiteral("landmark")).join(QLatin1Char(',')),
              QStringLiteral("Cumulative Distance,Elevation,Text,Orientation,adjusted,underline"));
    EXPECT_FALSE(addLandMarkTb(d));
}

// Column names are matched without regard to case, so ADJUSTED and Underline count as present.
// Columns already in the table are kept as they are, and only the missing ones are appended.
TEST(LandmarkTable, UpdateAddsOnlyTheMissingColumns)
{
    struct Case {
        const char *name;
        QString create;
        QString columns;
    };
    const Case cases[] = {
        {"both missing", QStringLiteral("CREATE TABLE landmark ([Cumulative Distance] SINGLE, Elevation SINGLE, Text TEXT, Orientation TEXT)"),
         QStringLiteral("Cumulative Distance,Elevation,Text,Orientation,adjusted,underline")},
        {"underline missing", QStringLiteral("CREATE TABLE landmark ([Cumulative Distance] SINGLE, ADJUSTED TEXT)"),
         QStringLiteral("Cumulative Distance,ADJUSTED,underline")},
        {"both there", QStringLiteral("CREATE TABLE landmark (Underline BIT, Adjusted TEXT)"),
         QStringLiteral("Underline,Adjusted")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelFixture f(1);
        db::Database d = f.open();
        d.dropTable(QStringLiteral("Landmark"));
        d.execute(c.create);
        EXPECT_TRUE(updateLandMarkTb(d));
        EXPECT_EQ(d.fieldNames(QStringLiteral("landmark")).join(QLatin1Char(',')), c.columns);
    }
}

// With no Landmark table at all, the update reports failure.
TEST(LandmarkTable, UpdateReportsAnEngineFailure)
{
    ModelFixture f(1);
    db::Database d = f.open();
    d.dropTable(QStringLiteral("Landmark"));
    EXPECT_FALSE(updateLandMarkTb(d));
}

// A point with elevation 0 adds nothing and open returns false. The point at 150, 12.5 is stored
// as a vertical landmark with text " " and no adjust or underline.
TEST(LandmarkWindow, InsertPointAddsAVerticalLandmarkThatLoads)
{
    ModelFixture f(1);
    f.addRows(test::risingStream(2, 1));
    LandmarkWindow w;
    {
        db::Database d = f.open();
        w.getData(0, 0);
        EXPECT_FALSE(w.open(d));
        w.getData(150, 0);
        EXPECT_FALSE(w.open(d));
        w.getData(150, 12.5f);
        EXPECT_TRUE(w.open(d));
        EXPECT_EQ(test::dumpRows(d, landmarkSource()), QStringList{QStringLiteral("150\t12.5\t \tV\tNULL\tNULL")});
    }
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    // The single landmark is read at index 1.
    ASSERT_EQ(f.state.profile.landmarks.count(), 1);
    EXPECT_EQ(f.state.profile.landmarks[1].text, QStringLiteral(" "));
    EXPECT_EQ(f.state.profile.landmarks[1].orientation, QStringLiteral("V"));
}

// An emptied Orientation becomes H while the stored C and 1 stay. A new row with only Text gets H,
// L and 0.
TEST(LandmarkWindow, SavedRowsGetOrientationAdjustAndUnderline)
{
    ModelFixture f(1);
    db::Database d = f.open();
    d.execute(QStringLiteral("INSERT INTO [Landmark] ([Cumulative Distance],[Elevation],[Text],[Orientation],[adjusted],"
                             "[underline]) VALUES (1, 2, 'Road', 'V', 'C', 1)"));
    db::RowSet rs = d.openRowSet(landmarkSource());
    rs.edit();
    rs.set(QStringLiteral("Orientation"), QStringLiteral(""));
    applyLandmarkSaveDefaults(rs);
    rs.update();
    rs.addNew();
    rs.set(QStringLiteral("Text"), QStringLiteral("New"));
    applyLandmarkSaveDefaults(rs);
    rs.update();
    EXPECT_EQ(test::dumpRows(d, QStringLiteral("SELECT [Text],[Orientation],[adjusted],[underline] FROM [Landmark]")),
              (QStringList{"Road\tH\tC\t1", "New\tH\tL\t0"}));
}

TEST(LandmarkWindow, GridChoicesStandForTheStoredValues)
{
    // Only columns with fixed choices have a list; free-text columns such as Text give an empty
    // one.
    EXPECT_EQ(landmarkChoices(QStringLiteral("Adjusted")), (QStringList{"L/B", "Center", "R/T"}));
    EXPECT_TRUE(landmarkChoices(QStringLiteral("Text")).isEmpty());
    struct Case {
        const char *column, *choice;
        db::Value stored;
    };
    // Each pair is checked both ways. Column names ignore case ("adjusted"), and Underline is
    // stored as 0 or 1.
    const Case cases[] = {{"Orientation", "Horizontal", QStringLiteral("H")}, {"Orientation", "Vertical", QStringLiteral("V")},
                          {"Adjusted", "L/B", QStringLiteral("L")},        {"Adjusted", "Center", QStringLiteral("C")},
                          {"adjusted", "R/T", QStringLiteral("R")},        {"Underline", "No", qlonglong(0)},
                          {"Underline", "Yes", qlonglong(1)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        EXPECT_EQ(landmarkStoredFor(QString::fromLatin1(c.column), QString::fromLatin1(c.choice)), c.stored);
        EXPECT_EQ(landmarkChoiceFor(QString::fromLatin1(c.column), c.stored), QString::fromLatin1(c.choice));
    }
    // A stored lower-case "v" still maps to Vertical.
    EXPECT_EQ(landmarkChoiceFor(QStringLiteral("Orientation"), QStringLiteral("v")), QStringLiteral("Vertical"));
}
