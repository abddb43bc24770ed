/*
 * Moves the model's records to and from their database tables. For each record type a members
 * overload hands every member, in column order, to a visitor, and a column list names the same
 * columns in the same order. writeTable binds with Binder behind Presence and OnlyPresent,
 * readTable fills with Reader, and updateTable binds with Binder behind Skipping. onTable maps a
 * ModelTable to the table's name, columns and row vector, so the public functions only choose the
 * tables and whether to empty, append, read or update.
 */
#include "model/modelRows.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace tambril {

namespace {

// ---- One list of columns per table, in the order of its members ---------------------------------
//
// members(v, row) hands every member of a record to v in the order of the table's columns; the
// writer, the reader and the updater all walk the same list.

template <typename V, typename Row>
void members(V &v, Row &m) requires std::is_same_v<std::remove_const_t<Row>, MasterRecord>
{
    v(m.river), v(m.reach), v(m.station), v(m.structure);
    for (auto &value : m.values)
        v(value);
    v(m.culvertShape), v(m.culvertChart), v(m.barrels), v(m.profno), v(m.seq), v(m.depthBlock), v(m.nodeName),
        v(m.culvertFlowType), v(m.highChordUp), v(m.lowChordUp), v(m.highChordDn), v(m.lowChordDn),
        v(m.finalCulvWsIn), v(m.finalCulvWsOut);
}
// Must stay in step with the MasterRecord members overload above: 4 node columns, the 10 result
// columns in MasterValue order, then 14 more, 28 in all. A column added to one list but not the
// other shifts every later parameter.
const QStringList kMasterColumns = {
    "river",          "reach",          "River station",    "structure",         "ws elev",
    "culv ws out",    "culv inv el dn", "culv ws in",       "culv inv el up",    "length chnl",
    "Min Ch El",      "Culv Q",         "Q Weir",           "EgEl",              "culvert shape",
    "Culvert Chart",  "Number of Barrels", "profno",        "seq",               "DepthBlock",
    "NodeName",       "culvert flow type", "high chord up", "low chord up",      "high chord dn",
    "low chord dn",   "Final Culv WS In", "Final Culv WS out"};

// Here structure comes before River station, as in Road but unlike Master, Bank and Culvert;
// kGroundColumns keeps that order.
template <typename V, typename Row>
void members(V &v, Row &g) requires std::is_same_v<std::remove_const_t<Row>, GroundRecord>
{
    v(g.river), v(g.reach), v(g.structure), v(g.station), v(g.pointStation), v(g.elevation), v(g.id);
}
const QStringList kGroundColumns = {"river", "reach", "structure", "River station", "staTion", "elevation", "ID"};

template <typename V, typename Row>
void members(V &v, Row &b) requires std::is_same_v<std::remove_const_t<Row>, BankRecord>
{
    v(b.river), v(b.reach), v(b.station), v(b.structure), v(b.left), v(b.right), v(b.centre), v(b.newCentreLine),
        v(b.highChord), v(b.lowChord);
}
const QStringList kBankColumns = {"river",          "reach",         "River station",  "structure",
                                  "Left Station",   "right Station", "center station", "new centerline station",
                                  "high chord elevation", "low chord elevation"};

template <typename V, typename Row>
void members(V &v, Row &r) requires std::is_same_v<std::remove_const_t<Row>, RoadRecord>
{
    v(r.river), v(r.reach), v(r.structure), v(r.station), v(r.pointStation), v(r.hi), v(r.lo), v(r.id);
}
const QStringList kRoadColumns = {"river", "reach", "structure", "River station", "staTion", "Hi", "Lo", "ID"};

template <typename V, typename Row>
void members(V &v, Row &c) requires std::is_same_v<std::remove_const_t<Row>, CulvertRecord>
{
    v(c.river), v(c.reach), v(c.station), v(c.structure), v(c.rise), v(c.span), v(c.distUp), v(c.deckWidth),
        v(c.culvUpDist), v(c.culvUpLength), v(c.centreLine), v(c.streamElevation), v(c.shape), v(c.depthBlock);
}
const QStringList kCulvertColumns = {"river",         "reach",          "River station",       "structure",
                                     "RISE",          "Span",           "dist up",             "deck width",
                                     "culv up dist",  "culv up length", "center line station", "stream elevation",
                                     "culvert shape", "DepthBlock"};

template <typename V, typename Row>
void members(V &v, Row &c) requires std::is_same_v<std::remove_const_t<Row>, ControlRecord>
{
    v(c.river), v(c.reach), v(c.station);
}
const QStringList kControlColumns = {"river", "reach", "River station"};

template <typename V, typename Row>
void members(V &v, Row &r) requires std::is_same_v<std::remove_const_t<Row>, WaterElevationRecord>
{
    v(r.river), v(r.reach), v(r.station), v(r.structure), v(r.lengthChnl), v(r.cumDist), v(r.minChEl),
        v(r.lowChord), v(r.highChord), v(r.culvWsOut), v(r.culvInvElDn), v(r.culvWsIn), v(r.culvInvElUp),
        v(r.distUp), v(r.deckWidth), v(r.culvUpDist), v(r.culvLength), v(r.culvQ), v(r.culvWeir), v(r.labelLetter),
        v(r.labelText), v(r.culvertShape), v(r.rise), v(r.span), v(r.wselCulvD), v(r.culvertChart);
    for (auto &p : r.prof)
        v(p);
    v(r.seq);
}
// 26 fixed columns, one Prof column per profile, then SEQ. With profileCount 3 that is 30 columns:
// Prof 1 to Prof 3 at positions 27 to 29 and SEQ at 30. Each record's prof must then hold exactly
// 3 values.
QStringList waterElevationColumns(int profileCount)
{
    QStringList columns = {"RIVER",          "REACH",        "River Station",  "Structure",   "Length Chnl",
                           "Cum Dist",       "Min Ch El",    "Low Chord",      "High Chord",  "Culv WS Out",
                           "Culv Inv El Dn", "Culv WS In",   "Culv Inv El Up", "Dist Up",     "Deck Width",
                           "Culv Up Dist",   "Culv Length",  "Culv Q",         "Culv Weir",   "Label Letter",
                           "Label Text",     "Culvert Shape", "RISE",          "SPAN",        "WSEL Culv D",
                           "Culvert Chart"};
    for (int k = 1; k <= profileCount; ++k)
        columns << QStringLiteral("Prof %1").arg(k);
    columns << QStringLiteral("SEQ");
    return columns;
}

template <typename V, typename Row>
void members(V &v, Row &r) requires std::is_same_v<std::remove_const_t<Row>, WorkingRecord>
{
    v(r.river), v(r.reach), v(r.station), v(r.structure), v(r.lengthChnl), v(r.cumDist), v(r.minChEl),
        v(r.lowChord), v(r.highChord), v(r.labelLetter), v(r.labelText);
    for (auto &p : r.prof)
        v(p);
}
// Like Water Elevation's list, but with 11 fixed columns and no SEQ; profileCount 2 gives 13
// columns.
QStringList workingColumns(int profileCount)
{
    QStringList columns = {"river",     "reach",    "river station", "structure",    "length chnl", "cum dist",
                           "min ch el", "low chord", "high chord",   "label letter", "label text"};
    for (int k = 1; k <= profileCount; ++k)
        columns << QStringLiteral("Prof %1").arg(k);
    return columns;
}

// ---- Writing ------------------------------------------------------------------------------------

// Binds members to the parameters of one row, one after another, from `first`. With `nullTexts`
// a null QString is the engine's null (a text column read as null and written back), else an
// empty text.
template <typename Target>
class Binder {
public:
    // Each call binds one parameter and moves index_ on, so the members must arrive in the
    // statement's column order; callers start at 1.
    Binder(Target &target, int first, bool nullTexts = false) : target_(target), index_(first), nullTexts_(nullTexts) {}

