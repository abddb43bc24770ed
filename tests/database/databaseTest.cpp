/*
 * Tests the Database wrapper over SQLite. It covers an Access-style SQL dialect (bracketed names
 * matched without case, * and ? wildcards, DELETE *, SELECT INTO, text compared without case),
 * bound parameters and bulk inserts. It also covers row sets that move, edit, add and delete,
 * nested transaction guards, objects that outlive their Database, file creation rules, the system
 * schema and typed cell input. DbFixture gives each of its tests a new file in a QTemporaryDir
 * holding a master table with five rows. The other tests build their own databases the same way.
 */
#include "database/database.h"
#include "database/cellValue.h"
#include "database/schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>
#include <sqlite3.h>

using namespace tambril;
using namespace tambril::db;

namespace {

// sqlite3_get_autocommit returns zero only while a transaction or savepoint is open on the raw
// connection that handle() exposes.
bool inTransaction(Database &d)
{
    return sqlite3_get_autocommit(d.handle()) == 0;
}

// Members initialize in declaration order: dir exists before path is built from it, and path
// before create makes the file. Reordering them would build the database in a directory that does
// not exist yet.
struct DbFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path = QDir(dir.path()).filePath("t.mdb");
    Database d = Database::create(path);

    void SetUp() override
    {
        d.createTable("master", schema::systemTableFields("master"));
        // Three rows have profno 1 and two have profno 2. Four rivers equal "MAIN" without case,
        // one river has an apostrophe, and one structure is a single blank as ordinary sections
        // are.
        const struct {
            const char *river;
            double station;
            const char *structure;
            double ws;
            int profno;
        } rows[] = {
            {"Main", 5.99, " ", 100.5, 1},          {"Main", 1763.44, "CULVERT-Up", 101.25, 1},
            {"Main", 2497.116, "Culvert-Dn", 102, 1}, {"O'Brien Creek", -0.27, "BRIDGE-Up", 99, 2},
            {"main", 12, "Lid", 98, 2},
        };
        // The guard commits when SetUp returns, so each test starts with the five rows written.
        auto tx = d.transaction();
        for (const auto &r : rows)
            d.execute("INSERT INTO master ([river],[River Station],[structure],[ws elev],[profno]) VALUES (?,?,?,?,?)",
                      {QString::fromUtf8(r.river), r.station, QString::fromUtf8(r.structure), r.ws, r.profno});
    }
    // where is pasted into the SQL as written, so values that need quoting must go through p as
    // bound parameters.
    int count(const QString &where, const Params &p = {})
    {
        return d.scalar("SELECT count(*) FROM master WHERE " + where, p).toInt();
    }
};

} // namespace

