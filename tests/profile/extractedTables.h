// A fresh system database with hand-made rows in the tables the readers fill (Master, Bank, GR,
// Road, Culvert, Water Elevation), for the post-processing and Working-table stages.
#pragma once

#include "database/database.h"
#include "database/schema.h"
#include "shell/appState.h"
#include "support/testSupport.h"

#include <utility>
#include <vector>

namespace tambril::test {

using Cells = std::vector<std::pair<QString, db::Value>>;

class ExtractedTables {
public:
    explicit ExtractedTables(int profiles = 2) : db(db::Database::open(copy.path()))
    {
        paths.programFolder = copy.folder();
        model.profileCount = profiles;
        if (db.hasTable(QStringLiteral("Water Elevation")))
            db.execute(QStringLiteral("DROP TABLE [Water Elevation]"));
        db.createTable(QStringLiteral("Water Elevation"), schema::waterElevationFields(profiles));
    }

    void add(const QString &table, const Cells &cells)
    {
        QStringList cols, marks;
        db::Params values;
        for (const auto &[name, value] : cells) {
            cols << db::bracket(name);
            marks << QStringLiteral("?");
            values.push_back(value);
        }
        db.execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)").arg(table, cols.join(','), marks.join(',')), values);
    }

    // Rows of a query as text lines ("NULL" for null, numbers in shortest form).
    QStringList rows(const QString &select) { return dumpRows(db, select); }
    db::Value value(const QString &select) { return db.scalar(select); }

    SystemDatabaseCopy copy;
    ProgramPaths paths;
    OpenModel model;
    Extraction extraction;
    db::Database db;
};

} // namespace tambril::test