    // Only the updaters pass nullTexts. writeTable's Binder keeps the default, so there a null
    // QString is bound as text like any other.
    void operator()(const QString &text)
    {
        if (nullTexts_ && text.isNull())
            target_.bindNull(index_++);
        else
            target_.bind(index_++, text);
    }
    void operator()(const OptionalText &text)
    {
        if (text)
            target_.bind(index_++, *text);
        else
            target_.bindNull(index_++);
    }
    // A number that is not finite is the engine's null.
    void operator()(float value)
    {
        if (std::isfinite(value))
            target_.bind(index_++, double(value));
        else
            target_.bindNull(index_++);
    }
    // A held value goes through the float overload, so an optional holding NaN is also bound as
    // null.
    void operator()(const Single &value)
    {
        if (value)
            (*this)(*value);
        else
            target_.bindNull(index_++);
    }
    void operator()(int value) { target_.bindInteger(index_++, value); }
    void operator()(const std::optional<qint64> &value)
    {
        if (value)
            target_.bindInteger(index_++, *value);
        else
            target_.bindNull(index_++);
    }

private:
    Target &target_;
    int index_;
    bool nullTexts_;
};

// Marks the members that hold a value (what Binder binds as other than null), one after another,
// and counts those marked for the first time.
class Presence {
public:
    // present has one entry per column and is shared across rows, so a column found non-null in an
    // earlier row stays marked.
    Presence(std::vector<char> &present, size_t &marked) : present_(present), marked_(marked) {}

