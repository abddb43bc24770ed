// Print Data: the rows of the grid's table on paper, every row and every column, the page header
// and the column headers on every page; columns too wide for one page go on to the pages after.
#pragma once

#include "base/ui.h"
#include "database/database.h"

#include <QPagedPaintDevice>
#include <QString>

namespace tambril::printing {

// "Database Name: " + the database's path + " - Table: " + the row source.
QString printDataHeader(const QString &databasePath, const QString &rowSource);

// The rows of rowSource (a table name or a SELECT statement) on pages of the device. The number
// of pages printed, or -1 with the reason when the rows could not be read or the device refused.
int printData(db::Database &database, const QString &rowSource, const QString &pageHeader, QPagedPaintDevice &device,
              QString *error = nullptr);

// The command: the grid's rows on the device; any failure says "Printing error..." (warning icon)
// with its cause. False when nothing was printed.
bool printDataCommand(const QString &databasePath, const QString &rowSource, QPagedPaintDevice &device, Ui &ui);

} // namespace tambril::printing
