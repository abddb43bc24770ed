// Writing tables beside the caller: a TableWriter leaves what writing the same rows at once leaves,
// whether it writes on its own thread or, inside the caller's transaction, on the caller's
// connection; a failure is said, what was written before it stays and nothing after it is written.
#include "database/dialect.h"
#include "extraction/tableWriter.h"
#include "model/nodeKey.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

namespace tambril {
namespace {

using test::dumpRows;

QStringList dump(db::Database &db, const QString &table)
{
    QStringList values;
    for (const QString &f : db.fieldNames(table))
        values << QStringLiteral("typeof(%1)||':'||quote(%1)").arg(db::bracket(f));
    return dumpRows(db, QStringLiteral("SELECT rowid||'|'||%1 FROM %2 ORDER BY rowid")
                            .arg(values.join(QStringLiteral("||'|'||")), db::bracket(table)));
}

// Rows as a reader makes them: plain cross sections, and culvert faces every fifth node.
MasterRecord masterRow(int i)
{
    MasterRecord m;
    m.river = QStringLiteral("Creek");
    m.reach = QStringLiteral("Main");
    m.station = 1000.0f - float(i) * 0.5f;
    m.structure = i % 5 == 0 ? QStringLiteral("Culvert-Up") : QStringLiteral(" ");
    m.values.fill(100.0f + float(i % 97) * 0.01f);
    m.profno = 1 + i % 4;
    m.seq = i;
    m.depthBlock = 0.0f;
    return m;
}

GroundRecord groundRow(int i)
{
    return GroundRecord{0, QStringLiteral("Creek"), QStringLiteral("Main"), QStringLiteral(" "), float(i / 20),
                        float(i % 20) * 2.5f, 90.0f + float(i % 13) * 0.1f, i % 20 + 1};
}

struct TableWriterTest : ::testing::Test {
    test::SystemDatabaseCopy written, once;
    db::Database db = db::Database::open(written.path());
    db::Database expected = db::Database::open(once.path());

    // Reads `count` rows of each table as a reader does, handing them over as they come, then
    // changes the culvert faces' rows as the culvert stages do and writes those again.
    ModelRows readAndSettle(TableWriter &writer, int count)
    {
        ModelRows rows;
        RowsHandOff handOff(writer, rows);
        for (int i = 0; i < count; ++i) {
            rows.master.push_back(masterRow(i));
            rows.ground.push_back(groundRow(i));
            handOff.ifDue();
        }
        handOff.rest();
        ModelRows changed;
        for (size_t i = 0; i < rows.master.size(); ++i)
            if (namesCulvertFace(rows.master[i].structure)) {
                rows.master[i].culvertFlowType = QStringLiteral("Outlet Control");
                rows.master[i].finalCulvWsIn = 101.5f;
                changed.master.push_back(rows.master[i]);
                changed.master.back().rowid = qint64(i) + 1;
            }
        writer.rewrite(std::move(changed), {ModelTable::Master});
        return rows;
    }
};

TEST_F(TableWriterTest, OnItsOwnThreadLeavesWhatWritingTheRowsAtOnceLeaves)
{
    db.execute(QStringLiteral("INSERT INTO [GR] ([river]) VALUES ('an earlier model')"));
    TableWriter writer(db);
    EXPECT_TRUE(writer.onItsOwnThread());
    const ModelRows rows = readAndSettle(writer, 10000); // more than two batches
    // The caller reads while the writer writes.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM [GR]")).toInt(), 1);
    EXPECT_EQ(writer.finish(), std::nullopt);

    writeModelRows(expected, rows, {ModelTable::Master, ModelTable::Ground});
    for (const char *table : {"Master", "GR"}) {
        const QStringList got = dump(db, table);
        EXPECT_EQ(got.size(), 10000) << table;
        EXPECT_EQ(got, dump(expected, table)) << table;
    }
    EXPECT_TRUE(dump(db, "Master")[5].contains("'Outlet Control'")) << "a culvert face's row written again";
}

TEST_F(TableWriterTest, InsideTheCallersTransactionWritesOnTheCallersConnection)
{
    auto tx = db.transaction();
    TableWriter writer(db);
    EXPECT_FALSE(writer.onItsOwnThread());
    const ModelRows rows = readAndSettle(writer, 300);
    EXPECT_EQ(writer.finish(), std::nullopt);
    writeModelRows(expected, rows, {ModelTable::Master, ModelTable::Ground});
    EXPECT_EQ(dump(db, "Master"), dump(expected, "Master"));
    tx.rollback();
    EXPECT_TRUE(dump(db, "Master").isEmpty()) << "the writing was part of the caller's transaction";
}

TEST_F(TableWriterTest, AFailureIsSaidAndWhatWasWrittenBeforeItStays)
{
    db.execute(QStringLiteral("INSERT INTO [Master] ([river]) VALUES ('an earlier model')"));
    for (const bool ownThread : {true, false}) {
        SCOPED_TRACE(ownThread ? "own thread" : "caller's connection");
        std::optional<db::Transaction> tx;
        if (!ownThread)
            tx.emplace(db, db::OnFailure::KeepWritten);
        TableWriter writer(db);
        ASSERT_EQ(writer.onItsOwnThread(), ownThread);
        ModelRows ground;
        ground.ground = {groundRow(1), groundRow(2)};
        writer.write(std::move(ground), {ModelTable::Ground});
        writer.run([](db::Database &d) { d.execute(QStringLiteral("DELETE FROM [no such table]")); });
        ModelRows master;
        master.master = {masterRow(1)};
        writer.write(std::move(master), {ModelTable::Master});
        const std::optional<QString> failure = writer.finish();
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->contains(QLatin1String("no such table"))) << failure->toStdString();
        EXPECT_TRUE(failure->endsWith(QLatin1String("(SQLite error 1)"))) << "the engine's code: " << failure->toStdString();
        if (tx)
            tx->commit();
        EXPECT_EQ(dump(db, "GR").size(), 2) << "written before the failure";
        const QStringList master_ = dump(db, "Master");
        ASSERT_EQ(master_.size(), 1);
        EXPECT_TRUE(master_.front().contains("'an earlier model'")) << "given after the failure: not written";
    }
}

} // namespace
} // namespace tambril
