#include "extraction/waterElevation.h"

#include "database/schema.h"

#include <vector>

namespace tambril {

namespace {
const QString kCreateError = QStringLiteral("ERROR: Create database...");
const QString kFillError = QStringLiteral("ERROR: Get Report File...");
} // namespace

void buildWaterElevationTable(db::Database &db, int profileCount, Extraction &extraction)
{
    extraction.extractError.clear();
    try {
        // The shipped database names the table in lower case; any spelling is the same table.
        if (db.hasTable(QStringLiteral("Water Elevation")))
            db.execute(QStringLiteral("DROP TABLE [Water Elevation]"));
        db.createTable(QStringLiteral("Water Elevation"), schema::waterElevationFields(qMax(0, profileCount)));
    } catch (const db::DbError &) {
        extraction.extractError = kCreateError;
    }
}

void buildWaterElevationTable(const ProgramPaths &paths, int profileCount, Extraction &extraction)
{
    extraction.extractError.clear();
    try {
        db::Database db = db::Database::open(paths.systemDatabase());
        buildWaterElevationTable(db, profileCount, extraction);
    } catch (const db::DbError &) {
        extraction.extractError = kCreateError;
    }
}

void fillWaterElevation(db::Database &db, int profileCount, Extraction &extraction)
{
    try {
        auto tx = db.transaction();
        db.execute(QStringLiteral(
            "INSERT INTO [water elevation] ([River],[Reach],[River Station],[Structure],[length chnl],[min ch el],"
            "[culv ws out],[culv inv el dn],[culv ws in],[culv inv el up],[culv q],[culv weir],[culvert shape],"
            "[culvert chart],[seq],[prof 1]) Select [River],[Reach],[River Station],[Structure],[length chnl],"
            "[min ch el],[culv ws out],[culv inv el dn],[culv ws in],[culv inv el up],[culv q],[q weir],"
            "[culvert shape],[culvert chart],[seq],[ws elev] From master Where [profno]=1"));

        // Row ids of Water Elevation in the order the profiles' rows pair with them.
        std::vector<qint64> rows;
        {
            db::Statement s = db.prepare(QStringLiteral("SELECT rowid FROM [water elevation] ORDER BY [SEQ],[structure]"));
            while (s.step())
                rows.push_back(s.value(0).toLongLong());
        }
        if (rows.empty())
            return;

        db::Statement select = db.prepare(
            QStringLiteral("SELECT [ws elev] FROM master WHERE [profno]=? ORDER BY [SEQ],[structure]"));
        std::vector<db::Value> elevations;
        for (int k = 2; k <= profileCount; ++k) {
            elevations.clear();
            select.reset();
            select.bind(1, db::Value(k));
            while (select.step())
                elevations.push_back(select.value(0));
            if (elevations.empty())
                continue; // a profile without rows stays empty
            if (elevations.size() != rows.size()) {
                extraction.extractError = kFillError;
                return;
            }
            db::Statement update = db.prepare(
                QStringLiteral("UPDATE [water elevation] SET [prof %1]=? WHERE rowid=?").arg(k));
            for (size_t i = 0; i < rows.size(); ++i) {
                update.bind(1, elevations[i]).bind(2, db::Value(rows[i]));
                update.run();
            }
        }
    } catch (const db::DbError &) {
        extraction.extractError = kFillError;
    }
}

} // namespace tambril
