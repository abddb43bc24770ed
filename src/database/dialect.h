// The SQL dialect the system's statements are written in, turned into SQLite's:
// DELETE * FROM, SELECT ... INTO, LIKE with * and ?, ALTER TABLE ... ADD without COLUMN,
// the type names TEXT(n), SINGLE, INTEGER, LONG, BIT, and single-precision columns that keep
// values in their shortest-decimal form.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tambril::db {

enum class FieldType { Text, Single, Double, Integer, Long, Boolean, Other };

struct Field {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;            // text length; 0 for the engine's default
    bool allowEmpty = true;  // kept for the record; every text column takes an empty string
};

// The declared type written into CREATE TABLE for a field ("TEXT(50) COLLATE NOCASE", "SINGLE" ...).
QString declaredType(const Field &field);
// The field type of a declared type read back from the engine.
FieldType fieldTypeOf(const QString &declared, int *size = nullptr);
// A type written in a statement (TEXT(30), SINGLE, BIT ...) with text columns made case-insensitive.
QString sqliteColumnType(const QString &dialectType);

// Square brackets around a name, as every statement writes them.
QString bracket(const QString &name);

struct Translation {
    QString sql;                   // the statement as SQLite takes it
    QString intoTable;             // SELECT ... INTO: the table to create; sql is then the bare SELECT
    std::vector<int> likeParams;   // 1-based parameters used as LIKE patterns (* and ? to convert)
    std::vector<int> singleParams; // 1-based parameters assigned straight to a single column
    bool changesSchema = false;    // CREATE, ALTER, DROP
};

// Columns of a table as the engine has them, for the assignments of INSERT and UPDATE.
using SchemaLookup = std::function<std::vector<Field>(const QString &table)>;

Translation translate(const QString &statement, const SchemaLookup &schema);

// A LIKE pattern of the dialect (* any characters, ? one character) as SQLite's with escape '\'.
QString likePattern(const QString &dialectPattern);

} // namespace tambril::db