    // A QString always counts as a value, matching Binder without nullTexts. Every record starts
    // with its river text, so at least one column is always marked.
    void operator()(const QString &) { mark(true); }
    void operator()(const OptionalText &text) { mark(text.has_value()); }
    void operator()(float value) { mark(std::isfinite(value)); }
    void operator()(const Single &value) { mark(value && std::isfinite(*value)); }
    void operator()(int) { mark(true); }
    void operator()(const std::optional<qint64> &value) { mark(value.has_value()); }

private:
    // A column is counted only the first time any row gives it a value, so marked reaches
    // present.size() exactly when every column has had one.
    void mark(bool hasValue)
    {
        char &p = present_[i_++];
        if (hasValue && !p) {
            p = 1;
            ++marked_;
        }
    }
    std::vector<char> &present_;
    size_t &marked_;
    size_t i_ = 0;
};

// Hands on only the members marked present.
template <typename Inner>
class OnlyPresent {
public:
    // Around a Binder it binds only the marked columns, so the parameters stay consecutive and
    // their count equals the column count given to BulkInsert.
    OnlyPresent(Inner &inner, const std::vector<char> &present) : inner_(inner), present_(present) {}
    template <typename T>
    void operator()(const T &value)
    {
        if (present_[i_++])
            inner_(value);
    }

private:
    Inner &inner_;
    const std::vector<char> &present_;
    size_t i_ = 0;
};

// {"river", "River station"} gives "[river],[River station]".
QString bracketed(const QStringList &columns)
{
    return QStringLiteral("[") + columns.join(QStringLiteral("],[")) + QStringLiteral("]");
}

// A column that is empty in every row is left out of the INSERT: it is null all the same, and
// nothing is bound for it row after row (the culvert stages' columns of Master, a lid's chords).
template <typename Row>
void writeTable(db::Database &db, const QString &table, const QStringList &columns, const std::vector<Row> &rows,
                bool emptyFirst = true)
{
    // With emptyFirst the table is emptied even when rows is empty, so writing no rows leaves it
    // empty.
    if (emptyFirst)
        db.execute(QStringLiteral("DELETE FROM [%1]").arg(table));
    if (rows.empty())
        return;
    // First pass: find which columns hold a value in any row.
    std::vector<char> present(size_t(columns.size()), 0);
    size_t marked = 0;
    for (const Row &row : rows) {
        Presence mark(present, marked);
        members(mark, row);
        if (marked == present.size())
            break; // every column has a value: the other rows need not be looked at
    }
    QStringList written;
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (present[size_t(c)])
            written << columns[c];
    db::BulkInsert insert(db, QStringLiteral("INSERT INTO [%1] (%2)").arg(table, bracketed(written)),
                          int(written.size()));
    for (const Row &row : rows) {
        // Parameters restart at 1 for each row; unmarked members are skipped, not bound as null.
        Binder<db::BulkInsert> bind(insert, 1);
        OnlyPresent<Binder<db::BulkInsert>> only(bind, present);
        members(only, row);
        insert.addRow();
    }
    insert.flush();
}

// ---- Reading ------------------------------------------------------------------------------------

// Reads members from the columns of the current row, one after another, from `first`.
class Reader {
public:
    // Column 0 of the SELECT is the rowid, so the reader starts at 1.
    Reader(const db::Statement &s, int first) : s_(s), column_(first) {}

