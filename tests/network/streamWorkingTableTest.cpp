/*
 * Tests makeStreamWorkingTb. It fills Working with the Water Elevation rows of the picked
 * "river/reach" names (spaces around the slash are allowed), reach by reach in the order of choice
 * and by ascending station within a reach. Cum Dist is accumulated from Length Chnl across the
 * whole chain, and a work header row is written. The other arguments used here are the profile
 * count (2, matching Prof 1 and Prof 2), lateral structures, junction lengths, and a flag that
 * applies node names and empties Panel. A missing first reach is an error that leaves Working
 * recreated empty, while a later missing reach is skipped.
 */
#include "network/streamWorkingTable.h"

#include "profile/extractedTables.h"
#include "support/testSupport.h"

using namespace tambril;
using tambril::test::ExtractedTables;

namespace {

// Two reaches of river R: "Up" (stations 30, 40, 50) above "Down" (stations 5, 10, 20).
void addTwoReaches(ExtractedTables &t)
{
    // Length Chnl is each section's distance to the next section down, and 0 for a reach's lowest
    // section. Prof 2 is Prof 1 plus 1, so interpolated rows show in both. Cum Dist 555 is
    // replaced in Working.
    const struct {
        const char *reach;
        float station, length, p1;
    } rows[] = {{"Up", 50, 10, 9}, {"Up", 40, 10, 8}, {"Up", 30, 0, 7}, {"Down", 20, 10, 6}, {"Down", 10, 5, 5}, {"Down", 5, 0, 4}};
    for (const auto &r : rows)
        t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", r.reach}, {"River Station", r.station}, {"Structure", " "},
                                  {"Length Chnl", r.length}, {"Cum Dist", 555}, {"Prof 1", r.p1}, {"Prof 2", r.p1 + 1}, {"SEQ", 1}});
}

QString columns()
{
    return "SELECT [REACH],[River Station],[Length Chnl],[Cum Dist],[Label Letter],[Label Text],[Prof 1],[Prof 2] FROM [Working]";
}

} // namespace

TEST(MakeStreamWorkingTb, ChainKeepsTheOrderOfChoiceAndRunsTheDistanceOn)
{
    ExtractedTables t(2);
    addTwoReaches(t);
    t.add("Panel", {{"Panel", 1}});
    RecordingUi ui;
    // Upstream first: each reach ascending, the distance running on from the first reach.
    ASSERT_TRUE(makeStreamWorkingTb(t.db, {"R/Up", "R / Down"}, 2, {}, {}, false, ui));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(t.rows(columns()), QStringList({"Up\t30\t0\t0\tNULL\tNULL\t7\t8", "Up\t40\t10\t10\tNULL\tNULL\t8\t9",
                                              "Up\t50\t10\t20\tNULL\tNULL\t9\t10", "Down\t5\t0\t20\tNULL\tNULL\t4\t5",
                                              "Down\t10\t5\t25\tNULL\tNULL\t5\t6", "Down\t20\t10\t35\tNULL\tNULL\t6\t7"}));
    // Starting is the first row's station (30) and Ending the last row's (20).
    EXPECT_EQ(t.rows("SELECT [Starting],[Ending],[Unit],[Horizontal Scale],[Vertical Scale] FROM [work header]"),
              QStringList{"30\t20\t1 inch = Feet\t500\t5"});
    // With the flag false, Panel keeps its row.
    EXPECT_EQ(t.value("SELECT count(*) FROM Panel").toInt(), 1) << "the graph path keeps the old panels";
}

TEST(MakeStreamWorkingTb, MissingReaches)
{
    ExtractedTables t(2);
    addTwoReaches(t);
    RecordingUi ui;
    // The first picked reach is missing: false, one error naming it, and Working is empty.
    EXPECT_FALSE(makeStreamWorkingTb(t.db, {"R/Middle", "R/Up"}, 2, {}, {}, false, ui));
    EXPECT_EQ(ui.messageTexts(), QStringList{"The tributary of ([River]='R' AND [Reach]='Middle') is missing from report file."});
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_EQ(t.value("SELECT count(*) FROM Working").toInt(), 0) << "recreated empty";

    RecordingUi quiet;
    // The missing reach comes after Down, so only Down's three rows are written.
    ASSERT_TRUE(makeStreamWorkingTb(t.db, {"R/Down", "R/Middle"}, 2, {}, {}, false, quiet));
    EXPECT_TRUE(quiet.messages.empty()) << "a later missing reach is dropped without a word";
    EXPECT_EQ(t.value("SELECT count(*) FROM Working").toInt(), 3);
}

