// One thread makes every change to the database, in the order asked.
// Changes asked for while a transaction runs share the next one, each in a
// part of its own (whole or not at all), so one commit serves them all and
// no request thread ever waits for the write lock. None is reported before
// the commit that keeps it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/storage/ConnectionPool.h"

namespace ranking::server {

class WriteQueue
{
public:
    struct Change
    {
        // Runs inside the transaction; a failure of the connection undoes
        // this change alone.
        std::function<void(Connection&)> apply;
        // After the commit, on the writing thread: whether the change was
        // kept.
        std::function<void(bool kept)> done;
    };

    // What the writing thread does around the changes of each transaction,
    // on its connection.
    struct Steps
    {
        // Before each transaction: whether to write at all. When not, no
        // transaction begins and every change of the batch is answered as
        // not kept.
        std::function<bool(Connection&)> mayWrite;
        // After the transaction begins, before its changes.
        std::function<void(Connection&)> began;
        // Ends the transaction (Connection::finish when not set): whether
        // its changes were committed. Nothing is reported before it.
        std::function<bool(Connection&)> finish;
        // After something outside the changes threw: the transaction was
        // undone and none of its changes kept.
        std::function<void()> failed;
    };

    // Writes through connections of `pool`, one at a time.
    explicit WriteQueue(ConnectionPool& pool, Steps steps = {});
    // Makes the changes still queued, then stops.
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    void push(Change change);

private:
    using Clock = std::chrono::steady_clock;

    void run();
    void write(std::deque<Change>& batch);
    // Makes the batch's changes in one transaction on `connection`, noting
    // in `kept` which parts were kept: whether it was committed.
    bool transact(Connection& connection, std::deque<Change>& batch, std::vector<char>& kept);
    // Logs a transaction that took long (on the writing thread).
    void logIfSlow(std::size_t changes, Clock::time_point start, Clock::time_point began, Clock::time_point changed,
                   Clock::time_point ended) noexcept;

    ConnectionPool& pool_;
    Steps steps_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Change> changes_;
    bool stopping_ = false;
    // The writing thread's: when a slow transaction was last logged, and
    // how many have not been since.
    std::optional<Clock::time_point> slowLogged_;
    long slowUnlogged_ = 0;
    std::thread thread_;
};

} // namespace ranking::server