    void operator()(QString &text) { text = s_.text(column_++); }
    void operator()(OptionalText &text)
    {
        text = s_.isNull(column_) ? OptionalText() : OptionalText(s_.text(column_));
        ++column_;
    }
    void operator()(float &value)
    {
        // A null number reads as NaN, which Binder and Presence treat as null again when it is
        // written back.
        value = s_.isNull(column_) ? std::numeric_limits<float>::quiet_NaN() : float(s_.number(column_));
        ++column_;
    }
    void operator()(Single &value)
    {
        value = s_.isNull(column_) ? Single() : Single(float(s_.number(column_)));
        ++column_;
    }
    void operator()(int &value) { value = int(s_.value(column_++).toLongLong()); }
    void operator()(std::optional<qint64> &value)
    {
        value = s_.isNull(column_) ? std::optional<qint64>() : std::optional<qint64>(s_.value(column_).toLongLong());
        ++column_;
    }

private:
    const db::Statement &s_;
    int column_;
};

// The rows meeting `condition` (all of them when it is empty), in rowid order, each read into a
// copy of `blank`.
template <typename Row>
std::vector<Row> readTable(db::Database &db, const QString &table, const QStringList &columns, const QString &condition,
                           const Row &blank)
{
    std::vector<Row> rows;
    // An empty condition adds nothing, so every row is read.
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    db::Statement s = db.prepare(
        QStringLiteral("SELECT rowid,%1 FROM [%2]%3 ORDER BY rowid").arg(bracketed(columns), table, where));
    while (s.step()) {
        // Copying blank gives each row the prof size the caller set, so Reader walks exactly the
        // Prof columns the SELECT names.
        Row row = blank;
        // The rowid is kept so that updateTable can later write the row back in place.
        row.rowid = s.value(0).toLongLong();
        Reader read(s, 1);
        members(read, row);
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Updating -----------------------------------------------------------------------------------

// Skips the first `count` members (the node a row belongs to), binds the rest.
template <typename Inner>
class Skipping {
public:
    Skipping(Inner &inner, int count) : inner_(inner), left_(count) {}
    template <typename T>
    void operator()(const T &value)
    {
        if (left_ > 0)
            --left_;
        else
            inner_(value);
    }

private:
    Inner &inner_;
    int left_;
};

// Every column but the first `fixed` (river and reach: a stage never moves a row to another
// stream) of each row, by its rowid.
template <typename Row>
void updateTable(db::Database &db, const QString &table, const QStringList &columns, int fixed,
                 const std::vector<Row> &rows, bool nullTexts)
{
    // One assignment per column after the first fixed. For Master with fixed 2 that is 26
    // assignments, from [River station]=? to [Final Culv WS out]=?.
    QString sets;
    for (qsizetype c = fixed; c < columns.size(); ++c)
        sets += (sets.isEmpty() ? QString() : QStringLiteral(",")) + QStringLiteral("[%1]=?").arg(columns[c]);
    db::Statement s = db.prepare(QStringLiteral("UPDATE [%1] SET %2 WHERE rowid=?").arg(table, sets));
    // The rowid takes the parameter after the last assignment: 28 Master columns minus 2 fixed
    // gives parameters 1 to 26, and the rowid goes at 27.
    const int rowidIndex = int(columns.size()) - fixed + 1;
    for (const Row &row : rows) {
        // Unlike writeTable, every member is bound, so a number without a value overwrites the
        // stored one with null.
        Binder<db::Statement> bind(s, 1, nullTexts);
        Skipping<Binder<db::Statement>> rest(bind, fixed);
        members(rest, row);
        s.bindInteger(rowidIndex, row.rowid);
        s.run();
    }
}

// The Prof columns a table has.
int profileColumns(db::Database &db, const QString &table)
{
    // Any field starting with "Prof ", in any case, counts; Prof 1 to Prof 4 give 4.
    int count = 0;
    for (const QString &f : db.fieldNames(table))
        if (f.startsWith(QLatin1String("Prof "), Qt::CaseInsensitive))
            ++count;
    return count;
}

// Calls f(the table's name, its columns, its rows) for one of the tables.
template <typename Rows, typename F>
void onTable(Rows &rows, ModelTable table, F &&f)
{
    // The name passed is the table's name in the database: GR for Ground, and "Water Elevation"
    // with its space.
    switch (table) {
    case ModelTable::Master:
        return f(QStringLiteral("Master"), kMasterColumns, rows.master);
    case ModelTable::Ground:
        return f(QStringLiteral("GR"), kGroundColumns, rows.ground);
    case ModelTable::Bank:
        return f(QStringLiteral("Bank"), kBankColumns, rows.banks);
    case ModelTable::Road:
        return f(QStringLiteral("Road"), kRoadColumns, rows.roads);
    case ModelTable::Culvert:
        return f(QStringLiteral("Culvert"), kCulvertColumns, rows.culverts);
    case ModelTable::Control:
        return f(QStringLiteral("Control"), kControlColumns, rows.control);
    case ModelTable::WaterElevation:
        // The columns come from rows.profileCount, so that count must equal the prof size of every
        // row written or updated.
        return f(QStringLiteral("Water Elevation"), waterElevationColumns(rows.profileCount), rows.waterElevation);
    }
}

void readRows(db::Database &db, ModelRows &rows, ModelTable table, const QString &condition)
{
    // The count is taken from the table before onTable runs, because onTable builds Water
    // Elevation's column list from it.
    if (table == ModelTable::WaterElevation)
        rows.profileCount = profileColumns(db, QStringLiteral("Water Elevation"));
    onTable(rows, table, [&](const QString &name, const QStringList &columns, auto &list) {
        using Row = typename std::decay_t<decltype(list)>::value_type;
        Row blank;
        // Only Water Elevation's records have a prof vector; if constexpr keeps this line out of
        // the other instantiations.
        if constexpr (std::is_same_v<Row, WaterElevationRecord>)
            blank.prof.resize(size_t(rows.profileCount));
        list = readTable(db, name, columns, condition, blank);
    });
}

} // namespace

namespace {

void writeRows(db::Database &db, const ModelRows &rows, std::initializer_list<ModelTable> tables, bool emptyFirst)
{
    // One transaction covers every named table, and commit is reached only after all of them have
    // been written.
    auto tx = db.transaction(db::OnFailure::KeepWritten);
    for (const ModelTable t : tables)
        onTable(rows, t, [&](const QString &name, const QStringList &columns, const auto &list) {
            writeTable(db, name, columns, list, emptyFirst);
        });
    tx.commit();
}

} // namespace

void writeModelRows(db::Database &db, const ModelRows &rows, std::initializer_list<ModelTable> tables)
{
    writeRows(db, rows, tables, true);
}

void appendModelRows(db::Database &db, const ModelRows &rows, std::initializer_list<ModelTable> tables)
{
    writeRows(db, rows, tables, false);
}

void readModelRows(db::Database &db, ModelRows &rows, std::initializer_list<ModelTable> tables)
{
    // Each named table's vector in rows is replaced by what the table holds.
    for (const ModelTable t : tables)
        readRows(db, rows, t, QString());
}

void readModelRowsWhere(db::Database &db, ModelRows &rows, ModelTable table, const QString &condition)
{
    readRows(db, rows, table, condition);
}

namespace {

void updateRows(db::Database &db, const ModelRows &rows, std::initializer_list<ModelTable> tables, bool nullTexts)
{
    auto tx = db.transaction(db::OnFailure::KeepWritten);
    for (const ModelTable t : tables)
        onTable(rows, t, [&](const QString &name, const QStringList &columns, const auto &list) {
            // With 2 fixed columns, river and reach are neither set nor bound; Skipping drops
            // those first two members.
            updateTable(db, name, columns, 2, list, nullTexts);
        });
    tx.commit();
}

} // namespace

void updateModelRows(db::Database &db, const ModelRows &rows, std::initializer_list<ModelTable> tables)
{
    // nullTexts true: a text read as null goes back as null instead of as an empty text.
    updateRows(db, rows, tables, true);
}

void rewriteModelRows(db::Database &db, const ModelRows &rows, std::initializer_list<ModelTable> tables)
{
    // nullTexts false: a null QString is bound as text, as writeTable binds it.
    updateRows(db, rows, tables, false);
}

void writeWorkingRows(db::Database &db, const std::vector<WorkingRecord> &rows, int profileCount)
{
    // emptyFirst keeps its default, so Working is emptied before the rows go in.
    writeTable(db, QStringLiteral("Working"), workingColumns(profileCount), rows);
}

std::vector<WorkingRecord> readWorkingRows(db::Database &db)
{
    const int profiles = profileColumns(db, QStringLiteral("Working"));
    WorkingRecord blank;
    // Sizing blank from the table's Prof columns makes each record read exactly those columns.
    blank.prof.resize(size_t(profiles));
    return readTable(db, QStringLiteral("Working"), workingColumns(profiles), QString(), blank);
}

} // namespace tambril
