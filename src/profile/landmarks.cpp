/*
 * Creates and upgrades the Landmark table, adds a landmark at the window's insert point, fills in
 * save defaults, and translates the grid's three choice columns between shown text and stored
 * values. Each choice column pairs its choices and stored values by position. landmarkChoiceFor
 * maps a stored value to a choice through a loose comparison, and landmarkStoredFor maps a choice
 * back by exact position. Unknown columns and unmatched values pass through as text.
 */
#include "profile/landmarks.h"

#include "database/schema.h"

namespace tambril {

bool addLandMarkTb(db::Database &db)
{
    // createTable reports failure by throwing DbError, which becomes false.
    try {
        db.createTable(QStringLiteral("Landmark"), schema::landmarkFields());
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

bool updateLandMarkTb(db::Database &db)
{
    try {
        QStringList upper;
        // Existing names are upper-cased so the checks ignore how the columns were capitalised.
        for (const QString &name : db.fieldNames(QStringLiteral("landmark")))
            upper << name.toUpper();
        if (!upper.contains(QLatin1String("ADJUSTED")))
            db.execute(QStringLiteral("ALTER TABLE [landmark] ADD [adjusted] TEXT(1)"));
        if (!upper.contains(QLatin1String("UNDERLINE")))
            db.execute(QStringLiteral("ALTER TABLE [landmark] ADD [underline] BIT"));
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

QString landmarkSource()
{
    return QStringLiteral("Select * From landmark ORDER BY [Cumulative Distance]");
}

bool LandmarkWindow::open(db::Database &db) const
{
    // A zero in either coordinate means no insert point was given, and no row is added.
    if (insertX == 0 || insertY == 0)
        return false;
    db::RowSet rs = db.openRowSet(QStringLiteral("landmark"));
    rs.addNew();
    rs.set(QStringLiteral("Cumulative Distance"), double(insertX));
    rs.set(QStringLiteral("Elevation"), double(insertY));
    rs.set(QStringLiteral("Text"), QStringLiteral(" "));
    rs.set(QStringLiteral("Orientation"), QStringLiteral("V"));
    rs.update();
    return true;
}

namespace {

// A Null and a whitespace-only text both count as empty.
bool isEmptyValue(const db::Value &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

struct ChoiceColumn {
    const char *column;
    QStringList choices;
    // Parallel to choices: stored[i] is what choices[i] is saved as.
    QList<db::Value> stored;
};

const std::vector<ChoiceColumn> &choiceColumns()
{
    // Underline is stored as numbers 0 and 1; the other two columns are stored as one letter.
    static const std::vector<ChoiceColumn> columns = {
        {"Orientation", {QStringLiteral("Horizontal"), QStringLiteral("Vertical")}, {QStringLiteral("H"), QStringLiteral("V")}},
        {"Adjusted",
         {QStringLiteral("L/B"), QStringLiteral("Center"), QStringLiteral("R/T")},
         {QStringLiteral("L"), QStringLiteral("C"), QStringLiteral("R")}},
        {"Underline", {QStringLiteral("No"), QStringLiteral("Yes")}, {qlonglong(0), qlonglong(1)}}};
    return columns;
}

const ChoiceColumn *choiceColumn(const QString &column)
{
    // Column names match without regard to case, so "adjusted" finds Adjusted.
    for (const ChoiceColumn &c : choiceColumns())
        if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool sameStored(const db::Value &a, const db::Value &b)
{
    // If either side is text, the comparison is on trimmed text without case, so a stored "v"
    // shows as Vertical. Otherwise only zero against non-zero counts, so a stored -1 and a stored
    // 1 both show Yes.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().trimmed().compare(b.toString().trimmed(), Qt::CaseInsensitive) == 0;
    return (a.toDouble() != 0) == (b.toDouble() != 0);
}

} // namespace

void applyLandmarkSaveDefaults(db::RowSet &row)
{
    const QString orientation = QStringLiteral("Orientation"), adjusted = QStringLiteral("adjusted");
    const QString underline = QStringLiteral("underline");
    // Only a field that exists and is empty is filled; a value already given is kept.
    if (row.hasField(orientation) && isEmptyValue(row.value(orientation)))
        row.set(orientation, QStringLiteral("H"));
    if (row.hasField(adjusted) && isEmptyValue(row.value(adjusted)))
        row.set(adjusted, QStringLiteral("L"));
    if (row.hasField(underline) && isEmptyValue(row.value(underline)))
        row.set(underline, qlonglong(0));
}

QStringList landmarkChoices(const QString &column)
{
    const ChoiceColumn *c = choiceColumn(column);
    return c ? c->choices : QStringList();
}

QString landmarkChoiceFor(const QString &column, const db::Value &stored)
{
    const ChoiceColumn *c = choiceColumn(column);
    // A Null, or a column without choices, is shown as its own text.
    if (!c || stored.isNull())
        return stored.toString();
    for (qsizetype i = 0; i < c->stored.size(); ++i)
        if (sameStored(stored, c->stored[i]))
            return c->choices[i];
    // A stored value that matches no choice, such as "X" in Adjusted, is shown as it stands.
    return stored.toString();
}

db::Value landmarkStoredFor(const QString &column, const QString &choice)
{
    const ChoiceColumn *c = choiceColumn(column);
    if (!c)
        return choice;
    // This is an exact, case-sensitive match on the trimmed text, so "yes" is not found and is
    // stored as the text itself.
    const qsizetype i = c->choices.indexOf(choice.trimmed());
    if (i >= 0)
        return c->stored[i];
    // A blank choice is stored as Null.
    return choice.trimmed().isEmpty() ? db::Value() : db::Value(choice);
}

} // namespace tambril