TEST_F(DbFixture, DialectFeatures)
{
    // "[Master].[River]='main' AND [profno]=1" gives 3, not 4, because the lowercase "main" row
    // has profno 2. Table and column names match without case too.
    const struct {
        const char *where;
        int rows;
    } cases[] = {
        {"[structure] LIKE 'CULVERT*'", 2},         // * wildcard, case-insensitive
        {"NOT [structure] LIKE '*Up'", 3},
        {"[structure] LIKE 'Li?'", 1},              // ? wildcard
        {"[structure] LIKE '100%'", 0},             // % is an ordinary character
        {"[structure] <> ' '", 4},                  // an ordinary section is one blank
        {"[River Station]=5.99", 1},                // single literal equals its shortest decimal text
        {"[river station]=1763.44", 1},
        {"[RIVER STATION]=2497.116", 1},
        {"[River Station]=-0.27", 1},
        {"[river]='MAIN'", 4},                      // text compares without regard to case
        {"[Master].[River]='main' AND [profno]=1", 3},
        {"[NodeName] IS NOT NULL", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(count(QString::fromUtf8(c.where)), c.rows) << c.where;
}

// Rows added in bulk are the rows one statement per row gives: values in their stored form (a
// value repeated from the row before too), bindings kept from row to row, the last rows that do not fill a statement written by flush(), and
// rows still held when the object goes written then.
TEST(DbBulkInsert, RowsInBulkAreTheRowsOneByOne)
{
    QTemporaryDir dir;
    // typeof shows whether a station was stored as a real or as text, and 17 significant digits
    // expose any difference in the stored double. Null columns print as <null>, so Null and empty
    // text differ.
    const auto rowsOf = [](Database &d) {
        QStringList out;
        Statement s = d.prepare("SELECT typeof([River Station]),[River Station],[river],[structure],[profno],[seq] "
                                "FROM master ORDER BY rowid");
        while (s.step())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(s.text(0))
                       .arg(s.number(1), 0, 'g', 17)
                       .arg(s.text(2), s.isNull(3) ? QStringLiteral("<null>") : s.text(3))
                       .arg(s.value(4).toString(), s.isNull(5) ? QStringLiteral("<null>") : s.value(5).toString());
        return out;
    };
    const QString head = "INSERT INTO master ([river],[River Station],[structure],[profno],[seq])";
    // 5.99 and -0.27 each appear twice in a row, to cover a value that repeats the row before.
    const double stations[] = {5.99, 5.99, 1763.44, 2497.116, -0.27, -0.27, 12, 0.1, 7.3};
    const int last = int(std::size(stations)) - 1;
    // With 9 rows and a flush after the fifth, each size splits the rows differently. With 3, rows
    // 1-3 fill a statement, flush writes rows 4-5, rows 6-8 fill another, and row 9 is written
    // when b goes. With 7 or 64 nothing fills, so flush writes 5 and the destructor writes 4.
    for (const int perStatement : {1, 3, 7, 64}) {
        SCOPED_TRACE(perStatement);
        Database one = Database::create(QDir(dir.path()).filePath(QStringLiteral("one%1.mdb").arg(perStatement)));
        Database bulk = Database::create(QDir(dir.path()).filePath(QStringLiteral("bulk%1.mdb").arg(perStatement)));
        for (Database *d : {&one, &bulk})
            d->createTable("master", schema::systemTableFields("master"));
        Statement s = one.prepare(head + " VALUES (?,?,?,?,?)");
        {
            // 5 matches the five columns named in head and bound by index below.
            BulkInsert b(bulk, head, 5, perStatement);
            const QString river = QStringLiteral("Main");
            s.bind(1, river);
            // The river is bound once, before the loop, so every row relies on the binding staying
            // in place after addRow.
            b.bind(1, river);
            for (int i = 0; i <= last; ++i) {
                s.bind(2, stations[i]).bindInteger(4, i + 1);
                b.bind(2, stations[i]).bindInteger(4, i + 1);
                // Every third row (i = 0, 3, 6) leaves structure and seq Null, and the others set
                // both.
                if (i % 3 == 0) {
                    s.bindNull(3).bindNull(5);
                    b.bindNull(3).bindNull(5);
                } else {
                    s.bind(3, QStringLiteral("CULVERT-Up")).bind(5, Value(i));
                    b.bind(3, QStringLiteral("CULVERT-Up")).bind(5, Value(i));
                }
                if (i == last) { // a number given as text to a single column is stored as the number
                    s.bind(2, QStringLiteral(" 7.30 "));
                    b.bind(2, QStringLiteral(" 7.30 "));
                }
                s.run();
                b.addRow();
                // A flush while fewer rows are held than perStatement writes them at once. Later
                // rows then start a new batch.
                if (i == 4)
                    b.flush();
            }
        } // the rows still held are written as the object goes
        EXPECT_EQ(rowsOf(bulk), rowsOf(one));
        // Both 5.99 rows were stored in single form, so the literal 5.99 matches each of them.
        EXPECT_EQ(bulk.scalar("SELECT count(*) FROM master WHERE [River Station]=5.99").toInt(), 2);
    }
}

// A column's text is read right whether it repeats the row before, differs from it in one byte
// or comes back after another.
TEST(DbStatement, ColumnTextsAsStoredRowAfterRow)
{
    QTemporaryDir dir;
    Database d = Database::create(QDir(dir.path()).filePath(QStringLiteral("texts.mdb")));
    d.createTable("gr", schema::systemTableFields("gr"));
    // The rivers cover a repeat, a one-byte change ("Maim"), a longer text with the same start,
    // empty text, a return after other values and a non-ASCII letter. An empty river gets a Null
    // reach.
    const QStringList rivers = {"Main", "Main", "Maim", "Main Creek", "", "Main", "Rivière", "Main"};
    for (const QString &r : rivers)
        d.execute("INSERT INTO gr ([river],[reach]) VALUES (?,?)", {r, r.isEmpty() ? Value() : Value(r + r)});
    Statement s = d.prepare("SELECT [river],[reach] FROM gr ORDER BY rowid");
    QStringList read, reaches;
    while (s.step()) {
        read << s.text(0);
        reaches << (s.isNull(1) ? QStringLiteral("<null>") : s.text(1));
    }
    EXPECT_EQ(read, rivers);
    EXPECT_EQ(reaches, (QStringList{"MainMain", "MainMain", "MaimMaim", "Main CreekMain Creek", "<null>", "MainMain",
                                    "RivièreRivière", "MainMain"}));
}

TEST_F(DbFixture, StatementsOfTheDialect)
{
    d.execute("ALTER TABLE [Master] ADD [Extra] TEXT(20)");
    d.execute("ALTER TABLE master ADD COLUMN [Flag] BIT");
    d.execute("alter table MASTER add [Width] SINGLE");
    EXPECT_TRUE(d.hasField("MASTER", "extra"));
    EXPECT_TRUE(d.hasField("master", "FLAG"));
    // Only profno 1 rows change. Width takes ws elev / 3 in single form: 100.5 gives 33.5, 101.25
    // gives 33.75 and 102 gives 34, and the three checks below match those values.
    d.execute("UPDATE [master] SET [Extra]='Abc', [Width]=[ws elev]/3 WHERE [profno]=1");
    EXPECT_EQ(count("[extra]='ABC'"), 3);
    // An expression stored into a single column keeps the single-precision form.
    EXPECT_EQ(count("[Width]=33.5"), 1);
    EXPECT_EQ(count("[Width]=33.75"), 1);
    EXPECT_EQ(d.scalar("SELECT [Width] FROM master WHERE [ws elev]=102").toDouble(), 34.0);
    // DELETE * is the dialect's form of DELETE and removes the two profno 2 rows, leaving 3.
    d.execute("DELETE * FROM master WHERE [profno]=2");
    EXPECT_EQ(d.scalar("SELECT count(*) FROM master").toInt(), 3);
    d.execute("DELETE FROM [MASTER]");
    EXPECT_EQ(d.scalar("SELECT count(*) FROM master").toInt(), 0);
    d.execute("DROP TABLE [Master]");
    EXPECT_FALSE(d.hasTable("master"));
}

TEST_F(DbFixture, SelectIntoKeepsTypesCaseRulesAndOrder)
{
    // All five rows differ, so DISTINCT keeps them all. The new table takes each source column's
    // type, and the rows come back in the ORDER BY given.
    d.execute("SELECT DISTINCT [river], [River Station], [ws elev] INTO [Working] FROM master ORDER BY [ws elev] DESC");
    const std::vector<Field> f = d.fields("working");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].type, FieldType::Text);
    EXPECT_EQ(f[1].type, FieldType::Single);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM working WHERE [river]='MAIN'").toInt(), 4);
    // Opening by table name walks the rows as stored. "WS ELEV" finds the column without case.
    RowSet rs = d.openRowSet("working");
    std::vector<double> ws;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        ws.push_back(rs.number("WS ELEV"));
    EXPECT_EQ(ws, (std::vector<double>{102, 101.25, 100.5, 99, 98}));
    // A second select-into of the same name fails with the engine's message.
    try {
        d.execute("SELECT * INTO [working] FROM master");
        FAIL() << "expected an error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("already exists")) << e.what();
    }
}

