// Writing the extraction's tables while its stages go on.
//
// Writing the tables costs the engine about as much as reading the model does; on a machine with a
// second core the two need not wait for each other. A TableWriter writes what it is given on a
// thread of its own, through a connection of its own to the database's file, in one transaction
// that ends when the writer finishes. What is given is written in the order given.
#pragma once

#include "database/database.h"
#include "model/modelRows.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace tambril {

// While a writer works the calling thread may read the database, not write to it: a write would
// wait for the writer's transaction. Where a second connection could not write (the caller's
// connection is inside a transaction of its own, the engine was built without threads, the file
// cannot be opened a second time), the writer does each piece of work on the calling thread,
// through the caller's connection, as it is given: the same tables in the end.
class TableWriter {
public:
    explicit TableWriter(db::Database &db);
    // Finishes (the failure, if any, goes unsaid).
    ~TableWriter();
    TableWriter(const TableWriter &) = delete;
    TableWriter &operator=(const TableWriter &) = delete;

    // The rows of `tables` in `batch` appended to those tables; a table is emptied before the first
    // rows given for it (so an empty batch empties it).
    void write(ModelRows batch, std::initializer_list<ModelTable> tables);
    // Rows given before and changed since written again, each to the row of its rowid (every column
    // but river and reach).
    void rewrite(ModelRows batch, std::initializer_list<ModelTable> tables);
    // Any other work on the database, in its turn. Throws db::DbError to say it failed.
    void run(std::function<void(db::Database &)> work);

    // Waits for everything given and commits it, letting go on the calling thread of what the
    // written work held meanwhile. What was written before a failure is kept and what was given
    // after it is not written. The engine's message of the first failure, if any.
    std::optional<QString> finish();

    // Whether the writing goes on beside the caller (false: on the caller's thread).
    bool onItsOwnThread() const { return threaded_; }

private:
    void give(std::function<void(db::Database &)> work);
    void doWork(db::Database &db, const std::function<void(db::Database &)> &work);
    void workThrough();

    db::Database &db_;
    std::optional<db::Database> own_;        // the writer's connection, when it has a thread
    std::optional<db::Transaction> inline_; // on the caller's connection, when the writer has no thread
    std::set<ModelTable> emptied_;           // tables given rows already (the caller's side)
    bool threaded_ = false;
    bool finished_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(db::Database &)>> queue_;
    std::condition_variable done_;                        // work done, or all of it
    std::vector<std::function<void(db::Database &)>> spent_; // done, for the caller to let go
    bool workedThrough_ = false;
    bool closing_ = false;
    std::optional<QString> failure_;
    std::thread worker_;
};

// Hands the rows a reader reads to a writer in batches as they come: Master's rows and the ground
// points, the tables a reader fills at length. A batch is a copy: the reader's rows stay the
// stages' own, and the stages may go on changing them.
class RowsHandOff {
public:
    RowsHandOff(TableWriter &writer, const ModelRows &rows) : writer_(writer), rows_(rows) {}
    // Hands over what was read since the last batch once there is a batch's worth.
    void ifDue()
    {
        if (rows_.master.size() - master_ >= kBatch || rows_.ground.size() - ground_ >= kBatch)
            handOver();
    }
    // Hands over what is left (the tables are emptied when nothing was read).
    void rest() { handOver(); }
    // Master's rows handed over so far: Master's i-th row is the table's row i + 1.
    size_t masterHandedOver() const { return master_; }

private:
    static constexpr size_t kBatch = 4096;
    void handOver();

    TableWriter &writer_;
    const ModelRows &rows_;
    size_t master_ = 0, ground_ = 0;
};

} // namespace tambril
