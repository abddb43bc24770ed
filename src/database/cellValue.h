// A value typed into a grid cell, turned into what its column stores: numbers are checked before
// anything is written, so a word typed into a numeric column is refused with a message instead of
// being stored as 0 or as text.
#pragma once

#include "database/database.h"

namespace tambril::db {

struct CellValue {
    bool accepted = false;
    Value value;     // Null for an emptied cell
    QString refusal; // why a refused text cannot be stored
};

CellValue cellValueFromText(const QString &column, FieldType type, const QString &typed);

} // namespace tambril::db
