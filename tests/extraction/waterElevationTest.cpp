// The Water Elevation table: its columns for the profile count, and its rows from Master.

#include "database/schema.h"
#include "extraction/waterElevation.h"
#include "support/testSupport.h"

#include <limits>

namespace tambril {
namespace {

// Tests that build the Water Elevation table for a profile count and then fill it from Master
// rows. Each test opens the database at copy's path in SetUp, inserts Master rows through
// master(), calls buildWaterElevationTable before fillWaterElevation, and reads results back
// through rows() or fieldNames. Failures land in the shared Extraction's error fields, which the
// tests check after each call.
class WaterElevationTest : public ::testing::Test {
protected:
    void SetUp() override { db = std::make_unique<db::Database>(db::Database::open(copy.path())); }
    // A Master row; structure ' ' for a cross section.
    void master(int profno, int seq, const char *structure, double rs, double ws)
    {
        // Values bind in order station, structure, ws, profno, seq; reach and a channel length of
        // 10 are fixed, and that 10 shows up in the expected rows.
        db->execute("INSERT INTO master ([river],[reach],[River station],[structure],[ws elev],[length chnl],[profno],[seq]) "
                    "VALUES ('Creek','Upper',?,?,?,10,?,?)",
                    {rs, QString::fromLatin1(structure), ws, profno, seq});
    }
    QStringList rows(const QString &select) { return test::dumpRows(*db, select); }

    // Declared before db, so it outlives the connection when the fixture is destroyed.
    test::SystemDatabaseCopy copy;
    std::unique_ptr<db::Database> db;
    Extraction extraction;
};

TEST_F(WaterElevationTest, columnsFollowTheProfileCount)
{
    buildWaterElevationTable(*db, 5, extraction);
    EXPECT_EQ(extraction.extractError, QString());
    // A second connection on the same file checks what the file holds, not only what db sees.
    QStringList names = db::Database::open(copy.path()).fieldNames("Water Elevation");
    // Five profiles give 32 columns: 26 fixed ones, then Prof 1 to Prof 5, then SEQ.
    ASSERT_EQ(names.size(), 32);
    EXPECT_EQ(names.mid(26), (QStringList{"Prof 1", "Prof 2", "Prof 3", "Prof 4", "Prof 5", "SEQ"}));

    // A stale error must be cleared by a successful build.
    extraction.extractError = "left over";
    buildWaterElevationTable(*db, 3, extraction);
    // Rebuilding replaces the table: 4 profiles give 26 + 4 + 1 = 31 columns, with Prof 4 at index
    // 29.
    buildWaterElevationTable(*db, 4, extraction);
    EXPECT_EQ(extraction.extractError, QString());
    names = db::Database::open(copy.path()).fieldNames("Water Elevation");
    EXPECT_EQ(names.size(), 31);
    EXPECT_EQ(names.at(29), "Prof 4");
}

// As many profiles as the engine's column limit allows are made, and the Working table of that
// many fits too; one more is refused at once, before the table of the last extraction is touched.
TEST_F(WaterElevationTest, theMostProfilesTheTablesHold)
{
    const int most = schema::mostProfiles();
    buildWaterElevationTable(*db, most, extraction);
    ASSERT_EQ(extraction.extractError, QString()) << extraction.extractErrorDetail.toStdString();
    EXPECT_EQ(db->fieldNames("Water Elevation").size(), db::Database::columnLimit());
    db->createTable("Working", schema::workingFields(most));

    // The counts run up to the largest int, and each one's value must appear in the message.
    for (const int count : {most + 1, 99999, 1000000000, std::numeric_limits<int>::max()}) {
        extraction.clearError();
        buildWaterElevationTable(*db, count, extraction);
        EXPECT_EQ(extraction.extractError,
                  QStringLiteral("ERROR: The model has %1 profiles: TAMBRIL's tables hold at most %2.").arg(count).arg(most));
        // The table is still at the column limit, so the build for `most` was left in place.
        EXPECT_EQ(db->fieldNames("Water Elevation").size(), db::Database::columnLimit()) << "the table was touched";
    }
}

TEST_F(WaterElevationTest, anEngineErrorFailsTheBuildWithItsCause)
{
    // With query_only set, SQLite refuses writes, and the detail must carry its readonly cause.
    db->execute("PRAGMA query_only=1"); // every write refused by the engine
    buildWaterElevationTable(*db, 2, extraction);
    EXPECT_EQ(extraction.extractError, "ERROR: Create database...");
    EXPECT_EQ(extraction.extractFailure, ExtractFailure::Stopped);
    EXPECT_TRUE(extraction.extractErrorDetail.contains("readonly")) << extraction.extractErrorDetail.toStdString();
}

// Rows pair by position after sorting each profile by sequence and structure, whatever order
// they were written in.
TEST_F(WaterElevationTest, profilesPairByPositionAfterSorting)
{
    // Profile 1 has sequences 1, 2, 2 and profile 2 has 3, 4, 4; sorted by seq then structure, Dn
    // comes before Up. So the CULVERT-Dn row takes 9.25 from profile 1 and 11.25 from profile 2.
    buildWaterElevationTable(*db, 3, extraction);
    master(1, 1, " ", 300, 10.5);
    master(1, 2, "CULVERT-Up", 250, 9.5);
    master(1, 2, "CULVERT-Dn", 250, 9.25);
    master(2, 4, "CULVERT-Dn", 250, 11.25); // written Dn before Up
    master(2, 4, "CULVERT-Up", 250, 11.5);
    master(2, 3, " ", 300, 12.5);
    fillWaterElevation(*db, 3, extraction);
    EXPECT_EQ(extraction.extractError, QString());
    EXPECT_EQ(rows("SELECT [River Station],[Structure],[Length Chnl],[Prof 1],[Prof 2],[Prof 3],[SEQ] FROM "
                   "[water elevation] ORDER BY [SEQ],[Structure]"),
              (QStringList{"300\t \t10\t10.5\t12.5\tNULL\t1", "250\tCULVERT-Dn\t10\t9.25\t11.25\tNULL\t2",
                           "250\tCULVERT-Up\t10\t9.5\t11.5\tNULL\t2"}))
        << "profile 3 has no rows and stays empty without an error";
}

TEST_F(WaterElevationTest, profileWithOtherRowCountFailsAndKeepsEarlierProfiles)
{
    // Profiles 1 and 2 get two rows each but profile 3 only one, so profile 3 fails while Prof 2's
    // 21 and 22 stay.
    buildWaterElevationTable(*db, 3, extraction);
    for (int s = 1; s <= 2; ++s) {
        master(1, s, " ", 300 - s, 10 + s);
        master(2, s, " ", 300 - s, 20 + s);
    }
    master(3, 1, " ", 299, 31);
    fillWaterElevation(*db, 3, extraction);
    EXPECT_EQ(extraction.extractError, "ERROR: Get Report File...");
    EXPECT_EQ(rows("SELECT [Prof 2],[Prof 3] FROM [water elevation] ORDER BY [SEQ]"),
              (QStringList{"21\tNULL", "22\tNULL"}));
}

TEST_F(WaterElevationTest, noFirstProfileRowsLeavesTheTableEmpty)
{
    buildWaterElevationTable(*db, 2, extraction);
    // Only profile 2 has a row; without profile 1 rows nothing is written and no error is set.
    master(2, 1, " ", 300, 10);
    fillWaterElevation(*db, 2, extraction);
    EXPECT_EQ(extraction.extractError, QString());
    EXPECT_EQ(db->scalar("SELECT count(*) FROM [water elevation]").toInt(), 0);
}

} // namespace
} // namespace tambril
