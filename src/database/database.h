// The database layer: SQLite through its C API, speaking the statement dialect of the system's
// tables. One Database object is one open connection; it closes when the object goes.
#pragma once

#include "database/dialect.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tambril::db {

// An engine failure; what() is the engine's message.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    DbError(const std::string &message, int engineCode) : std::runtime_error(message), code_(engineCode) {}
    QString text() const { return QString::fromUtf8(what()); }
    // The engine's own (extended) result code; 0 for a failure this layer found itself.
    int code() const { return code_; }
    // The message with the engine's code beside it, for a failure reported after the fact: "disk
    // I/O error (SQLite error 778)"; the message alone when the engine gave no code.
    QString describe() const;

private:
    int code_ = 0;
};

using Value = QVariant; // a null QVariant is the engine's null
using Params = std::vector<Value>;

class Database;
struct Connection; // the open engine connection behind a Database, at a fixed address

// A prepared statement; bind, step, read, reset, step again.
class Statement {
public:
    Statement() = default;
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    bool isValid() const { return stmt_ != nullptr; }

    // Parameters are 1-based, in the order of the '?' marks.
    Statement &bind(int index, const Value &value);
    Statement &bind(int index, double value);
    Statement &bind(int index, const QString &value);
    Statement &bindInteger(int index, qint64 value);
    Statement &bindNull(int index);
    Statement &bindAll(const Params &params);
    // Text whose UTF-8 bytes the caller keeps unchanged until the statement has run: bound as
    // bind(index, text) would bind it.
    Statement &bindHeldText(int index, const QString &text, const QByteArray &utf8);

    bool step();    // true while a row is available
    void run();     // steps to the end and resets, for statements without rows
    void reset();   // ready to run again; bindings are kept

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    Value value(int column) const;
    double number(int column) const;   // 0 for null
    QString text(int column) const;    // empty for null; a column's text repeated from the row before is shared

private:
    friend struct Connection;
    friend class Database;
    friend class BulkInsert;
    Statement(sqlite3_stmt *stmt, Translation translation, std::shared_ptr<Connection> owner = {});
    bool isSingleParam(int index) const { return kindOf(index) & kSingle; }
    bool isLikeParam(int index) const { return kindOf(index) & kLike; }
    unsigned char kindOf(int index) const
    {
        return index > 0 && size_t(index) < kinds_.size() ? kinds_[size_t(index)] : 0;
    }
    // A parameter now bound to something other than the text it held.
    void forgetText(int index)
    {
        if (size_t(index) < texts_.size())
            texts_[size_t(index)] = {};
    }
    [[noreturn]] void fail() const;

    // Statements handed to callers keep their connection open; the connection's own cache does not
    // (it would keep itself alive).
    std::shared_ptr<Connection> owner_;
    sqlite3_stmt *stmt_ = nullptr;
    Translation translation_;
    // What each parameter is, by its 1-based position: a single column's value, a LIKE pattern.
    static constexpr unsigned char kSingle = 1, kLike = 2;
    std::vector<unsigned char> kinds_;
    // The text bound to each parameter and the bytes the engine reads it from: a row that binds
    // the same text again (a river name repeated over thousands of rows) costs nothing.
    struct BoundText {
        QString text;
        QByteArray utf8;
    };
    std::vector<BoundText> texts_;
    // The last text read from each column, by its bytes: a river name read over thousands of rows
    // is made once.
    struct ReadText {
        QByteArray utf8;
        QString text;
    };
    mutable std::vector<ReadText> readTexts_;
};

// Rows added to one table many at a time. Values are bound as through a Statement (a single
// column's value in its stored form) and stay bound for the next row; addRow() takes the row. Rows
// are held until rowsPerStatement of them fill one statement's VALUES, which is run then; flush()
// writes what is held. Rows still held when the object goes are written then, any error aside:
// a stage that stops keeps the rows it read.
class BulkInsert {
public:
    BulkInsert() = default;
    // insertHead: "INSERT INTO [T] ([a],[b],...)", its columns given once.
    BulkInsert(Database &db, const QString &insertHead, int columns, int rowsPerStatement = 64);
    BulkInsert(BulkInsert &&other) noexcept;
    BulkInsert &operator=(BulkInsert &&other);
    ~BulkInsert();

