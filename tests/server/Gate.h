// Holds a thread at a point of its work until the test opens it: the
// writing thread inside a change, so that the changes queued meanwhile
// share the next transaction.
#pragma once

#include <condition_variable>
#include <mutex>

namespace ranking::server::test {

class Gate
{
public:
    // On the thread to hold: waits until opened.
    void hold()
    {
        std::unique_lock lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void waitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool open_ = false;
};

} // namespace ranking::server::test
