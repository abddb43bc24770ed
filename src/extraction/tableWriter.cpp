#include "extraction/tableWriter.h"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

namespace tambril {

TableWriter::TableWriter(db::Database &db) : db_(db)
{
    if (db::Database::threadsAllowed() && !db.inTransaction()) {
        try {
            own_.emplace(db.openAnother());
            // The caller's reads wait only for the commit: what is written stays in the writer's
            // cache until then instead of going to the file, which would lock readers out.
            own_->holdWritesUntilCommit();
            threaded_ = true;
        } catch (const db::DbError &) {
            // No second connection to be had: written on the caller's thread instead, which
            // says its own failures.
            own_.reset();
        }
    }
    if (threaded_) {
        worker_ = std::thread([this] { workThrough(); });
        return;
    }
    try {
        inline_.emplace(db_, db::OnFailure::KeepWritten);
    } catch (const db::DbError &e) {
        failure_ = e.describe();
    }
}

TableWriter::~TableWriter()
{
    finish();
}

void TableWriter::doWork(db::Database &db, const std::function<void(db::Database &)> &work)
{
    // After a failure nothing more is written: later work may rest on what failed.
    if (failure_)
        return;
    try {
        work(db);
    } catch (const db::DbError &e) {
        failure_ = e.describe();
    } catch (const std::exception &e) {
        failure_ = QString::fromLocal8Bit(e.what());
    }
}

void TableWriter::workThrough()
{
    std::optional<db::Transaction> tx;
    try {
        tx.emplace(*own_, db::OnFailure::KeepWritten);
    } catch (const db::DbError &e) {
        failure_ = e.describe();
    }
    for (;;) {
        std::function<void(db::Database &)> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty())
                break;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // failure_ is this thread's alone until finish() joins it.
        doWork(*own_, work);
        // What the work held (copies of rows) is let go on the caller's thread, which is done with
        // its own work by the time the writer's last tables are written.
        try {
            std::lock_guard lock(mutex_);
            spent_.push_back(std::move(work));
        } catch (const std::bad_alloc &) {
            // let go here, then
        }
        done_.notify_one();
    }
    bool abandoned = false;
    {
        std::lock_guard lock(mutex_);
        abandoned = abandoned_;
    }
    if (tx) {
        try {
            if (abandoned)
                tx->rollback();
            else
                tx->commit();
        } catch (const db::DbError &e) {
            if (!failure_)
                failure_ = e.describe();
        }
    }
    {
        std::lock_guard lock(mutex_);
        workedThrough_ = true;
    }
    done_.notify_one();
}

void TableWriter::give(std::function<void(db::Database &)> work)
{
    if (finished_)
        throw std::logic_error("TableWriter: work given after finish()");
    if (!threaded_) {
        doWork(db_, work);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void TableWriter::write(ModelRows batch, std::initializer_list<ModelTable> tables)
{
    std::vector<std::pair<ModelTable, bool>> parts; // each table, and whether it is emptied first
    for (const ModelTable t : tables)
        parts.emplace_back(t, emptied_.insert(t).second);
    give([batch = std::move(batch), parts](db::Database &db) {
        for (const auto &[table, emptyFirst] : parts) {
            if (emptyFirst)
                writeModelRows(db, batch, {table});
            else
                appendModelRows(db, batch, {table});
        }
    });
}

void TableWriter::rewrite(ModelRows batch, std::initializer_list<ModelTable> tables)
{
    const std::vector<ModelTable> list(tables);
    give([batch = std::move(batch), list](db::Database &db) {
        for (const ModelTable table : list)
            rewriteModelRows(db, batch, {table});
    });
}

void TableWriter::run(std::function<void(db::Database &)> work)
{
    give(std::move(work));
}

std::optional<QString> TableWriter::finish()
{
    if (finished_)
        return failure_;
    finished_ = true;
    if (threaded_) {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_one();
        for (bool last = false; !last;) {
            std::vector<std::function<void(db::Database &)>> spent;
            {
                std::unique_lock lock(mutex_);
                done_.wait(lock, [this] { return workedThrough_ || !spent_.empty(); });
                spent.swap(spent_);
                last = workedThrough_;
            }
        }
        worker_.join();
        own_.reset();
    } else if (inline_) {
        try {
            if (abandoned_)
                inline_->rollback();
            else
                inline_->commit();
        } catch (const db::DbError &e) {
            if (!failure_)
                failure_ = e.describe();
        }
        inline_.reset();
    }
    return failure_;
}

void TableWriter::abandon()
{
    if (finished_)
        return;
    std::deque<std::function<void(db::Database &)>> dropped; // let go here, outside the lock
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        dropped.swap(queue_);
    }
    finish();
}

void RowsHandOff::handOver()
{
    ModelRows batch;
    batch.profileCount = rows_.profileCount;
    // Rows are only ever added while a reader reads; rows taken away (a reader starting over) are
    // not this hand-off's to write.
    if (rows_.master.size() > master_)
        batch.master.assign(rows_.master.begin() + std::ptrdiff_t(master_), rows_.master.end());
    if (rows_.ground.size() > ground_)
        batch.ground.assign(rows_.ground.begin() + std::ptrdiff_t(ground_), rows_.ground.end());
    master_ = std::max(master_, rows_.master.size());
    ground_ = std::max(ground_, rows_.ground.size());
    writer_.write(std::move(batch), {ModelTable::Master, ModelTable::Ground});
}

} // namespace tambril