TEST_F(DbFixture, ApostrophesTravelAsBoundParameters)
{
    EXPECT_EQ(count("[river]=?", {QStringLiteral("O'Brien Creek")}), 1);
    EXPECT_EQ(count("[river] LIKE ?", {QStringLiteral("o'brien*")}), 1);
    // The text is bound, not spliced into the SQL, so its quote, semicolons and dashes are stored
    // as characters and master still exists.
    const QString hostile = QStringLiteral("x'; DROP TABLE master; --");
    d.execute("INSERT INTO master ([river]) VALUES (?)", {hostile});
    EXPECT_EQ(count("[river]=?", {hostile}), 1);
    EXPECT_TRUE(d.hasTable("master"));
}

TEST_F(DbFixture, RowSetsMoveEditAddAndDelete)
{
    // The three profno 1 rows come in station order: 5.99, 1763.44, 2497.116. From eof, two
    // movePrevious calls land on the middle row, the culvert.
    RowSet rs = d.openRowSet("Select * From master Where [profno]=? ORDER BY [River Station]", {1});
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_FALSE(rs.bof());
    EXPECT_DOUBLE_EQ(rs.number("river station"), 5.99);
    rs.moveLast();
    EXPECT_DOUBLE_EQ(rs.number("River Station"), 2497.116);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    rs.movePrevious();
    rs.movePrevious();
    EXPECT_EQ(rs.text("structure"), "CULVERT-Up");
    EXPECT_TRUE(rs.isNull("NodeName"));
    EXPECT_EQ(rs.value(rs.fieldIndex("river")).toString(), "Main");

    rs.edit();
    rs.set("NodeName", QStringLiteral("Hwy 6"));
    // Culv Q keeps the single-precision form, so 12.3456789 later matches the literal 12.345679.
    rs.set("Culv Q", 12.3456789);
    rs.update();
    EXPECT_EQ(rs.text("nodename"), "Hwy 6");
    EXPECT_EQ(count("[NodeName]='hwy 6' AND [Culv Q]=12.345679"), 1);

    // remove deletes the current row from the table and the row set, so the next row is the one
    // that followed it.
    rs.remove();
    EXPECT_EQ(rs.recordCount(), 2);
    rs.moveNext();
    EXPECT_DOUBLE_EQ(rs.number("River Station"), 2497.116);
    EXPECT_EQ(count("[profno]=1"), 2);

    // A bare bracketed table name opens the whole table. addNew and update append one row.
    RowSet table = d.openRowSet("[master]");
    table.moveLast();
    table.addNew();
    table.set("river", QStringLiteral("New"));
    table.set("River Station", 7.1);
    table.update();
    EXPECT_EQ(count("[river]='new' AND [river station]=7.1"), 1);

    // A row set with no rows is at both bof and eof, and reading a value there throws, as does an
    // unknown field name.
    RowSet empty = d.openRowSet("SELECT * FROM master WHERE [profno]=42");
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_THROW(empty.value("river"), DbError);
    EXPECT_THROW(rs.value("no such field"), DbError);
}