TEST(MakeStreamWorkingTb, LateralStructuresStandAtTheirStations)
{
    ExtractedTables t(2);
    addTwoReaches(t);
    // The structure at 35 is halfway between 30 and 40. It gets Length 5, Cum 5 and Prof 1 of 7.5,
    // between 7 and 8. The one at 30 is given its own row copying section 30's values.
    const std::vector<LateralStructure> lateral = {
        {"Lat. Weir", "R", "Up", 28, ""},        // below the reach's first section: none
        {"Lat. RC", "R", "Up", 30, ""},          // at a section: where it is
        {"Lat Struct", "R", "Up", 35, "Mill LS"}, // between 30 and 40, named by its node
        {"Lat Struct", "R", "Down", 25, ""},     // above the reach: none
    };
    RecordingUi ui;
    ASSERT_TRUE(makeStreamWorkingTb(t.db, {"R/Up", "R/Down"}, 2, lateral, {}, false, ui));
    EXPECT_EQ(t.rows(columns()),
              QStringList({"Up\t30\t0\t0\tNULL\tNULL\t7\t8", "Up\t30\t0\t0\tNULL\tLat. RC\t7\t8",
                           "Up\t35\t5\t5\tNULL\tMill LS\t7.5\t8.5", "Up\t40\t10\t10\tNULL\tNULL\t8\t9",
                           "Up\t50\t10\t20\tNULL\tNULL\t9\t10", "Down\t5\t0\t20\tNULL\tNULL\t4\t5",
                           "Down\t10\t5\t25\tNULL\tNULL\t5\t6", "Down\t20\t10\t35\tNULL\tNULL\t6\t7"}));
    // Structure holds the kind of each placed structure, while Label Text holds the node name or,
    // when that is empty, the kind.
    EXPECT_EQ(t.rows("SELECT [Structure] FROM [Working] WHERE [Label Text] IS NOT NULL"),
              QStringList({"Lat. RC", "Lat Struct"}));
}

// Across a junction the first section of the reach above stands its own reach length above the
// last section of the reach below; where the model gives it none, the junction's length is taken
// and the person told.
TEST(MakeStreamWorkingTb, AcrossAJunction)
{
    const struct {
        const char *what;
        float ownLength; // of Up 30, the first section above the junction
        double junctionLength;
        const char *up30;
        QStringList said;
    } cases[] = {
        {"the section's own length", 12, 15, "12\t27", {}},
        {"none: the junction's", 0, 15, "15\t30",
         {"River R, reach Up, station 30 has no reach length down to river R, reach Down, station 20: the length across "
          "junction J1, 15 ft, is taken."}},
        {"neither: none", 0, 0, "0\t15", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ExtractedTables t(2);
        addTwoReaches(t);
        // Sets the own reach length of Up 30, the section just above the junction.
        t.db.execute("UPDATE [Water Elevation] SET [Length Chnl]=? WHERE [Reach]='Up' AND [River Station]=30", {c.ownLength});
        const std::vector<JunctionLength> junctions = {{"J1", "R", "Up", "R", "Down", c.junctionLength},
                                                       {"J2", "R", "Up", "R", "Other", 99}};
        RecordingUi ui;
        // Down is drawn first with Cum 0, 5 and 15. Up 30 then gets 15+12=27 from its own length,
        // 15+15=30 from J1, or 15+0 when neither is set. J2 joins a reach that is not picked, so
        // its 99 is never used.
        ASSERT_TRUE(makeStreamWorkingTb(t.db, {"R/Down", "R/Up"}, 2, {}, junctions, false, ui));
        EXPECT_EQ(ui.messageTexts(), c.said);
        EXPECT_EQ(t.rows("SELECT [Length Chnl],[Cum Dist] FROM [Working] WHERE [Reach]='Up' AND [River Station]=30"),
                  QStringList{c.up30});
        EXPECT_EQ(t.rows("SELECT [Cum Dist] FROM [Working] WHERE [Reach]='Down'"), QStringList({"0", "5", "15"}));
    }
}

TEST(MakeStreamWorkingTb, NodeNamesAndPanelsOnlyFromTheList)
{
    ExtractedTables t(2);
    addTwoReaches(t);
    // The single-letter node name C at Up 40 ends in Label Letter, and "Mill St" at Down 10 ends
    // in Label Text.
    t.add("master", {{"river", "R"}, {"reach", "Up"}, {"River station", 40}, {"structure", " "}, {"profno", 1}, {"NodeName", "C"}});
    t.add("master", {{"river", "R"}, {"reach", "Down"}, {"River station", 10}, {"structure", " "}, {"profno", 1}, {"NodeName", "Mill St"}});
    t.add("Panel", {{"Panel", 1}});
    RecordingUi ui;
    // The flag is true, so node names are applied and Panel is emptied.
    ASSERT_TRUE(makeStreamWorkingTb(t.db, {"R/Down", "R/Up"}, 2, {}, {}, true, ui));
    EXPECT_EQ(t.rows("SELECT [River Station],[Label Letter],[Label Text] FROM Working WHERE [Label Letter] IS NOT NULL OR [Label Text] IS NOT NULL"),
              QStringList({"10\tNULL\tMill St", "40\tC\tNULL"}));
    EXPECT_EQ(t.value("SELECT count(*) FROM Panel").toInt(), 0);
}

TEST(MakeStreamWorkingTb, NegativeLengthsWarnOnce)
{
    ExtractedTables t(2);
    // Station 10 has Length -1 and stations 20 and 30 have -10.
    for (float station : {10.0f, 20.0f, 30.0f})
        t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", station}, {"Structure", " "},
                                  {"Length Chnl", station == 10 ? -1 : -10}, {"SEQ", 1}});
    RecordingUi ui;
    ASSERT_TRUE(makeStreamWorkingTb(t.db, {"R/1"}, 2, {}, {}, false, ui));
    EXPECT_EQ(ui.messageTexts(), QStringList{"There are negative Length Chnl in the profile table."});
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    // The first row starts at 0 without adding its -1, and then -10 and -20 accumulate. There are
    // three negative lengths but one warning.
    EXPECT_EQ(t.rows("SELECT [Cum Dist] FROM Working"), QStringList({"0", "-10", "-20"}));
}
