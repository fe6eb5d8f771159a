#include "server/storage/ConnectionPool.h"

#include "server/storage/Schema.h"

namespace ranking::server {

std::unique_ptr<ConnectionPool> ConnectionPool::open(const std::string& path, std::size_t size,
                                                     std::string& error, Checkpoints checkpoints)
{
    const bool inMemory = path == ":memory:";
    if (inMemory || size == 0) size = 1;
    std::unique_ptr<ConnectionPool> pool(new ConnectionPool());
    pool->path_ = path;
    for (std::size_t i = 0; i < size; ++i) {
        auto connection = Connection::open(path, error);
        if (!connection) return nullptr;
        // The first connection brings the file up to date before the others
        // set their per-connection options.
        if (i == 0 ? !prepareDatabase(*connection, error) : !prepareConnection(*connection, error))
            return nullptr;
        pool->idle_.push_back(std::move(connection));
    }
    // A database in memory has no log to copy.
    if (checkpoints == Checkpoints::Background && !inMemory) {
        pool->checkpointer_ = Checkpointer::start(path, error);
        if (!pool->checkpointer_) return nullptr;
        for (auto& connection : pool->idle_) pool->checkpointer_->watch(*connection);
    }
    if (pool->idle_.size() > 1) {
        pool->idleWriting_ = std::move(pool->idle_.back());
        pool->idle_.pop_back();
        pool->writing_ = pool->idleWriting_.get();
    }
    return pool;
}

ConnectionPool::~ConnectionPool()
{
    // SQLite copies the write-ahead log back into the file when its last
    // connection closes, and removes it, but not when the file has moved
    // (removed, or renamed away): the log would stay at the path, for a
    // file put there next to be read with its pages. It is copied now into
    // the file it was written for, and emptied.
    Connection* any = idleWriting_ ? idleWriting_.get() : idle_.empty() ? nullptr : idle_.front().get();
    if (any != nullptr && any->fileMoved()) any->checkpointAll();
}

ConnectionPool::Lease ConnectionPool::acquireForWriting()
{
    if (writing_ == nullptr) return acquire();
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return idleWriting_ != nullptr; });
    return Lease(*this, std::move(idleWriting_));
}

ConnectionPool::Lease ConnectionPool::acquire()
{
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty(); });
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
}

void ConnectionPool::giveBack(std::unique_ptr<Connection> connection)
{
    {
        std::lock_guard lock(mutex_);
        if (connection.get() == writing_) {
            idleWriting_ = std::move(connection);
        } else {
            idle_.push_back(std::move(connection));
        }
    }
    returned_.notify_all();
}

} // namespace ranking::server
