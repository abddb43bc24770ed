/*
 * Wraps the SQLite engine for the rest of the system. A Connection owns the engine handle and
 * three caches: field lists by table, prepared statements by SQL text, and multi-row insert
 * statements by shape; any schema change empties all three. SQL passes through translate before it
 * is prepared, which reports the parameter indexes holding single-precision or LIKE values, and
 * Statement binds those by these rules. BulkInsert gathers rows into multi-row INSERTs, RowSet
 * copies a query's rows into memory and edits, adds and deletes through rowid, and Transaction
 * nests by savepoints. Database opens or creates the file and hands these out, all sharing one
 * Connection.
 */
#include "database/database.h"

#include "base/numbers.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace tambril::db {

QString DbError::describe() const
{
    // Without an engine code only the text is given; otherwise, for example, "constraint failed
    // (SQLite error 19)".
    if (code_ == 0)
        return text();
    return QStringLiteral("%1 (SQLite error %2)").arg(text()).arg(code_);
}

namespace {

QString engineMessage(sqlite3 *h)
{
    // A null handle is what sqlite3_open_v2 leaves when it could not allocate one, hence the
    // memory message and code.
    return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
}

int engineCode(sqlite3 *h)
{
    return h ? sqlite3_extended_errcode(h) : SQLITE_NOMEM;
}

// The stored form of a value in a single column.
void singleFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    // The numeric type converts text that looks like a number, so tsingle('5.99') is normalized
    // like 5.99. Other text and blobs come back unchanged, and NULL stays NULL.
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, normalizeSingle(sqlite3_value_double(v)));
        return;
    default:
        sqlite3_result_value(ctx, v);
    }
}

