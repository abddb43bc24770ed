// Inserts Master-shaped rows through the database layer and straight through SQLite's C API,
// in one run, and prints rows per second for both and the layer's time over the raw time.
#include "database/database.h"
#include "database/schema.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

using namespace tambril;
using Clock = std::chrono::steady_clock;

namespace {

// The sixteen placeholders follow this column list in order, and both timed paths bind by these
// positions, so a change to the list must move the bind indices in both functions.
const char *kInsert =
    "INSERT INTO master ([river],[reach],[River station],[structure],[ws elev],[culv ws out],[culv inv el dn],"
    "[culv ws in],[culv inv el up],[length chnl],[Min Ch El],[Culv Q],[Q Weir],[EgEl],[profno],[seq]) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

double value(int row, int column)
{
    // The row term repeats every 5,000 rows and each column gets its own offset; row 5001, column
    // 5 gives 100 + 1 × 0.37 + 0.055 = 100.425.
    return 100.0 + (row % 5000) * 0.37 + column * 0.011;
}

double throughLayer(const QString &path, int rows)
{
    db::Database d = db::Database::create(path);
    // The file and table are made before the clock starts, so only the inserts are timed.
    d.createTable("master", schema::systemTableFields("master"));
    const auto start = Clock::now();
    {
        // The transaction and statement live in this inner block and are destroyed at its end,
        // before the clock is read, so their teardown counts in the time.
        auto tx = d.transaction();
        db::Statement s = d.prepare(QString::fromLatin1(kInsert));
        const QString river = QStringLiteral("Main Creek"), reach = QStringLiteral("Upper"), blank = QStringLiteral(" ");
        for (int r = 0; r < rows; ++r) {
            s.bind(1, river).bind(2, reach).bind(3, double(r % 5000) + 0.25).bind(4, blank);
            for (int c = 5; c <= 14; ++c)
                s.bind(c, value(r, c));
            // Profile number and sequence come from the row; row 5001 gives profile 2, sequence 2,
            // matching the station 1.25 bound above.
            s.bindInteger(15, r / 5000 + 1).bindInteger(16, r % 5000 + 1);
            s.run();
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double throughSqlite(const QString &path, int rows)
{
    {
        // The table is made through the layer so both runs insert into the same schema; the
        // layer's handle is destroyed before the raw open.
        db::Database d = db::Database::create(path);
        d.createTable("master", schema::systemTableFields("master"));
    }
    sqlite3 *h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    // This runs before the clock starts, so the setting itself is not timed.
    sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    const auto start = Clock::now();
    // One transaction around all rows, as on the layer's side.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(h, kInsert, -1, &s, nullptr);
    for (int r = 0; r < rows; ++r) {
        sqlite3_bind_text(s, 1, "Main Creek", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "Upper", -1, SQLITE_STATIC);
        sqlite3_bind_double(s, 3, double(r % 5000) + 0.25);
        sqlite3_bind_text(s, 4, " ", -1, SQLITE_STATIC);
        for (int c = 5; c <= 14; ++c)
            sqlite3_bind_double(s, c, value(r, c));
        sqlite3_bind_int(s, 15, r / 5000 + 1);
        sqlite3_bind_int(s, 16, r % 5000 + 1);
        sqlite3_step(s);
        // Reset lets the one prepared statement run again with the next row's bindings.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    // Read after COMMIT so the commit is timed, and before close so closing is not.
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_close(h);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    // One million rows unless a count is given.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const double raw = throughSqlite(QDir(dir.path()).filePath("raw.mdb"), rows);
    const double layer = throughLayer(QDir(dir.path()).filePath("layer.mdb"), rows);
    std::printf("db-insert %.0f rows/s\n", rows / layer);
    std::printf("db-insert-raw %.0f rows/s\n", rows / raw);
    // Above 1 the layer is slower; 2.0 s against 1.6 s prints 1.25.
    std::printf("db-insert-ratio %.2f\n", layer / raw);
    return 0;
}
