// The extraction's rows and the tables they are written to: every column lands in its own column,
// empty members as the engine's null, and rows read back and updated keep what they hold.
#include "extraction/waterElevation.h"
#include "model/modelRows.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tambril {
namespace {

using test::dumpRows;

// Each test gets its own copy of the system database. The copy is declared before the database,
// and members are built in declaration order, so the copy exists by the time db opens its path.
struct ModelRowsTest : ::testing::Test {
    test::SystemDatabaseCopy copy;
    db::Database db = db::Database::open(copy.path());

    // One row for each of three tables, each with empty members of its own kind: a NaN surface
    // value, a bank and water-elevation row whose structure is a single space, and a second
    // profile left as Single().
    static ModelRows sample()
    {
        ModelRows rows;
        MasterRecord m;
        m.river = QStringLiteral("Creek");
        m.reach = QStringLiteral("Main");
        m.station = 105.5f;
        m.structure = QStringLiteral("Culvert Up");
        m.values.fill(1.25f);
        m.values[WsElev] = std::nanf(""); // a results file without the surface
        m.culvertShape = QStringLiteral("Box");
        m.culvertChart = 8;
        m.barrels = 2;
        m.profno = 1;
        m.seq = 3;
        m.depthBlock = 0.5f;
        m.culvertFlowType = QStringLiteral("Low Flow");
        m.finalCulvWsOut = 101.1f;
        rows.master.push_back(m);

        BankRecord b;
        b.river = m.river;
        b.reach = m.reach;
        b.station = 105.5f;
        b.structure = QStringLiteral(" ");
        b.left = 10.0f;
        b.right = 30.0f;
        rows.banks.push_back(b);

        // The water-elevation row carries two profiles, matching the two profile columns the tests
        // build the table with.
        rows.profileCount = 2;
        WaterElevationRecord w;
        w.river = m.river;
        w.reach = m.reach;
        w.station = 105.5f;
        w.structure = QStringLiteral(" ");
        w.lengthChnl = 120.0f;
        w.labelText = QStringLiteral("Main St");
        // The second profile is a default Single(); the tests expect it written as NULL in [Prof
        // 2] and read back equal to Single().
        w.prof = {100.5f, Single()};
        w.seq = 3;
        rows.waterElevation.push_back(w);
        return rows;
    }
};

TEST_F(ModelRowsTest, WritesEveryColumnAndEmptyMembersAsNull)
{
    // Builds [Water Elevation] with two profile columns first, so [Prof 1] and [Prof 2] exist to
    // write to.
    buildWaterElevationTable(db, 2, *std::make_unique<Extraction>());
    // A leftover row that the dump below no longer shows: writing the Master rows replaces what
    // the table held instead of adding to it.
    db.execute(QStringLiteral("INSERT INTO [Master] ([river]) VALUES ('left over')"));
    writeModelRows(db, sample(), {ModelTable::Master, ModelTable::Bank, ModelTable::WaterElevation});

    // After the structure, the NaN member is NULL and the filled members read 1.25 each; members
    // the sample never set are NULL as well.
    EXPECT_EQ(dumpRows(db, QStringLiteral("SELECT * FROM [Master]")),
              QStringList{"Creek\tMain\t105.5\tCulvert Up\tNULL\t1.25\t1.25\t1.25\t1.25\t1.25\t1.25\t1.25\t1.25\t1.25\t"
                          "Box\t8\t2\t1\t3\t0.5\tNULL\tLow Flow\tNULL\tNULL\tNULL\tNULL\tNULL\t101.1"});
    // The structure " " stays a single space and is not turned into NULL; the four bank members
    // never set are NULL.
    EXPECT_EQ(dumpRows(db, QStringLiteral("SELECT * FROM [Bank]")),
              QStringList{"Creek\tMain\t105.5\t \t10\t30\tNULL\tNULL\tNULL\tNULL"});
    // cumDist was never set, so [Cum Dist] is NULL beside the filled length and label.
    EXPECT_EQ(dumpRows(db, QStringLiteral("SELECT [Length Chnl],[Cum Dist],[Label Text],[Prof 1],[Prof 2],[SEQ] "
                                          "FROM [Water Elevation]")),
              QStringList{"120\tNULL\tMain St\t100.5\tNULL\t3"});
}

TEST_F(ModelRowsTest, RowsReadBackAndUpdatedKeepTheirNulls)
{
    buildWaterElevationTable(db, 2, *std::make_unique<Extraction>());
    writeModelRows(db, sample(), {ModelTable::Master, ModelTable::Bank, ModelTable::WaterElevation});
    // A second bank row with no structure, so its [structure] is NULL. Both the update check and
    // the conditional read below rely on it.
    db.execute(QStringLiteral("INSERT INTO [Bank] ([river],[reach],[River station]) VALUES ('Creek','Main',90)"));
    // Taken before the update, to show that rows left as read are written back unchanged.
    const QString masterBefore = dumpRows(db, QStringLiteral("SELECT * FROM [Master]")).join('\n');

    ModelRows read;
    readModelRows(db, read, {ModelTable::Master, ModelTable::Bank, ModelTable::WaterElevation});
    ASSERT_EQ(read.master.size(), 1u);
    ASSERT_EQ(read.waterElevation.size(), 1u);
    EXPECT_EQ(read.profileCount, 2);
    // Each row read keeps a positive rowid, which the update and the conditional read match on.
    EXPECT_GT(read.master[0].rowid, 0);
    EXPECT_TRUE(std::isnan(read.master[0].values[WsElev]));
    // A NULL column comes back as an empty optional, not as an empty string.
    EXPECT_FALSE(read.master[0].nodeName.has_value());
    EXPECT_EQ(read.waterElevation[0].prof, (std::vector<Single>{100.5f, Single()}));

    // banks[0] is the sample's row and banks[1] the inserted one, in the order the dump below
    // lists them.
    read.banks[0].lowChord = 98.25f;
    read.waterElevation[0].cumDist = 0.0f;
    read.waterElevation[0].prof[1] = 101.0f;
    updateModelRows(db, read, {ModelTable::Master, ModelTable::Bank, ModelTable::WaterElevation});
    EXPECT_EQ(dumpRows(db, QStringLiteral("SELECT * FROM [Master]")).join('\n'), masterBefore);
    // The second row's [structure] was read as null and is still NULL after being written back.
    // Its chord columns, never set, stay NULL too.
    EXPECT_EQ(dumpRows(db, QStringLiteral("SELECT [structure],[low chord elevation],[high chord elevation] FROM [Bank]")),
              QStringList({" \t98.25\tNULL", "NULL\tNULL\tNULL"}))
        << "a text read as null stays null";
    // A zero written to cumDist lands as 0 rather than NULL; [Label Letter], never set, stays
    // NULL.
    EXPECT_EQ(dumpRows(db, QStringLiteral("SELECT [Cum Dist],[Prof 1],[Prof 2],[Label Letter] FROM [Water Elevation]")),
              QStringList{"0\t100.5\t101\tNULL"});

    // Some of a table's rows: those meeting a condition, still with their rowids.
    ModelRows some;
    // The condition is an SQL fragment; only the inserted bank row has a NULL structure.
    readModelRowsWhere(db, some, ModelTable::Bank, QStringLiteral("[structure] IS NULL"));
    ASSERT_EQ(some.banks.size(), 1u);
    EXPECT_EQ(some.banks[0].station, 90.0f);
    // The row read under a condition has the same rowid the full read gave it.
    EXPECT_EQ(some.banks[0].rowid, read.banks[1].rowid);
}

} // namespace
} // namespace tambril