// A grid reads the row at a place directly: places count live rows only, and places outside the
// rows leave the row set before the first or after the last row.
TEST_F(DbFixture, RowSetsMoveToAPlaceAmongTheirLiveRows)
{
    // After the middle of three rows is removed, place 1 holds the former third row. A negative
    // place moves to bof with position -1, and place 2 past the last live row moves to eof with
    // position 2.
    RowSet rs = d.openRowSet("Select * From master Where [profno]=? ORDER BY [River Station]", {1});
    ASSERT_EQ(rs.recordCount(), 3);
    const auto stationAt = [&](int place) {
        rs.setAbsolutePosition(place);
        EXPECT_EQ(rs.absolutePosition(), place);
        return rs.number("River Station");
    };
    const double first = stationAt(0), second = stationAt(1), third = stationAt(2);
    rs.setAbsolutePosition(1);
    rs.remove();
    EXPECT_DOUBLE_EQ(stationAt(0), first);
    EXPECT_DOUBLE_EQ(stationAt(1), third);
    EXPECT_NE(second, third);
    rs.setAbsolutePosition(-3);
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.absolutePosition(), -1);
    rs.setAbsolutePosition(2);
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.absolutePosition(), 2);
    rs.movePrevious();
    EXPECT_DOUBLE_EQ(rs.number("River Station"), third);
}

