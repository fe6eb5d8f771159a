// The connections that request threads share: one per thread at most, each
// lent out to one request at a time.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage/Checkpointer.h"
#include "server/storage/Sqlite.h"

namespace ranking::server {

class ConnectionPool
{
public:
    // Opens `size` connections to the database (one for ":memory:", whose
    // connections would each see a database of their own) and brings its
    // schema up to date. Null on failure, with the reason in `error`.
    //
    // Who copies the write-ahead log back into the file: the connection
    // that commits, inside its commit (SQLite's own way), or a thread of the
    // pool's own, so that no commit waits for it.
    enum class Checkpoints
    {
        OnCommit,
        Background
    };
    static std::unique_ptr<ConnectionPool> open(const std::string& path, std::size_t size, std::string& error,
                                                Checkpoints checkpoints = Checkpoints::OnCommit);
    ~ConnectionPool();

    // A connection lent to one request; it goes back to the pool with the
    // lease.
    class Lease
    {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool_(pool), connection_(std::move(connection))
        {}
        ~Lease() { pool_.giveBack(std::move(connection_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_.get(); }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<Connection> connection_;
    };

    // The database file's path, as opened.
    const std::string& path() const { return path_; }

    // Waits until a connection is free.
    Lease acquire();
    // The same for writing. Of two connections or more, one is kept for
    // writing alone, so what it has cached stays valid from one of its
    // transactions to the next (nothing else writes).
    Lease acquireForWriting();

private:
    ConnectionPool() = default;
    void giveBack(std::unique_ptr<Connection> connection);

    std::string path_;
    // Before the connections, which report to it until they close.
    std::unique_ptr<Checkpointer> checkpointer_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    const Connection* writing_ = nullptr;
    std::unique_ptr<Connection> idleWriting_;
};

} // namespace ranking::server