    BulkInsert &bind(int column, double value);
    BulkInsert &bind(int column, const QString &value);
    BulkInsert &bindInteger(int column, qint64 value);
    BulkInsert &bindNull(int column);
    // A value of any kind a Statement takes: null, a number, a whole number, a truth value, text.
    BulkInsert &bind(int column, const Value &value);
    BulkInsert &bindAll(const Params &values);
    void addRow();
    void flush();

private:
    // A held value: texts are kept once, as the engine reads them, while a column repeats them.
    struct Cell {
        enum class Kind : unsigned char { Null, Real, Integer, Text } kind = Kind::Null;
        union {
            double real;
            qint64 integer;
            int text; // index into texts_
        };
        Cell() : integer(0) {}
    };
    struct HeldText {
        QString text;
        QByteArray utf8;
    };
    Statement statementFor(int rows);
    void write(Statement &s, int rows);
    double stored(size_t column, double value); // a single column's value in its stored form

    Database *db_ = nullptr;
    QString head_;
    int columns_ = 0;
    int rowsPerStatement_ = 0;
    std::vector<unsigned char> single_; // 1 for the columns that store single-precision values, by 0-based column
    // Of each single column, the last value written and its stored form: a value repeated from the
    // row before (a node's station over its points or profiles) is not converted again.
    struct LastSingle {
        double value, stored;
    };
    std::vector<LastSingle> lastSingle_;
    std::shared_ptr<Statement> full_; // shared by the bulk inserts of the same shape
    std::vector<Cell> current_;
    std::vector<QString> currentText_; // the text of each column whose current value is one
    std::vector<int> currentTextIndex_; // that text's place in texts_, or -1 while not held
    std::vector<HeldText> texts_;
    std::vector<Cell> held_;
    int heldRows_ = 0;
};

// Rows of a table (in table order) or of a SELECT, held in memory, with a current position.
// A row set over one table can edit, add and delete rows; each change is written at once. A row
// set shares its connection: it stays usable after the Database object it came from is gone.
class RowSet {
public:
    bool bof() const { return pos_ < 0 || live_ == 0; }
    bool eof() const { return pos_ >= int(rows_.size()) || live_ == 0; }
    bool isEmpty() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Number of rows (deleted rows excluded).
    int recordCount() const;
    // The current row's place among the rows (deleted rows excluded), 0-based; -1 before the
    // first row and recordCount() after the last. Moving to a place outside 0..recordCount()-1
    // leaves the row set before the first or after the last row.
    int absolutePosition() const;
    void setAbsolutePosition(int index);

    int fieldCount() const { return int(names_.size()); }
    QString fieldName(int index) const { return names_.at(index); }
    const QStringList &fieldNames() const { return names_; }
    FieldType fieldType(int index) const { return typeOf(index); }
    int fieldIndex(const QString &name) const; // -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    Value value(int index) const;
    Value value(const QString &name) const;
    bool isNull(const QString &name) const;
    double number(const QString &name) const; // 0 for null
    QString text(const QString &name) const;  // empty for null

    void edit();
    void addNew();
    void set(const QString &name, const Value &value);
    void set(int index, const Value &value);
    void update();       // writes the edited or added row
    void cancelUpdate();
    void remove();       // deletes the current row

    const QString &table() const { return table_; }

private:
    friend struct Connection;
    friend class Database;
    int column(const QString &name) const; // throws when absent
    void requireRow() const;
    void skipDeleted(int direction);
    FieldType typeOf(int index) const;

    std::shared_ptr<Connection> db_;
    QString table_;                 // empty when the rows cannot be edited
    QStringList names_;
    QHash<QString, int> index_;     // lower-cased name to position
    std::vector<FieldType> types_;
    std::vector<std::vector<Value>> rows_;
    std::vector<qint64> rowids_;
    std::vector<bool> deleted_;
    int pos_ = -1;
    int live_ = 0;
    enum class Mode { None, Edit, Add } mode_ = Mode::None;
    std::vector<Value> buffer_;
    std::vector<bool> touched_;
};

// What a transaction guard does when it is left by an exception.
enum class OnFailure {
    RollBack,    // undo what the guarded work wrote (the default)
    KeepWritten, // keep it: a stage that stops where it is keeps the rows written so far
};