TEST_F(DbFixture, TablesKeepTheirOrderAndNamesCompareWithoutCase)
{
    d.createTable("Zeta", {{"a", FieldType::Text, 5}});
    d.createTable("alpha", {{"b", FieldType::Boolean}});
    // tables() lists tables in creation order, not sorted. tableName strips brackets and returns
    // the stored spelling.
    EXPECT_EQ(d.tables(), (QStringList{"master", "Zeta", "alpha"}));
    EXPECT_TRUE(d.hasTable("ZETA"));
    EXPECT_EQ(d.tableName("[ALPHA]"), "alpha");
    d.addField("zeta", {"Count", FieldType::Integer});
    EXPECT_EQ(d.fieldNames("zeta"), (QStringList{"a", "Count"}));
    d.execute("INSERT INTO alpha ([b]) VALUES (?)", {true});
    EXPECT_EQ(d.scalar("SELECT count(*) FROM alpha WHERE [b]=True").toInt(), 1);
}

TEST_F(DbFixture, EngineErrorsCarryTheEngineMessage)
{
    try {
        d.execute("SELECT * FROM [no such table]");
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("no such table")) << e.what();
    }
    // A failing statement throws and leaves the rows as they were.
    EXPECT_THROW(d.execute("UPDATE master SET"), DbError);
    EXPECT_EQ(count("1=1"), 5); // nothing lost
}

TEST_F(DbFixture, TransactionsCommitOnceAndCanRollBack)
{
    {
        auto tx = d.transaction();
        for (int i = 0; i < 1000; ++i)
            d.execute("INSERT INTO master ([river],[seq]) VALUES (?,?)", {QStringLiteral("T"), i});
        // A guard opened inside another and committed does not end the outer one. All 1000 rows
        // commit only when tx goes.
        auto inner = d.transaction();
        inner.commit();
    }
    EXPECT_EQ(count("[river]='T'"), 1000);
    {
        auto tx = d.transaction();
        d.execute("DELETE FROM master");
        tx.rollback();
    }
    EXPECT_EQ(count("[river]='T'"), 1000);
}

TEST_F(DbFixture, NestedGuardsAreSavepoints)
{
    auto insert = [&](const char *river) { d.execute("INSERT INTO master ([river]) VALUES (?)", {QString::fromLatin1(river)}); };
    {
        auto outer = d.transaction();
        insert("kept");
        {
            // Rolling back inner also undoes what innermost released into it. The second inner
            // guard, left without rollback, releases its row into outer, which commits everything
            // kept.
            auto inner = d.transaction();
            insert("undone");
            {
                auto innermost = d.transaction();
                insert("undone too");
            } // released into the inner guard
            inner.rollback();
        }
        {
            auto inner = d.transaction();
            insert("released");
        }
    }
    EXPECT_EQ(count("[river]='kept'"), 1);
    EXPECT_EQ(count("[river]='released'"), 1);
    EXPECT_EQ(count("[river] LIKE 'undone*'"), 0);
    // The connection is out of every transaction: a plain write commits at once.
    insert("after");
    EXPECT_FALSE(inTransaction(d));
}

