/*
 * Runs submitted tasks on background threads, with a separate first-in, first-out queue for each
 * task type. The pool is created on the first request for it, and each queue starts its own worker
 * thread. Submitting wakes that worker, which sleeps while its queue is empty. Destroying the pool
 * stops the workers and drops whatever has not started.
 */
#include "ember/base/AsyncTaskPool.h"

#include <new>

namespace ember {

namespace {
AsyncTaskPool* g_asyncTaskPool = nullptr;
} // namespace

AsyncTaskPool* AsyncTaskPool::getInstance()
{
    if (!g_asyncTaskPool) g_asyncTaskPool = new (std::nothrow) AsyncTaskPool();
    return g_asyncTaskPool;
}

void AsyncTaskPool::destroyInstance()
{
    delete g_asyncTaskPool;
    g_asyncTaskPool = nullptr;
}

AsyncTaskPool::~AsyncTaskPool() = default; // queues stop from the last to the first

void AsyncTaskPool::enqueue(TaskType type, std::function<void()> task)
{
    _queues[static_cast<int>(type)].enqueue(std::move(task));
}

// The worker may run at once; it is the last member declared, so the mutex, condition and stop
// flag already exist.
AsyncTaskPool::ThreadTasks::ThreadTasks()
    : _worker([this] { run(); })
{
}

AsyncTaskPool::ThreadTasks::~ThreadTasks()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
        _tasks = {}; // pending work is dropped, not run
    }
    _condition.notify_all();
    // Waits for a task already running to finish.
    _worker.join();
}

void AsyncTaskPool::ThreadTasks::enqueue(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stop) return;
        _tasks.push(std::move(task));
    }
    _condition.notify_one();
}

void AsyncTaskPool::ThreadTasks::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            if (_stop) return;
            task = std::move(_tasks.front());
            _tasks.pop();
        }
        // Called with the mutex released, so a task can enqueue more work.
        task();
    }
}

} // namespace ember
