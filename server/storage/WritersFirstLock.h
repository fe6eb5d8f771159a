// A shared lock whose one writer goes before readers that come after it:
// once the writer asks, new readers wait and it waits only for the readers
// already in. (The system's reader-writer lock lets a stream of readers
// keep a writer out for as long as they keep coming.)
#pragma once

#include <condition_variable>
#include <mutex>

namespace ranking::server {

class WritersFirstLock
{
public:
    void lock_shared()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return writersWaiting_ == 0 && !writing_; });
        ++readers_;
    }
    void unlock_shared()
    {
        std::lock_guard lock(mutex_);
        if (--readers_ == 0 && writersWaiting_ > 0) changed_.notify_all();
    }
    void lock()
    {
        std::unique_lock lock(mutex_);
        ++writersWaiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return readers_ == 0 && !writing_; });
        --writersWaiting_;
        writing_ = true;
    }
    void unlock()
    {
        std::lock_guard lock(mutex_);
        writing_ = false;
        changed_.notify_all();
    }

    // Waits until a writer is waiting for the readers in (for tests that
    // drive a commit against a reader).
    void waitForWaitingWriter()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return writersWaiting_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int readers_ = 0;
    int writersWaiting_ = 0;
    bool writing_ = false;
};

} // namespace ranking::server
