// One thread makes every change to the database, in the order asked.
// Changes asked for while a transaction runs share the next one, each in a
// part of its own (whole or not at all), so one commit serves them all and
// no request thread ever waits for the write lock. None is reported before
// the commit that keeps it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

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

    // Writes through connections of `pool`, one at a time. `committed`, when
    // given, runs on the writing thread after each transaction ends (kept
    // or not), with its connection, before any of its changes is reported.
    explicit WriteQueue(ConnectionPool& pool, std::function<void(Connection&)> committed = {});
    // Makes the changes still queued, then stops.
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    void push(Change change);

private:
    void run();
    void write(std::deque<Change>& batch);

    ConnectionPool& pool_;
    std::function<void(Connection&)> committed_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Change> changes_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ranking::server
