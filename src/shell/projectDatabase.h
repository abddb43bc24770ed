// Project databases: the Working table and its companions saved to a file of the user's choosing,
// an empty one made from scratch, and the checks and upgrades when one is shown.
#pragma once

#include "base/numbers.h"
#include "database/database.h"

#include <QString>
#include <optional>
#include <QStringList>
#include <vector>

namespace tambril {

struct AppState;
class Ui;

// The file a chosen name stands for: the file name's extension (from its last ".") replaced by
// ".mdb", or ".mdb" added; dots in folder names do not count.
QString projectDatabaseFileName(const QString &chosenName);

enum class SaveResult { Saved, Cancelled, Failed };
// Whether an existing file of the chosen name is replaced only after the person says so (Ask), or
// at once (Yes: the project database opened, saved where it came from).
enum class Overwrite { Ask, Yes };

// Saves the shown data (Working, work header, Panel, Landmark, backwater of databaseName) as a new
// project database under the chosen name. An existing file is replaced only after the user says
// so, never when it is the database being shown. A file or folder that cannot be written is
// named and nothing is written. The new file is written beside the chosen name and put in its
// place when complete, so a failed save leaves the chosen name as it was.
SaveResult saveDatabase(AppState &state, const QString &chosenName, Ui &ui, Overwrite overwrite = Overwrite::Ask);

// "Create Blank Database": the answer to "Number of profiles:"; 0 when nothing is to be made
// (an empty answer, or one that is not a positive number, which is told).
int blankDatabaseProfiles(const QString &answer, Ui &ui);
// An empty project database with the given number of profile columns, under the same name rules.
SaveResult createBlankDb(AppState &state, int profiles, const QString &chosenName, Ui &ui);

// The checks and upgrades before the Working table of databaseName is shown: the three newer
// columns of [work header], the Working and work header tables, Panel and Landmark made or brought
// up to date. On failure the user is told, currentFile and databaseName are emptied and false is
// returned; on success state.model.profileCount holds the number of profile columns.
bool OpenProfileTable(AppState &state, Ui &ui);

// The grid's row source for the Working table.
QString workingSource(int modelKind);

// How the grid shows a column of the Working table.
struct WorkingColumnRule {
    bool hidden = false;
    bool editable = false;
    bool highlighted = false; // drawn on light yellow, highlightColour
    QStringList choices;      // the drop-down list, when the column has one
    // The column's title, spelt the same whichever road built the table (the report's, a results
    // file's, HEC-2's or a project database's Working table names its columns in other cases).
    QString title;
    // How its numbers are shown: river stations as the model names them, elevations and distances
    // to two decimals; none for a column of text.
    std::optional<NumberForm> form;
};
constexpr unsigned highlightColour = 0xFFFFC0; // RGB 255, 255, 192
WorkingColumnRule workingColumnRule(const QString &column, int modelKind);

// The sheets' title information in the first row of [work header], as the title dialog shows it.
struct TitleField {
    QString label;  // "Community Name:"
    QString column; // "Community Name"
};
const std::vector<TitleField> &titleFields();
// The first row's text of a column; "" when Null or when the table has no row.
QString titleValue(db::Database &db, const QString &column);
// Stores the text in the first row, adding a row when the table has none.
void storeTitleValue(db::Database &db, const QString &column, const QString &value);
// The sheets' stream title where the model names none: when [work header] has no Stream Name (or
// one filled earlier from another river of the model), the river of Working's first row becomes
// it. Returns that river when it was filled, "" when the title stays as it is.
QString fillStreamTitle(db::Database &db);
// What the person is told of a title so filled.
QString streamTitleNotice(const QString &river);

} // namespace tambril
