#include "server/storage/WriteQueue.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>
#include <vector>

#include "server/log/ServerLog.h"

namespace ranking::server {

namespace {

// A transaction takes at most this many changes, so the first of them is
// not kept waiting long for the last.
constexpr std::size_t kMostPerTransaction = 32;

// Each change is answered once, whatever the answer's own path throws: the
// writing thread serves on.
void report(WriteQueue::Change& change, bool kept)
{
    try {
        if (change.done) change.done(kept);
    } catch (const std::exception& error) {
        serverLogFailure("writing thread: a reply was lost (%s)", error.what());
    } catch (...) {
        serverLogFailure("writing thread: a reply was lost");
    }
}

} // namespace

void WriteQueue::logIfSlow(std::size_t changes, Clock::time_point start, Clock::time_point began,
                           Clock::time_point changed, Clock::time_point ended) noexcept
{
    // Every change waits for the transaction before it: one that takes long
    // is worth a line, with where its time went. While they keep coming (a
    // machine out of processors) one line in ten seconds, with how many
    // were not written since.
    constexpr auto kSlow = std::chrono::milliseconds(100);
    constexpr auto kQuiet = std::chrono::seconds(10);
    if (ended - start < kSlow) return;
    if (slowLogged_ && ended - *slowLogged_ < kQuiet) {
        ++slowUnlogged_;
        return;
    }
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    serverLog("writing thread: a transaction of %zu changes took %.0f ms (begin %.0f, changes %.0f, commit %.0f; "
              "%ld more over %lld ms since the last such line)",
              changes, ms(ended - start), ms(began - start), ms(changed - began), ms(ended - changed), slowUnlogged_,
              static_cast<long long>(kSlow.count()));
    slowLogged_ = ended;
    slowUnlogged_ = 0;
}

WriteQueue::WriteQueue(ConnectionPool& pool, Steps steps)
    : pool_(pool), steps_(std::move(steps)), thread_([this] { run(); })
{}

WriteQueue::~WriteQueue()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
}

void WriteQueue::push(Change change)
{
    {
        std::lock_guard lock(mutex_);
        changes_.push_back(std::move(change));
    }
    queued_.notify_one();
}

void WriteQueue::run()
{
    pthread_setname_np(pthread_self(), "ranking-writer");
    std::deque<Change> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return stopping_ || !changes_.empty(); });
            if (changes_.empty()) return;
            const auto count = std::min(changes_.size(), kMostPerTransaction);
            // Moved one by one, so a change is either still queued or in
            // the batch, whatever fails.
            try {
                while (batch.size() < count) {
                    batch.push_back(std::move(changes_.front()));
                    changes_.pop_front();
                }
            } catch (const std::exception& error) {
                serverLogFailure("writing thread: %s; serving on", error.what());
            }
        }
        if (!batch.empty()) write(batch);
        batch.clear();
    }
}

void WriteQueue::write(std::deque<Change>& batch)
{
    // Every change is reported not kept unless the commit keeps it.
    std::vector<char> kept;
    bool committed = false;
    try {
        kept.assign(batch.size(), 0);
        auto connection = pool_.acquireForWriting();
        if (!steps_.mayWrite || steps_.mayWrite(*connection)) committed = transact(*connection, batch, kept);
    } catch (const std::exception& error) {
        serverLogFailure("writing thread: %s; serving on", error.what());
        committed = false;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) report(batch[i], committed && i < kept.size() && kept[i] != 0);
}

bool WriteQueue::transact(Connection& connection, std::deque<Change>& batch, std::vector<char>& kept)
{
    // The thread's own steps (begin, the parts' edges, the end, what
    // follows the commits) fail like a command does: the transaction is
    // undone, its changes are answered as failed, and the thread serves
    // on.
    const auto undo = [&](const char* what) {
        serverLogFailure("writing thread: %s; the transaction is undone, serving on", what);
        connection.fail("the writing thread failed");
        connection.finish();
        if (steps_.failed) steps_.failed();
        return false;
    };
    try {
        const auto start = Clock::now();
        connection.begin(Connection::Access::Write);
        if (steps_.began) steps_.began(connection);
        const auto began = Clock::now();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            connection.beginPart();
            batch[i].apply(connection);
            kept[i] = connection.endPart() ? 1 : 0;
        }
        const auto changed = Clock::now();
        const bool committed = steps_.finish ? steps_.finish(connection) : connection.finish();
        logIfSlow(batch.size(), start, began, changed, Clock::now());
        return committed;
    } catch (const std::exception& error) {
        return undo(error.what());
    } catch (...) {
        return undo("an exception of unknown type");
    }
}

} // namespace ranking::server