Value columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return Value(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        // The byte count is used instead of the terminating zero, so text holding a zero byte is
        // read whole.
        return Value(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                       sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
        return Value(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
    default:
        return Value();
    }
}

bool startsWithSelect(const QString &source)
{
    const QString s = source.trimmed();
    // The word must end at the sixth character: "SELECT*" and "select a" pass, "SELECTED" does
    // not.
    return s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && (s.size() == 6 || !s[6].isLetterOrNumber());
}

QString unbracketName(QString name)
{
    name = name.trimmed();
    // Only one outer pair of brackets is removed: "[My Table]" gives "My Table".
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// What a bound value is to the engine.
enum class ValueKind { Null, Real, Integer, Bool, Blob, Text };

ValueKind valueKind(const Value &v)
{
    if (v.isNull())
        return ValueKind::Null;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Real;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return ValueKind::Integer;
    case QMetaType::Bool:
        return ValueKind::Bool;
    case QMetaType::QByteArray:
        return ValueKind::Blob;
    // Every other type, a QString included, is bound as text through toString.
    default:
        return ValueKind::Text;
    }
}

Value stored(FieldType type, const Value &v)
{
    if (v.isNull())
        return v;
    switch (type) {
    case FieldType::Single:
        // A number's text in a single column becomes the number; text that does not parse is kept
        // as text.
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            return ok ? Value(normalizeSingle(d)) : v;
        }
        return Value(normalizeSingle(v.toDouble()));
    case FieldType::Integer:
    case FieldType::Long:
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return Value(qlonglong(roundHalfEven(v.toDouble())));
        return v;
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::Bool)
            return Value(qlonglong(v.toBool() ? 1 : 0));
        return v;
    default:
        return v;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Connection: the engine handle with its statement and schema caches.

struct Connection {
    sqlite3 *handle = nullptr;
    QString path;
    int transactionDepth = 0;
    bool scratch = false; // opened or made a scratch
    // Keyed by the lower-cased table name, so any spelling of a table finds the same entry. A
    // table that does not exist is cached as an empty list until the next schema change.
    std::map<QString, std::vector<Field>> schemaCache;
    // Prepared statements of execute() and the row sets' writes, by text. Users hold a share, so
    // emptying the cache (at its size limit, or when the schema changes) never pulls a statement
    // from under one.
    std::map<QString, std::shared_ptr<Statement>> statementCache;
    std::map<QString, std::shared_ptr<Statement>> rowsCache; // the bulk inserts' statements
    // At this size a cache is emptied whole, not trimmed, before the next statement is added.
    static constexpr size_t kStatementCacheSize = 64;

    ~Connection()
    {
        // The statements go first so the cached ones finalize while the handle is still open; one
        // still shared elsewhere finalizes later, which close_v2 permits.
        statementCache.clear();
        rowsCache.clear(); // a bulk insert still holding one finalizes it after the close (close_v2)
        if (handle)
            sqlite3_close_v2(handle);
    }

    [[noreturn]] void fail(const QString &context = QString()) const
    {
        // The engine's last message for this handle, prefixed by the context when one is given.
        QString msg = engineMessage(handle);
        if (!context.isEmpty())
            msg = context + QStringLiteral(": ") + msg;
        throw DbError(msg.toStdString(), engineCode(handle));
    }

    void exec(const char *sql)
    {
        char *err = nullptr;
        // The error text sqlite3_exec returns is preferred to the handle's message, and it must be
        // freed with sqlite3_free; freeing a null pointer does nothing.
        if (sqlite3_exec(handle, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = err ? QString::fromUtf8(err) : engineMessage(handle);
            sqlite3_free(err);
            throw DbError(msg.toStdString(), engineCode(handle));
        }
    }

    void schemaChanged()
    {
        // Cached statements and translations were built against the old tables and field types, so
        // none of them is reused after a change.
        schemaCache.clear();
        statementCache.clear();
        rowsCache.clear();
    }

    std::vector<Field> fields(const QString &table)
    {
        const QString key = table.toLower();
        auto it = schemaCache.find(key);
        if (it != schemaCache.end())
            return it->second;
        std::vector<Field> out;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)").arg(bracket(table)).toUtf8();
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            fail();
        // Columns 1 and 2 of table_info are the name and the declared type; a column with no
        // declared type gives an empty string.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Field f;
            f.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
            const char *decl = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2));
            f.type = fieldTypeOf(QString::fromUtf8(decl ? decl : ""), &f.size);
            out.push_back(f);
        }
        sqlite3_finalize(stmt);
        schemaCache.emplace(key, out);
        return out;
    }

    Statement prepare(const QString &sql)
    {
        Translation t = translate(sql, [this](const QString &table) { return fields(table); });
        // SELECT ... INTO needs a CREATE and a copy, which a single prepared statement cannot
        // hold, so it is refused here.
        if (!t.intoTable.isEmpty())
            throw DbError("SELECT ... INTO runs through execute");
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = t.sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            fail();
        return Statement(stmt, std::move(t));
    }

    // "head VALUES (?,...)" for `rows` rows of `columns` values: the dialect reads one row, and
    // every further row assigns the same columns.
    Statement prepareRows(const QString &head, int columns, int rows)
    {
        QString row = QStringLiteral("(");
        for (int c = 0; c < columns; ++c)
            row += c ? QStringLiteral(",?") : QStringLiteral("?");
        row += QLatin1Char(')');
        // Only the first row is translated. Example: 2 columns and 3 rows with single parameter 2
        // give "(?,?),(?,?),(?,?)", and the copies of that row raise singleParams to {2, 4, 6}.
        // LIKE parameters are refused because they would not be repeated per row.
        Translation t = translate(head + QStringLiteral(" VALUES ") + row,
                                  [this](const QString &table) { return fields(table); });
        if (!t.intoTable.isEmpty() || !t.likeParams.empty())
            throw DbError("a bulk insert takes plain values");
        QString sql = t.sql;
        // rows must be at least 1; BulkInsert never asks for fewer.
        sql.reserve(sql.size() + (rows - 1) * (row.size() + 1));
        const std::vector<int> single = t.singleParams;
        for (int r = 1; r < rows; ++r) {
            sql += QLatin1Char(',');
            sql += row;
            for (const int i : single)
                t.singleParams.push_back(i + r * columns);
        }
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            fail();
        t.sql = sql;
        return Statement(stmt, std::move(t));
    }

    // A bulk insert's statement of `rows` rows, prepared once for all the inserts of its shape.
    std::shared_ptr<Statement> cachedRows(const QString &head, int columns, int rows)
    {
        // The unit separator keeps the three parts from running together, so a head ending in a
        // digit cannot share a key with another shape.
        const QString key = QStringLiteral("%1\x1f%2\x1f%3").arg(head).arg(columns).arg(rows);
        auto it = rowsCache.find(key);
        if (it != rowsCache.end())
            return it->second;
        if (rowsCache.size() >= kStatementCacheSize)
            rowsCache.clear();
        auto stmt = std::make_shared<Statement>(prepareRows(head, columns, rows));
        rowsCache.emplace(key, stmt);
        return stmt;
    }

    std::shared_ptr<Statement> cached(const QString &sql)
    {
        auto it = statementCache.find(sql);
        if (it != statementCache.end()) {
            // A statement left mid-row by its last user is reset before reuse; the engine keeps
            // its bindings over the reset.
            it->second->reset();
            return it->second;
        }
        if (statementCache.size() >= kStatementCacheSize)
            statementCache.clear();
        auto stmt = std::make_shared<Statement>(prepare(sql));
        statementCache.emplace(sql, stmt);
        return stmt;
    }

    void execute(const QString &sql, const Params &params)
    {
        // Translated once here only to choose the path; the prepare paths translate the text
        // again.
        const Translation t = translate(sql, [this](const QString &table) { return fields(table); });
        if (!t.intoTable.isEmpty()) {
            selectInto(t, params);
            return;
        }
        // A statement that changes the schema is not cached, since running it is what makes the
        // caches stale.
        if (t.changesSchema) {
            Statement s = prepare(sql);
            s.bindAll(params);
            s.run();
            schemaChanged();
            return;
        }
        const auto s = cached(sql);
        s->bindAll(params);
        s->run();
    }

    // Creates the table from the query's columns with their declared types (text columns keep
    // their case rule), then copies the rows in the query's order.
    void selectInto(const Translation &t, const Params &params)
    {
        // A second translation with no field lookup. Its likeParams are those of the first, so
        // LIKE parameters are still bound as patterns.
        Translation select = translate(t.sql, {});
        select.likeParams = t.likeParams;
        sqlite3_stmt *raw = nullptr;
        const QByteArray text = select.sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
            fail();
        // The prepared query is never stepped; it gives only the names and declared types of the
        // result columns.
        Statement query(raw, select);
        QString columnsSql;
        QStringList used;
        for (int i = 0; i < query.columnCount(); ++i) {
            QString name = query.columnName(i);
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            // A qualified name "t.x" becomes "x" unless it is bracketed.
            if (dot >= 0 && !name.startsWith(QLatin1Char('[')))
                name = name.mid(dot + 1);
            QString unique = name;
            // Duplicate names get a number, compared without case: "x", "X", "x" give "x", "X1",
            // "x2".
            for (int k = 1; used.contains(unique, Qt::CaseInsensitive); ++k)
                unique = name + QString::number(k);
            used << unique;
            // The engine gives a declared type only for a column taken straight from a table; an
            // expression's column is created untyped.
            const char *decl = sqlite3_column_decltype(raw, i);
            if (!columnsSql.isEmpty())
                columnsSql += QStringLiteral(", ");
            columnsSql += bracket(unique);
            if (decl && *decl)
                columnsSql += QLatin1Char(' ') + sqliteColumnType(QString::fromUtf8(decl));
        }
        const QString create = QStringLiteral("CREATE TABLE %1 (%2)").arg(bracket(t.intoTable), columnsSql);
        exec(create.toUtf8().constData());
        // The new table must be visible to later field lookups, so the caches go before the copy.
        schemaChanged();
        sqlite3_stmt *insert = nullptr;
        // INSERT INTO ... SELECT runs the query a second time, now inside the engine.
        const QByteArray insertSql = (QStringLiteral("INSERT INTO %1 ").arg(bracket(t.intoTable)) + select.sql).toUtf8();
        if (sqlite3_prepare_v2(handle, insertSql.constData(), int(insertSql.size()), &insert, nullptr) != SQLITE_OK)
            fail();
        Statement copy(insert, select);
        copy.bindAll(params);
        copy.run();
    }
};

// ---------------------------------------------------------------------------------------------
// Statement

