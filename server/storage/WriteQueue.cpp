#include "server/storage/WriteQueue.h"

#include <pthread.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace ranking::server {

namespace {

// A transaction takes at most this many changes, so the first of them is
// not kept waiting long for the last.
constexpr std::size_t kMostPerTransaction = 32;

} // namespace

WriteQueue::WriteQueue(ConnectionPool& pool, std::function<void(Connection&)> committed)
    : pool_(pool), committed_(std::move(committed)), thread_([this] { run(); })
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
            std::move(changes_.begin(), changes_.begin() + static_cast<std::ptrdiff_t>(count),
                      std::back_inserter(batch));
            changes_.erase(changes_.begin(), changes_.begin() + static_cast<std::ptrdiff_t>(count));
        }
        write(batch);
        batch.clear();
    }
}

void WriteQueue::write(std::deque<Change>& batch)
{
    std::vector<bool> kept;
    kept.reserve(batch.size());
    bool committed = false;
    {
        auto connection = pool_.acquireForWriting();
        connection->begin(Connection::Access::Write);
        for (auto& change : batch) {
            connection->beginPart();
            change.apply(*connection);
            kept.push_back(connection->endPart());
        }
        committed = connection->finish();
        if (committed_) committed_(*connection);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(committed && kept[i]);
}

} // namespace ranking::server
