#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>

namespace ember {

// Three worker queues for background work (I/O, networking, other). The game
// never creates the pool; the director's reset tears it down if it exists.
class AsyncTaskPool
{
public:
    enum class TaskType { Io = 0, Network = 1, Other = 2, Count = 3 };

    static AsyncTaskPool* getInstance();
    static void destroyInstance();

    // Runs `task` on the queue's worker thread, in order of submission.
    void enqueue(TaskType type, std::function<void()> task);

private:
    class ThreadTasks
    {
    public:
        ThreadTasks();
        ~ThreadTasks();
        void enqueue(std::function<void()> task);

    private:
        void run();

        std::queue<std::function<void()>> _tasks;
        std::mutex _mutex;
        std::condition_variable _condition;
        bool _stop = false;
        std::thread _worker;
    };

    AsyncTaskPool() = default;
    ~AsyncTaskPool();

    ThreadTasks _queues[static_cast<int>(TaskType::Count)];
};

} // namespace ember