Statement::Statement(sqlite3_stmt *stmt, Translation translation, std::shared_ptr<Connection> owner)
    : owner_(std::move(owner)), stmt_(stmt), translation_(std::move(translation))
{
    const int count = stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0;
    // One slot more than the parameter count, so a 1-based index is used directly. Indexes outside
    // 1..count in the translation are ignored.
    kinds_.assign(size_t(count) + 1, 0);
    texts_.resize(size_t(count) + 1);
    for (int i : translation_.singleParams)
        if (i > 0 && i <= count)
            kinds_[size_t(i)] |= kSingle;
    for (int i : translation_.likeParams)
        if (i > 0 && i <= count)
            kinds_[size_t(i)] |= kLike;
}

Statement::Statement(Statement &&other) noexcept
    : owner_(std::move(other.owner_)), stmt_(std::exchange(other.stmt_, nullptr)),
      translation_(std::move(other.translation_)), kinds_(std::move(other.kinds_)), texts_(std::move(other.texts_)),
      readTexts_(std::move(other.readTexts_))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // The statement this one held is finalized before the other's is taken; the other is left
        // holding none.
        if (stmt_)
            sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        translation_ = std::move(other.translation_);
        kinds_ = std::move(other.kinds_);
        texts_ = std::move(other.texts_);
        readTexts_ = std::move(other.readTexts_);
        owner_ = std::move(other.owner_);
    }
    return *this;
}

Statement::~Statement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

void Statement::fail() const
{
    throw DbError(engineMessage(sqlite3_db_handle(stmt_)).toStdString(), engineCode(sqlite3_db_handle(stmt_)));
}