// During unwinding, inner is destroyed before outer. A KeepWritten inner row is still undone by a
// RollBack outer, while a KeepWritten outer keeps its own row after a RollBack inner undoes the
// inner one.
TEST_F(DbFixture, AGuardLeftByAnExceptionRollsBackUnlessAskedToKeep)
{
    struct Failure {};
    const struct {
        const char *name;
        OnFailure outer, inner;
        int outerRows, innerRows;
    } cases[] = {
        {"both roll back", OnFailure::RollBack, OnFailure::RollBack, 0, 0},
        {"a stage that keeps, inside a guard that rolls back", OnFailure::RollBack, OnFailure::KeepWritten, 0, 0},
        {"both keep", OnFailure::KeepWritten, OnFailure::KeepWritten, 1, 1},
        {"a guard that keeps around a step that rolls back", OnFailure::KeepWritten, OnFailure::RollBack, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        d.execute("DELETE FROM master");
        try {
            auto outer = d.transaction(c.outer);
            d.execute("INSERT INTO master ([river]) VALUES ('outer')");
            auto inner = d.transaction(c.inner);
            d.execute("INSERT INTO master ([river]) VALUES ('inner')");
            throw Failure{};
        } catch (const Failure &) {
        }
        EXPECT_EQ(count("[river]='outer'"), c.outerRows);
        EXPECT_EQ(count("[river]='inner'"), c.innerRows);
    }
    // A single guard without an exception still commits when it goes.
    {
        auto tx = d.transaction();
        d.execute("INSERT INTO master ([river]) VALUES ('normal')");
    }
    EXPECT_EQ(count("[river]='normal'"), 1);
}

TEST(DbOwnership, RowSetsAndStatementsOutliveTheirDatabaseObject)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("t.mdb");
    RowSet rows;
    Statement query;
    {
        Database d = Database::create(path);
        d.execute("CREATE TABLE t (a INTEGER, b TEXT)");
        d.execute("INSERT INTO t VALUES (1, 'one')");
        // rows and query are assigned while d exists and are used after it is gone.
        rows = d.openRowSet("t");
        query = d.prepare("SELECT count(*) FROM t");
    } // the Database object is gone; its connection lives on with its users
    ASSERT_FALSE(rows.eof());
    rows.edit();
    rows.set("b", QStringLiteral("edited"));
    rows.update();
    rows.addNew();
    rows.set("a", 2);
    rows.update();
    ASSERT_TRUE(query.step());
    EXPECT_EQ(query.value(0).toInt(), 2);
    // Assigning empty objects drops their hold on the old connection before the file is opened
    // again.
    rows = RowSet();
    query = Statement();
    Database again = Database::open(path);
    EXPECT_EQ(again.scalar("SELECT b FROM t WHERE a=1").toString(), "edited");

    // A row set that never had a connection says so instead of writing nowhere.
    RowSet none;
    EXPECT_THROW(none.update(), DbError);
}

TEST(DbOwnership, TheStatementCacheNeverPullsAStatementFromUnderItsUser)
{
    QTemporaryDir dir;
    Database d = Database::create(QDir(dir.path()).filePath("t.mdb"));
    d.execute("CREATE TABLE t (a INTEGER)");
    RowSet rows = d.openRowSet("t");
    // Many different statements fill the cache past its limit while a row set writes through it,
    // and a schema change empties it; every write still lands.
    for (int i = 0; i < 300; ++i) {
        rows.addNew();
        rows.set("a", i);
        rows.update();
        d.execute(QStringLiteral("SELECT %1 FROM t").arg(i));
        if (i == 150)
            d.execute("CREATE TABLE u (x INTEGER)");
    }
    EXPECT_EQ(d.scalar("SELECT count(*) FROM t").toInt(), 300);
    // 0 + 1 + ... + 299 = 299 * 300 / 2 = 44850, so each value was written exactly once.
    EXPECT_EQ(d.scalar("SELECT sum(a) FROM t").toInt(), 299 * 300 / 2);
}

TEST(DbFiles, MissingUnreadableAndForeignFilesFailClearly)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + "/none.mdb";
    // open on a missing path throws and, as the next line checks, makes no file.
    EXPECT_THROW(Database::open(missing), DbError);
    EXPECT_FALSE(QFile::exists(missing)); // opening never creates

    const QString text = dir.path() + "/notes.mdb";
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("This is not a database, just some text that happens to be long enough to matter.\n");
    f.close();
    try {
        Database::open(text);
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("not a database")) << e.what();
    }
    QFile g(text);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_TRUE(g.readAll().startsWith("This is not a database")); // untouched

    const QString made = dir.path() + "/new.mdb";
    { Database::create(made); }
    EXPECT_GT(QFile(made).size(), 0);
    // create and createScratch both refuse a path that already exists, while open accepts it.
    EXPECT_THROW(Database::create(made), DbError);
    EXPECT_THROW(Database::createScratch(made), DbError);
    EXPECT_NO_THROW(Database::open(made));

    // A scratch made new is a database on disk at once, kept without the disk's waits, and still
    // rolls back.
    const QString scratch = dir.path() + "/scratch.mdb";
    Database s = Database::createScratch(scratch);
    EXPECT_GT(QFile(scratch).size(), 0);
    // A scratch database uses an in-memory journal and synchronous 0. It still carries the
    // application id checked against the fixed value below, and the rollback that follows shows it
    // still undoes writes.
    EXPECT_EQ(s.scalar("PRAGMA journal_mode").toString(), "memory");
    EXPECT_EQ(s.scalar("PRAGMA synchronous").toInt(), 0);
    EXPECT_EQ(s.scalar("PRAGMA application_id").toLongLong(), 1414352204);
    s.execute("CREATE TABLE t (a INTEGER)");
    {
        auto tx = s.transaction();
        s.execute("INSERT INTO t VALUES (1)");
        tx.rollback();
    }
    EXPECT_EQ(s.scalar("SELECT count(*) FROM t").toInt(), 0);
}

