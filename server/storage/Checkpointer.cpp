/*
 * Watched connections report the log's size when they commit; once it reaches kLogPages, committed
 * sets due_ and wakes run, which checkpoints over a connection of its own. mutex_ guards the two
 * flags that pass between the threads.
 */
#include "server/storage/Checkpointer.h"

#include <pthread.h>

#include "server/storage/Schema.h"

namespace ranking::server {

namespace {

// As SQLite's own default: a checkpoint once the log holds this many pages.
constexpr int kLogPages = 1000;

} // namespace

std::unique_ptr<Checkpointer> Checkpointer::start(const std::string& path, std::string& error)
{
    auto connection = Connection::open(path, error);
    if (!connection || !prepareConnection(*connection, error)) return nullptr;
    return std::unique_ptr<Checkpointer>(new Checkpointer(std::move(connection)));
}

Checkpointer::Checkpointer(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)), thread_([this] { run(); })
{}

Checkpointer::~Checkpointer()
{
    {
        // A checkpoint under way is waited for by the join; one only due is dropped, as run tests
        // stopping_ first.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wanted_.notify_one();
    thread_.join();
}

void Checkpointer::watch(Connection& connection)
{
    // The callback holds this object, which must therefore outlive the connection's commits.
    connection.onCommit([this](int logPages) { committed(logPages); });
}

void Checkpointer::committed(int logPages)
{
    if (logPages < kLogPages) return;
    {
        std::lock_guard lock(mutex_);
        due_ = true;
    }
    wanted_.notify_one();
}

void Checkpointer::run()
{
    pthread_setname_np(pthread_self(), "ranking-ckpt");
    std::unique_lock lock(mutex_);
    for (;;) {
        wanted_.wait(lock, [this] { return due_ || stopping_; });
        if (stopping_) return;
        // Cleared before the copying, which runs unlocked: a commit meanwhile can set it again for
        // another round without waiting.
        due_ = false;
        lock.unlock();
        connection_->checkpoint();
        lock.lock();
    }
}

} // namespace ranking::server