// A single-precision parameter stores its normalized value, whatever number type reached it.
Statement &Statement::bind(int index, double value)
{
    if (isSingleParam(index))
        value = normalizeSingle(value);
    // The held text of a former text binding is dropped, so a later bind of that same string is
    // not taken as still in place.
    forgetText(index);
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bind(int index, const QString &value)
{
    const unsigned char kind = kindOf(index);
    // Numeric text bound to a single column is bound as the number; text that does not parse falls
    // through to a text binding.
    if (kind & kSingle) {
        bool ok = false;
        const double d = value.trimmed().toDouble(&ok);
        if (ok)
            return bind(index, d);
    }
    if (index > 0 && size_t(index) < texts_.size()) {
        BoundText &bound = texts_[size_t(index)];
        // The same shared text, still held here, is still what the engine has: bindings stay
        // over a reset.
        if (!bound.utf8.isNull() && bound.text.isSharedWith(value) && bound.text.constData() == value.constData() &&
            bound.text.size() == value.size())
            return *this;
        bound.text = value;
        bound.utf8 = ((kind & kLike) ? likePattern(value) : value).toUtf8();
        // An empty QString binds '', not NULL: the engine would read a null pointer as NULL.
        if (bound.utf8.isNull())
            bound.utf8 = QByteArray("", 0);
        // The bytes live in texts_ until the parameter is bound again or the statement goes.
        if (sqlite3_bind_text(stmt_, index, bound.utf8.constData(), int(bound.utf8.size()), SQLITE_STATIC) !=
            SQLITE_OK) {
            bound = {};
            fail();
        }
        return *this;
    }
    // An index the statement lacks has no slot in texts_; the engine then copies the bytes, and
    // reports an out-of-range index itself.
    const QByteArray utf8 = ((kind & kLike) ? likePattern(value) : value).toUtf8();
    if (sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bindHeldText(int index, const QString &text, const QByteArray &utf8)
{
    // The caller's utf8 is bound in place, so those bytes must outlive the binding; parameters
    // that need conversion go through bind() instead.
    if (kindOf(index) != 0) // a number column's text, a LIKE pattern: converted as bind() does
        return bind(index, text);
    forgetText(index);
    if (sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC) != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bindInteger(int index, qint64 value)
{
    // A single column always receives a double, so a whole number is normalized as well.
    if (isSingleParam(index))
        return bind(index, double(value));
    forgetText(index);
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bindNull(int index)
{
    forgetText(index);
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bind(int index, const Value &value)
{
    switch (valueKind(value)) {
    case ValueKind::Null:
        return bindNull(index);
    case ValueKind::Real:
        return bind(index, value.toDouble());
    case ValueKind::Integer:
        return bindInteger(index, value.toLongLong());
    case ValueKind::Bool:
        forgetText(index);
        // A bool is bound as the integer 1 or 0.
        if (sqlite3_bind_int(stmt_, index, value.toBool() ? 1 : 0) != SQLITE_OK)
            fail();
        return *this;
    case ValueKind::Blob: {
        forgetText(index);
        const QByteArray b = value.toByteArray();
        if (sqlite3_bind_blob(stmt_, index, b.constData(), int(b.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            fail();
        return *this;
    }
    default:
        return bind(index, value.toString());
    }
}

Statement &Statement::bindAll(const Params &params)
{
    // params[0] goes to parameter 1.
    for (size_t i = 0; i < params.size(); ++i)
        bind(int(i + 1), params[i]);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message and code are read before the reset, which leaves the statement reusable.
    const QString msg = engineMessage(sqlite3_db_handle(stmt_));
    const int code = engineCode(sqlite3_db_handle(stmt_));
    sqlite3_reset(stmt_);
    throw DbError(msg.toStdString(), code);
}

void Statement::run()
{
    while (step()) {
    }
    // Reset after the last row so the statement can run again and holds no read position in the
    // meantime.
    sqlite3_reset(stmt_);
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Value Statement::value(int column) const
{
    return columnValue(stmt_, column);
}

double Statement::number(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    if (!p)
        return QString();
    const int n = sqlite3_column_bytes(stmt_, column);
    // The first 64 columns remember the last text read. When the bytes are unchanged, the same
    // shared QString is returned, which avoids decoding it again and lets bind() see it as already
    // bound. The null test makes a first empty text, whose bytes match the empty cache, still set
    // it.
    if (column < 0 || column >= 64)
        return QString::fromUtf8(p, n);
    if (size_t(column) >= readTexts_.size())
        readTexts_.resize(size_t(column) + 1);
    ReadText &last = readTexts_[size_t(column)];
    if (last.utf8.size() != n || std::memcmp(last.utf8.constData(), p, size_t(n)) != 0 || last.text.isNull()) {
        last.utf8 = QByteArray(p, n);
        last.text = QString::fromUtf8(p, n);
    }
    return last.text;
}

// ---------------------------------------------------------------------------------------------
// BulkInsert

BulkInsert::BulkInsert(Database &db, const QString &insertHead, int columns, int rowsPerStatement)
    : db_(&db), head_(insertHead), columns_(std::max(1, columns)), rowsPerStatement_(std::max(1, rowsPerStatement)),
      current_(size_t(columns_)), currentText_(size_t(columns_)), currentTextIndex_(size_t(columns_), -1)
{
    // full_ is shared through the connection's cache, so every bulk insert of the same head and
    // shape uses one prepared statement.
    full_ = db.rowsStatement(insertHead, columns_, rowsPerStatement_);
    single_.resize(size_t(columns_));
    // The single flags of the first row's parameters serve every row, since prepareRows repeats
    // them per row.
    for (int c = 0; c < columns_; ++c)
        single_[size_t(c)] = full_->isSingleParam(c + 1);
    lastSingle_.assign(size_t(columns_), LastSingle{0.0, normalizeSingle(0.0)});
    held_.reserve(size_t(columns_) * size_t(rowsPerStatement_));
}

BulkInsert::BulkInsert(BulkInsert &&other) noexcept
    : db_(other.db_), head_(std::move(other.head_)), columns_(other.columns_), rowsPerStatement_(other.rowsPerStatement_),
      single_(std::move(other.single_)), lastSingle_(std::move(other.lastSingle_)), full_(std::move(other.full_)), current_(std::move(other.current_)), currentText_(std::move(other.currentText_)),
      currentTextIndex_(std::move(other.currentTextIndex_)), texts_(std::move(other.texts_)),
      held_(std::move(other.held_)), heldRows_(std::exchange(other.heldRows_, 0))
{
}

BulkInsert &BulkInsert::operator=(BulkInsert &&other)
{
    if (this != &other) {
        // The rows this object still holds are written before it takes over the other's.
        flush();
        db_ = other.db_;
        head_ = std::move(other.head_);
        columns_ = other.columns_;
        rowsPerStatement_ = other.rowsPerStatement_;
        single_ = std::move(other.single_);
        lastSingle_ = std::move(other.lastSingle_);
        full_ = std::move(other.full_);
        current_ = std::move(other.current_);
        currentText_ = std::move(other.currentText_);
        currentTextIndex_ = std::move(other.currentTextIndex_);
        texts_ = std::move(other.texts_);
        held_ = std::move(other.held_);
        heldRows_ = std::exchange(other.heldRows_, 0);
    }
    return *this;
}

BulkInsert::~BulkInsert()
{
    try {
        flush();
    } catch (const DbError &) {
        // Leaving with the rows not written: whoever stopped the stage has said why.
    }
}

Statement BulkInsert::statementFor(int rows)
{
    // A partial last batch gets its own statement of exactly that many rows, prepared outside the
    // cache.
    return db_->prepareRows(head_, columns_, rows);
}

std::shared_ptr<Statement> Database::rowsStatement(const QString &insertHead, int columns, int rows)
{
    return conn().cachedRows(insertHead, columns, rows);
}

BulkInsert &BulkInsert::bind(int column, double value)
{
    // Columns are 1-based; at() throws std::out_of_range for one outside 1..columns.
    Cell &c = current_.at(size_t(column - 1));
    c.kind = Cell::Kind::Real;
    c.real = value;
    return *this;
}

BulkInsert &BulkInsert::bind(int column, const QString &value)
{
    const size_t c = size_t(column - 1);
    current_.at(c).kind = Cell::Kind::Text;
    QString &text = currentText_[c];
    // The same text again (a river name over thousands of rows) is held once. The same characters
    // (a copy of the text held, a literal, an empty text) are that text: the copy held here keeps
    // them from changing.
    if (!(text.size() == value.size() && text.constData() == value.constData()) && text != value) {
        text = value;
        currentTextIndex_[c] = -1;
    }
    return *this;
}

BulkInsert &BulkInsert::bindInteger(int column, qint64 value)
{
    Cell &c = current_.at(size_t(column - 1));
    c.kind = Cell::Kind::Integer;
    c.integer = value;
    return *this;
}

BulkInsert &BulkInsert::bindNull(int column)
{
    current_.at(size_t(column - 1)).kind = Cell::Kind::Null;
    return *this;
}

BulkInsert &BulkInsert::bind(int column, const Value &value)
{
    switch (valueKind(value)) {
    case ValueKind::Null:
        return bindNull(column);
    case ValueKind::Real:
        return bind(column, value.toDouble());
    case ValueKind::Integer:
    case ValueKind::Bool:
        // A bool goes in as the integer 1 or 0.
        return bindInteger(column, value.toLongLong());
    default:
        return bind(column, value.toString());
    }
}

BulkInsert &BulkInsert::bindAll(const Params &values)
{
    for (size_t i = 0; i < values.size(); ++i)
        bind(int(i + 1), values[i]);
    return *this;
}

void BulkInsert::addRow()
{
    // A cell keeps its kind and value after addRow, so a column not bound again repeats the
    // previous row's value.
    for (size_t c = 0; c < current_.size(); ++c) {
        Cell &cell = current_[c];
        if (cell.kind != Cell::Kind::Text)
            continue;
        // A text is converted to UTF-8 and held only when it changed since the last row: one river
        // name over a thousand rows is held once per batch.
        if (currentTextIndex_[c] < 0) {
            QByteArray utf8 = currentText_[c].toUtf8();
            if (utf8.isNull())
                utf8 = QByteArray("", 0);
            currentTextIndex_[c] = int(texts_.size());
            texts_.push_back({currentText_[c], std::move(utf8)});
        }
        cell.text = currentTextIndex_[c];
    }
    held_.insert(held_.end(), current_.begin(), current_.end());
    // Example: with 100 rows per statement, rows 100 and 200 are written here, and flush writes
    // the remaining 50 of 250.
    if (++heldRows_ == rowsPerStatement_)
        write(*full_, heldRows_);
}

void BulkInsert::flush()
{
    if (heldRows_ == 0)
        return;
    if (heldRows_ == rowsPerStatement_) {
        write(*full_, heldRows_);
        return;
    }
    Statement rest = statementFor(heldRows_);
    write(rest, heldRows_);
}

double BulkInsert::stored(size_t column, double value)
{
    // The same bits: -0 and 0 are stored apart, as normalizeSingle keeps them.
    LastSingle &last = lastSingle_[column];
    // Only the last value of each column is remembered, so runs of one value skip normalizeSingle;
    // the bytewise compare also matches a NaN with itself.
    if (std::memcmp(&last.value, &value, sizeof value) != 0)
        last = {value, normalizeSingle(value)};
    return last.stored;
}

void BulkInsert::write(Statement &s, int rows)
{
    // The values go to the engine directly: the statement's parameters are only ever bound here,
    // and which columns store single-precision values is known once for all rows.
    sqlite3_stmt *stmt = s.stmt_;
    const size_t n = size_t(rows) * size_t(columns_);
    size_t column = 0;
    for (size_t i = 0; i < n; ++i, ++column) {
        if (column == size_t(columns_))
            column = 0;
        const Cell &c = held_[i];
        // Parameters run across the whole statement: with 3 columns, row 2's first value is
        // parameter 4.
        const int index = int(i) + 1;
        const bool single = single_[column];
        int rc = SQLITE_OK;
        switch (c.kind) {
        case Cell::Kind::Null:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case Cell::Kind::Real:
            rc = sqlite3_bind_double(stmt, index, single ? stored(column, c.real) : c.real);
            break;
        case Cell::Kind::Integer:
            rc = single ? sqlite3_bind_double(stmt, index, normalizeSingle(double(c.integer)))
                        : sqlite3_bind_int64(stmt, index, c.integer);
            break;
        case Cell::Kind::Text: {
            const HeldText &t = texts_[size_t(c.text)];
            if (single) {
                // A number's text in a number column is stored as the number.
                bool ok = false;
                const double d = t.text.trimmed().toDouble(&ok);
                if (ok) {
                    rc = sqlite3_bind_double(stmt, index, normalizeSingle(d));
                    break;
                }
            }
            // SQLITE_STATIC points into texts_, which must stay unchanged until run() below has
            // finished.
            rc = sqlite3_bind_text(stmt, index, t.utf8.constData(), int(t.utf8.size()), SQLITE_STATIC);
            break;
        }
        }
        if (rc != SQLITE_OK)
            s.fail();
    }
    // The held rows are let go before running, so a failing run does not send them again at the
    // next flush.
    held_.clear();
    heldRows_ = 0;
    s.run();
    // The held texts are no longer read: the current row's are held again with the next row.
    texts_.clear();
    std::fill(currentTextIndex_.begin(), currentTextIndex_.end(), -1);
}

// ---------------------------------------------------------------------------------------------
// RowSet

bool RowSet::isEmpty() const
{
    return recordCount() == 0;
}

int RowSet::recordCount() const
{
    return live_;
}

void RowSet::skipDeleted(int direction)
{
    // Moves in the given direction past deleted rows, then clamps to -1 before the first row or
    // rows_.size() after the last.
    while (pos_ >= 0 && pos_ < int(rows_.size()) && deleted_[size_t(pos_)])
        pos_ += direction;
    if (pos_ < 0)
        pos_ = -1;
    if (pos_ > int(rows_.size()))
        pos_ = int(rows_.size());
}

void RowSet::moveFirst()
{
    pos_ = 0;
    skipDeleted(+1);
}

int RowSet::absolutePosition() const
{
    if (pos_ < 0 || live_ == 0)
        return -1;
    // After the last row the position is the live count. Without deleted rows it is pos_ itself.
    // Otherwise live rows before pos_ are counted: with row 1 of 5 deleted and pos_ 3, that gives
    // 2.
    if (pos_ >= int(rows_.size()))
        return live_;
    if (live_ == int(rows_.size()))
        return pos_;
    return int(std::count(deleted_.begin(), deleted_.begin() + pos_, false));
}

void RowSet::setAbsolutePosition(int index)
{
    if (index < 0) {
        pos_ = -1;
        return;
    }
    // An index past the live rows puts the set after its last row.
    if (index >= live_) {
        pos_ = int(rows_.size());
        return;
    }
    // Without deleted rows the place is the index itself; otherwise the live rows are counted.
    if (live_ == int(rows_.size())) {
        pos_ = index;
        return;
    }
    // From the first live row, each step moves on to the next live row, index times.
    pos_ = 0;
    skipDeleted(+1);
    for (int i = 0; i < index; ++i) {
        ++pos_;
        skipDeleted(+1);
    }
}

void RowSet::moveLast()
{
    // On an empty set this is -1, before the first row.
    pos_ = int(rows_.size()) - 1;
    skipDeleted(-1);
}

void RowSet::moveNext()
{
    // After the last row moveNext stays there.
    if (pos_ < int(rows_.size()))
        ++pos_;
    skipDeleted(+1);
}

void RowSet::movePrevious()
{
    if (pos_ >= 0)
        --pos_;
    skipDeleted(-1);
}

int RowSet::fieldIndex(const QString &name) const
{
    // Names are looked up lower-cased; -1 for a name the set lacks.
    return index_.value(name.toLower(), -1);
}

int RowSet::column(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Item not found in this collection: %1").arg(name).toStdString());
    return i;
}

void RowSet::requireRow() const
{
    // A row deleted by remove() is no current record until the cursor moves.
    if (bof() || eof() || deleted_[size_t(pos_)])
        throw DbError("No current record.");
}

FieldType RowSet::typeOf(int index) const
{
    // Columns without a known type are Other, and so is any index beyond the types.
    return size_t(index) < types_.size() ? types_[size_t(index)] : FieldType::Other;
}

Value RowSet::value(int index) const
{
    // A value set during Edit or AddNew is read back before anything is written; in Add mode an
    // untouched column reads as Null.
    if (mode_ != Mode::None && touched_[size_t(index)])
        return buffer_[size_t(index)];
    if (mode_ == Mode::Add)
        return Value();
    requireRow();
    return rows_[size_t(pos_)][size_t(index)];
}

Value RowSet::value(const QString &name) const
{
    return value(column(name));
}

bool RowSet::isNull(const QString &name) const
{
    return value(name).isNull();
}

double RowSet::number(const QString &name) const
{
    const Value v = value(name);
    // Null reads as 0; text is read leniently, so "12abc" gives 12.
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return parseLenient(v.toString());
    return v.toDouble();
}

QString RowSet::text(const QString &name) const
{
    const Value v = value(name);
    if (v.isNull())
        return QString();
    // A double is given in its shortest text, so a stored 2497.116 reads back as "2497.116".
    if (v.typeId() == QMetaType::Double)
        return doubleText(v.toDouble());
    return v.toString();
}

void RowSet::edit()
{
    if (table_.isEmpty())
        throw DbError("This row set cannot be updated.");
    requireRow();
    mode_ = Mode::Edit;
    // Each edit starts with nothing touched; only columns given to set() are written by update().
    buffer_.assign(names_.size(), Value());
    touched_.assign(names_.size(), false);
}

void RowSet::addNew()
{
    if (table_.isEmpty())
        throw DbError("This row set cannot be updated.");
    mode_ = Mode::Add;
    buffer_.assign(names_.size(), Value());
    touched_.assign(names_.size(), false);
}

void RowSet::set(int index, const Value &value)
{
    if (mode_ == Mode::None)
        throw DbError("Update or CancelUpdate without AddNew or Edit.");
    if (index < 0 || index >= int(names_.size()))
        throw DbError("Item not found in this collection.");
    // The value is converted for its column as the engine will store it, so a 2.5 set in an
    // Integer column reads back as 2 before update().
    buffer_[size_t(index)] = stored(typeOf(index), value);
    touched_[size_t(index)] = true;
}

void RowSet::set(const QString &name, const Value &value)
{
    set(column(name), value);
}

void RowSet::cancelUpdate()
{
    mode_ = Mode::None;
}

void RowSet::update()
{
    if (!db_)
        throw DbError("This row set cannot be updated.");
    if (mode_ == Mode::None)
        throw DbError("Update or CancelUpdate without AddNew or Edit.");
    // Only touched columns take part, in column order, matching the placeholders one for one.
    QStringList cols;
    Params params;
    for (qsizetype i = 0; i < names_.size(); ++i)
        if (touched_[size_t(i)]) {
            cols << bracket(names_[i]);
            params.push_back(buffer_[size_t(i)]);
        }
    if (mode_ == Mode::Edit) {
        // An edit that touched nothing writes nothing and still ends the edit.
        if (!cols.isEmpty()) {
            QString sql = QStringLiteral("UPDATE %1 SET ").arg(bracket(table_));
            for (qsizetype i = 0; i < cols.size(); ++i)
                sql += (i ? QStringLiteral(", ") : QString()) + cols[i] + QStringLiteral("=?");
            sql += QStringLiteral(" WHERE rowid=?");
            params.push_back(Value(qlonglong(rowids_[size_t(pos_)])));
            const auto s = db_->cached(sql);
            s->bindAll(params);
            s->run();
            // The in-memory row takes the values written, so it agrees with the table without
            // being read back.
            auto &row = rows_[size_t(pos_)];
            for (qsizetype i = 0; i < names_.size(); ++i)
                if (touched_[size_t(i)])
                    row[size_t(i)] = buffer_[size_t(i)];
        }
    } else {
        QString sql;
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(bracket(table_));
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(bracket(table_), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
        const auto s = db_->cached(sql);
        s->bindAll(params);
        s->run();
        // The new row holds only the values set; columns left to the table's defaults read as Null
        // here.
        std::vector<Value> row(size_t(names_.size()));
        for (qsizetype i = 0; i < names_.size(); ++i)
            if (touched_[size_t(i)])
                row[size_t(i)] = buffer_[size_t(i)];
        // A cursor that was after the last row stays after the last row, now one further on;
        // otherwise it does not move.
        const bool wasAfterLast = pos_ >= int(rows_.size());
        rows_.push_back(std::move(row));
        rowids_.push_back(sqlite3_last_insert_rowid(db_->handle));
        deleted_.push_back(false);
        ++live_;
        if (wasAfterLast)
            pos_ = int(rows_.size());
    }
    mode_ = Mode::None;
}

void RowSet::remove()
{
    if (table_.isEmpty())
        throw DbError("This row set cannot be updated.");
    requireRow();
    const auto s = db_->cached(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(bracket(table_)));
    s->bind(1, Value(qlonglong(rowids_[size_t(pos_)])));
    s->run();
    // The row stays in rows_, marked deleted, so the positions of the other rows do not shift.
    deleted_[size_t(pos_)] = true;
    --live_;
}

// ---------------------------------------------------------------------------------------------
// Transaction

Transaction::Transaction(Database &db, OnFailure onFailure)
    : db_(db.c_), onFailure_(onFailure), level_(db.conn().transactionDepth),
      exceptions_(std::uncaught_exceptions())
{
    // The outermost level opens a real transaction; nested levels are savepoints named by their
    // level, tambril_1, tambril_2 and so on.
    if (level_ == 0)
        db_->exec("BEGIN");
    else
        db_->exec(QStringLiteral("SAVEPOINT tambril_%1").arg(level_).toUtf8().constData());
    ++db_->transactionDepth;
}

Transaction::~Transaction() noexcept(false)
{
    if (!open_)
        return;
    // Only an exception thrown after this object was made counts; one already in flight at its
    // construction does not.
    const bool unwinding = std::uncaught_exceptions() > exceptions_;
    if (!unwinding) {
        commit(); // a failed commit throws: the caller must not take the work as saved
        return;
    }
    try {
        if (onFailure_ == OnFailure::KeepWritten)
            commit();
        else
            rollback();
    } catch (const DbError &) {
        // Already leaving by an exception that says what went wrong; the engine has ended the
        // transaction itself when it could not commit or roll back.
    }
}

void Transaction::commit()
{
    if (!open_)
        return;
    // Closed and counted out before the engine is asked, so a failing COMMIT still leaves the
    // depth right and this object closed.
    open_ = false;
    --db_->transactionDepth;
    if (level_ > 0) {
        // Releasing a savepoint folds its work into the enclosing level; nothing is on disk until
        // the outermost commit.
        db_->exec(QStringLiteral("RELEASE tambril_%1").arg(level_).toUtf8().constData());
        return;
    }
    try {
        db_->exec("COMMIT");
    } catch (const DbError &) {
        // A commit refused (disk full, I/O error) leaves nothing half-open behind it.
        if (!sqlite3_get_autocommit(db_->handle))
            sqlite3_exec(db_->handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Transaction::rollback()
{
    if (!open_)
        return;
    open_ = false;
    --db_->transactionDepth;
    if (level_ > 0) {
        const QByteArray sp = QStringLiteral("tambril_%1").arg(level_).toUtf8();
        // ROLLBACK TO undoes the work but keeps the savepoint open, so it is released after.
        db_->exec(("ROLLBACK TO " + sp).constData());
        db_->exec(("RELEASE " + sp).constData());
        return;
    }
    db_->exec("ROLLBACK");
}

// ---------------------------------------------------------------------------------------------
// Database

namespace {

std::shared_ptr<Connection> connect(const QString &path, int flags)
{
    auto c = std::make_shared<Connection>();
    c->path = path;
    const QByteArray p = path.toUtf8();
    // The handle can be set even when opening fails; the Connection's destructor closes it as c
    // goes out of scope with the exception.
    if (sqlite3_open_v2(p.constData(), &c->handle, flags, nullptr) != SQLITE_OK) {
        const QString msg = engineMessage(c->handle);
        throw DbError(QStringLiteral("%1: %2").arg(path, msg).toStdString(), engineCode(c->handle));
    }
    sqlite3_extended_result_codes(c->handle, 1);
    // Waits up to 5000 ms for a lock held by another connection before reporting busy.
    sqlite3_busy_timeout(c->handle, 5000);
    // tsingle is registered on every connection, so SQL that translate writes with it runs on any
    // Database.
    sqlite3_create_function(c->handle, "tsingle", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            singleFunction, nullptr, nullptr);
    return c;
}

} // namespace

Database::Database(std::shared_ptr<Connection> c) : c_(std::move(c)) {}
Database::Database(Database &&other) noexcept = default;
Database &Database::operator=(Database &&other) noexcept = default;
Database::~Database() = default;

Connection &Database::conn() const
{
    // After close() every call that needs the connection throws this instead of dereferencing
    // null.
    if (!c_)
        throw DbError("The database is closed.");
    return *c_;
}

int Database::columnLimit()
{
    // Computed once per process from a throwaway in-memory database; 0 when that cannot be opened.
    static const int limit = [] {
        sqlite3 *db = nullptr;
        int n = 0;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) == SQLITE_OK)
            n = sqlite3_limit(db, SQLITE_LIMIT_COLUMN, -1);
        sqlite3_close(db);
        return n;
    }();
    return limit;
}

Database Database::open(const QString &path)
{
    const QFileInfo info(path);
    // Checked first so a missing file gets this message instead of the engine's.
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(path).toStdString());
    auto c = connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    try {
        // A file that is not a database fails here rather than at the first statement.
        c->exec("SELECT count(*) FROM sqlite_master");
        c->exec("PRAGMA synchronous=NORMAL");
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("%1: %2").arg(path, e.text()).toStdString(), e.code());
    }
    return Database(std::move(c));
}

Database Database::openScratch(const QString &path)
{
    Database d = open(path);
    // The file is opened as usual, then given the scratch settings.
    d.useAsScratch();
    return d;
}

namespace {

void makeScratch(Connection &c)
{
    // Journal and data are not synced, and temporary tables stay in memory: quick, but the file is
    // not kept safe if the process or machine stops mid-write.
    c.scratch = true;
    try {
        c.exec("PRAGMA journal_mode=MEMORY");
        c.exec("PRAGMA synchronous=OFF");
        c.exec("PRAGMA temp_store=MEMORY");
        c.exec("PRAGMA cache_size=-131072"); // KiB: up to 128 MiB, taken only as pages are read
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("%1: %2").arg(c.path, e.text()).toStdString(), e.code());
    }
}

std::shared_ptr<Connection> createFile(const QString &path, bool scratch)
{
    // Refuses an existing file, so create never overwrites or adopts one.
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("Database already exists: %1").arg(path).toStdString());
    auto c = connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    if (scratch)
        makeScratch(*c);
    try {
        // Writes the file's first page, so that an empty database is a database on disk.
        c->exec("PRAGMA application_id=1414352204"); // 'TMBL'
        if (!scratch)
            c->exec("PRAGMA synchronous=NORMAL");
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("%1: %2").arg(path, e.text()).toStdString(), e.code());
    }
    return c;
}

} // namespace

void Database::useAsScratch()
{
    makeScratch(conn());
}

Database Database::create(const QString &path)
{
    return Database(createFile(path, false));
}

Database Database::createScratch(const QString &path)
{
    return Database(createFile(path, true));
}

Database Database::openAnother() const
{
    const Connection &c = conn();
    // A second, independent connection to the same file, with the same scratch settings as this
    // one.
    return c.scratch ? openScratch(c.path) : open(c.path);
}

bool Database::inTransaction() const
{
    // The engine's own state is checked too, for a BEGIN run through execute() without a
    // Transaction.
    return conn().transactionDepth > 0 || !sqlite3_get_autocommit(conn().handle);
}

bool Database::threadsAllowed()
{
    return sqlite3_threadsafe() != 0;
}

void Database::holdWritesUntilCommit()
{
    // With spilling off, changed pages stay in memory until commit instead of going to the file
    // early.
    conn().exec("PRAGMA cache_spill=OFF");
}

void Database::close()
{
    // Only this Database's share is dropped; a Statement made by prepare() keeps the connection
    // open until it goes.
    c_.reset();
}

QString Database::path() const
{
    return c_ ? c_->path : QString();
}

sqlite3 *Database::handle() const
{
    return conn().handle;
}

QStringList Database::quickCheck(int maxFindings)
{
    Statement s = conn().prepare(QStringLiteral("PRAGMA quick_check(%1)").arg(std::max(1, maxFindings)));
    QStringList findings;
    while (s.step())
        findings << s.text(0);
    // A healthy file answers with the single row "ok", which is returned as no findings.
    if (findings == QStringList{QStringLiteral("ok")})
        return {};
    return findings;
}

QStringList Database::tables()
{
    QStringList out;
    // The engine's own sqlite_ tables are left out; the rest come in the order they were made.
    Statement s = conn().prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND substr(name,1,7)<>'sqlite_' ORDER BY rowid"));
    while (s.step())
        out << s.text(0);
    return out;
}

QString Database::tableName(const QString &name)
{
    // Case-insensitive: the name as stored is returned, or an empty string when no table matches.
    const QString wanted = unbracketName(name);
    for (const QString &t : tables())
        if (t.compare(wanted, Qt::CaseInsensitive) == 0)
            return t;
    return QString();
}

bool Database::hasTable(const QString &name)
{
    return !tableName(name).isEmpty();
}

std::vector<Field> Database::fields(const QString &table)
{
    return conn().fields(unbracketName(table));
}

QStringList Database::fieldNames(const QString &table)
{
    QStringList out;
    for (const Field &f : fields(table))
        out << f.name;
    return out;
}

bool Database::hasField(const QString &table, const QString &field)
{
    return fieldNames(table).contains(field, Qt::CaseInsensitive);
}

void Database::addField(const QString &table, const Field &field)
{
    Connection &c = conn();
    const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(bracket(unbracketName(table)), bracket(field.name), declaredType(field));
    c.exec(sql.toUtf8().constData());
    c.schemaChanged();
}

void Database::createTable(const QString &name, const std::vector<Field> &fields)
{
    Connection &c = conn();
    QStringList cols;
    for (const Field &f : fields)
        cols << bracket(f.name) + QLatin1Char(' ') + declaredType(f);
    const QString sql = QStringLiteral("CREATE TABLE %1 (%2)").arg(bracket(unbracketName(name)), cols.join(QStringLiteral(", ")));
    c.exec(sql.toUtf8().constData());
    c.schemaChanged();
}

void Database::dropTable(const QString &name)
{
    Connection &c = conn();
    c.exec(QStringLiteral("DROP TABLE %1").arg(bracket(unbracketName(name))).toUtf8().constData());
    c.schemaChanged();
}

void Database::execute(const QString &sql, const Params &params)
{
    conn().execute(sql, params);
}

int Database::changes() const
{
    // Rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
    return sqlite3_changes(conn().handle);
}

Statement Database::prepareRows(const QString &insertHead, int columns, int rows)
{
    Statement s = conn().prepareRows(insertHead, columns, rows);
    // Statements given out carry a share of the connection so it outlives them even after close().
    s.owner_ = c_;
    return s;
}

Statement Database::prepare(const QString &sql)
{
    Statement s = conn().prepare(sql);
    s.owner_ = c_;
    return s;
}

Value Database::scalar(const QString &sql, const Params &params)
{
    // The first column of the first row, or Null without a row; this statement is not cached.
    Statement s = conn().prepare(sql);
    s.bindAll(params);
    return s.step() ? s.value(0) : Value();
}

RowSet Database::openRowSet(const QString &source, const Params &params)
{
    Connection &c = conn();
    RowSet rs;
    rs.db_ = c_;
    QString sql;
    QString baseTable;
    if (startsWithSelect(source)) {
        // A SELECT over one table (no join, no grouping) can be edited: carry the rowid along.
        static const QRegularExpression single(QStringLiteral(
            "^\\s*SELECT\\s+(?!DISTINCT\\b)(.*?)\\s+FROM\\s+(\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*)\\s*(WHERE\\b.*|ORDER\\s+BY\\b.*)?$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const auto m = single.match(source);
        // Editable only for one table with no DISTINCT, no parenthesis in the column list and no
        // JOIN. Example: "SELECT a, b FROM [T] WHERE a > ?" becomes "SELECT rowid AS __rowid, a, b
        // FROM [T] WHERE a > ?".
        if (m.hasMatch() && !m.captured(1).contains(QLatin1Char('(')) && !source.contains(QLatin1String(" JOIN "), Qt::CaseInsensitive)) {
            baseTable = unbracketName(m.captured(2));
            sql = QStringLiteral("SELECT rowid AS __rowid, ") + m.captured(1) + QStringLiteral(" FROM ") + m.captured(2);
            if (!m.captured(3).isEmpty())
                sql += QLatin1Char(' ') + m.captured(3);
        } else {
            sql = source;
        }
    } else {
        // A bare table name reads every column in rowid order, ready to edit.
        baseTable = unbracketName(source);
        sql = QStringLiteral("SELECT rowid AS __rowid, * FROM %1 ORDER BY rowid").arg(bracket(baseTable));
    }
    Statement s = c.prepare(sql);
    s.bindAll(params);
    const int n = s.columnCount();
    const bool withRowid = n > 0 && s.columnName(0) == QLatin1String("__rowid");
    const int first = withRowid ? 1 : 0;
    std::vector<Field> tableFields;
    if (withRowid) {
        // An empty table name here, for a name that is no table, leaves the row set read-only.
        rs.table_ = tableName(baseTable);
        tableFields = c.fields(rs.table_);
    }
    for (int i = first; i < n; ++i) {
        const QString name = s.columnName(i);
        rs.index_.insert(name.toLower(), int(rs.names_.size()));
        rs.names_ << name;
        FieldType type = FieldType::Other;
        for (const Field &f : tableFields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                type = f.type;
        rs.types_.push_back(type);
    }
    while (s.step()) {
        std::vector<Value> row;
        row.reserve(size_t(n - first));
        for (int i = first; i < n; ++i)
            row.push_back(s.value(i));
        rs.rows_.push_back(std::move(row));
        // A read-only set holds rowid 0 for each row; its rows are never written back.
        rs.rowids_.push_back(withRowid ? s.value(0).toLongLong() : 0);
        rs.deleted_.push_back(false);
    }
    rs.live_ = int(rs.rows_.size());
    rs.pos_ = 0; // on the first row; an empty row set is before-first and after-last at once
    return rs;
}

} // namespace tambril::db