TEST(DbSchema, SystemDatabaseHasEveryTableAndThePipeArchRows)
{
    QTemporaryDir dir;
    const QString p = dir.path() + "/tambril.mdb";
    schema::createSystemDatabase(p);
    Database d = Database::open(p);
    for (const QString &t : schema::requiredTables())
        EXPECT_TRUE(d.hasTable(t)) << t.toStdString();
    EXPECT_EQ(d.fieldNames("water elevation").size(), 27u); // 26 fixed columns and SEQ
    // pipearch is the only table created with rows, so every other table is checked for zero rows.
    EXPECT_EQ(d.scalar("SELECT [area] FROM pipearch WHERE [RISE]=38").toDouble(), 11.6);
    for (const QString &t : d.tables()) {
        if (t != "pipearch") {
            // bracket(t) quotes each name, since table names such as "water elevation" contain
            // blanks.
            EXPECT_EQ(d.scalar("SELECT count(*) FROM " + bracket(t)).toInt(), 0) << t.toStdString();
        }
    }
    EXPECT_EQ(schema::waterElevationFields(5).size(), 32u);
    EXPECT_EQ(schema::projectWorkingFields(5, 10).size(), 16u);
    EXPECT_EQ(schema::projectWorkingFields(3, 2).size(), 14u);
    EXPECT_EQ(schema::hec2WorkingFields(2).back().name, "Prof 2");
}

// What a person types into a grid cell, by the column's type: numbers checked before anything is
// written, an emptied cell stored as Null.
TEST(DbCells, TypedTextBecomesTheColumnsValueOrIsRefused)
{
    using tambril::db::cellValueFromText;
    struct Case {
        FieldType type;
        const char *typed;
        bool accepted;
        QVariant value;
    };
    // Single accepts blanks around the number and an exponent, and stores an empty cell as Null.
    // It refuses trailing letters and a decimal comma. Double refuses "inf". Integer refuses 2.5
    // and 40000, while Long takes 40000. Text is kept with its leading blank, and Boolean takes
    // "Yes".
    const Case cases[] = {
        {FieldType::Single, " 812.5 ", true, 812.5},
        {FieldType::Single, "-3e2", true, -300.0},
        {FieldType::Single, "", true, QVariant()},
        {FieldType::Single, "abc", false, QVariant()},
        {FieldType::Single, "12abc", false, QVariant()},
        {FieldType::Single, "1,5", false, QVariant()},
        {FieldType::Double, "inf", false, QVariant()},
        {FieldType::Integer, "500", true, qlonglong(500)},
        {FieldType::Integer, "2.5", false, QVariant()},
        {FieldType::Integer, "40000", false, QVariant()},
        {FieldType::Long, "40000", true, qlonglong(40000)},
        {FieldType::Text, " Bridge-Up", true, QStringLiteral(" Bridge-Up")},
        {FieldType::Boolean, "Yes", true, true},
        {FieldType::Boolean, "maybe", false, QVariant()},
    };
    for (const Case &c : cases) {
        const auto cell = cellValueFromText(QStringLiteral("Low Chord"), c.type, QString::fromUtf8(c.typed));
        EXPECT_EQ(cell.accepted, c.accepted) << c.typed;
        EXPECT_EQ(cell.value, c.value) << c.typed;
        // A refusal message is present exactly when the text is refused, and it names the column
        // given.
        EXPECT_EQ(cell.refusal.isEmpty(), c.accepted) << c.typed;
        if (!c.accepted) {
            EXPECT_TRUE(cell.refusal.contains(QStringLiteral("Low Chord"))) << cell.refusal.toStdString();
        }
    }
}