// Writes are grouped: the outermost guard begins a transaction, a guard inside another is a
// savepoint. A guard commits (or releases its savepoint) when it goes normally; left by an
// exception it rolls back its own part, unless it was made with OnFailure::KeepWritten. Inner
// rollbacks undo only what was written since their guard began. Guards end in the reverse order
// of their making.
class Transaction {
public:
    explicit Transaction(Database &db, OnFailure onFailure = OnFailure::RollBack);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    // Throws when the commit of a guard left normally fails (a full disk): the work is not saved.
    ~Transaction() noexcept(false);
    void commit();
    void rollback();

private:
    std::shared_ptr<Connection> db_;
    OnFailure onFailure_;
    int level_;      // 0 for the outermost guard
    int exceptions_; // exceptions in flight when the guard was made
    bool open_ = true;
};

class Database {
public:
    // An existing database file, read-write. Throws DbError when the file is missing, cannot be
    // opened or is not a database.
    static Database open(const QString &path);
    // A new empty database file; throws when the file exists or cannot be written.
    static Database create(const QString &path);
    // An existing database file that is a scratch, rebuilt from its inputs whenever it is lost: a
    // program's private working copy. Its rollback journal is kept in memory (transactions and
    // savepoints still roll back) and nothing waits for the disk; a crash loses the scratch only.
    // Its page cache holds the whole file.
    static Database openScratch(const QString &path);
    // The same for a database open already.
    void useAsScratch();
    // A new empty database file that is a scratch from its first write: a file that becomes another
    // only once complete, and reaches the disk by its owner's sync, not the engine's.
    static Database createScratch(const QString &path);
    // The most columns a table may have in the engine this program runs on (its column limit, fixed
    // when the engine was built).
    static int columnLimit();
    // A second connection to this database's file, opened as this one was (a scratch's as a
    // scratch): for work on another thread, which may use no connection but its own.
    Database openAnother() const;
    // Whether a transaction of this connection is open: a second connection could not write
    // until it ends.
    bool inTransaction() const;
    // Whether the engine was built to be used from more than one thread (each connection on one
    // thread at a time): without it, openAnother() gives no connection for another thread.
    static bool threadsAllowed();
    // What this connection writes stays in its page cache until the transaction commits instead of
    // spilling to the file part-way, which would lock the file's readers out early. Throws DbError.
    void holdWritesUntilCommit();

    Database(Database &&other) noexcept;
    Database &operator=(Database &&other) noexcept;
    ~Database();
    // Lets go of the connection; it closes once no row set or statement uses it any more.
    void close();
    bool isOpen() const { return c_ != nullptr; }
    QString path() const;

    // The engine's quick integrity check (PRAGMA quick_check): empty for a sound file, else its
    // first findings (at most maxFindings). A file too damaged for the check to run throws DbError.
    QStringList quickCheck(int maxFindings = 5);

    // Tables in the order they were made; names compare without regard to case.
    QStringList tables();
    bool hasTable(const QString &name);
    // Name of the table as stored, or empty.
    QString tableName(const QString &name);
    std::vector<Field> fields(const QString &table);
    QStringList fieldNames(const QString &table);
    bool hasField(const QString &table, const QString &field);
    void addField(const QString &table, const Field &field);
    void createTable(const QString &name, const std::vector<Field> &fields);
    void dropTable(const QString &name);

    // Runs a statement of the dialect; values from outside go in params, never into the text.
    void execute(const QString &sql, const Params &params = {});
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    Statement prepare(const QString &sql);
    // An INSERT of `rows` rows at once: insertHead is "INSERT INTO [T] ([a],[b],...)" with its
    // `columns` columns; the statement's parameters are the rows' values one row after another.
    Statement prepareRows(const QString &insertHead, int columns, int rows);
    // The same statement prepared once and kept for every insert of its shape (bulk inserts bind
    // all of its values each time they run it).
    std::shared_ptr<Statement> rowsStatement(const QString &insertHead, int columns, int rows);
    // A table name (with or without brackets) or a SELECT statement.
    RowSet openRowSet(const QString &source, const Params &params = {});
    // The first column of the first row, or a null value.
    Value scalar(const QString &sql, const Params &params = {});
    Transaction transaction(OnFailure onFailure = OnFailure::RollBack) { return Transaction(*this, onFailure); }

    sqlite3 *handle() const;

private:
    friend class Transaction;
    explicit Database(std::shared_ptr<Connection> c);
    Connection &conn() const;
    std::shared_ptr<Connection> c_;
};

} // namespace tambril::db
