// Copies the write-ahead log back into the database file on a thread of its
// own, so that no commit waits for the copying and the syncs it takes
// (SQLite would do it inside the commit that fills the log).
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/storage/Sqlite.h"

namespace ranking::server {

class Checkpointer
{
public:
    // With a connection of its own to the file at `path`; null on failure,
    // with the reason in `error`.
    static std::unique_ptr<Checkpointer> start(const std::string& path, std::string& error);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Hands `connection`'s checkpoints to this thread.
    void watch(Connection& connection);

private:
    explicit Checkpointer(std::unique_ptr<Connection> connection);
    void committed(int logPages);
    void run();

    std::unique_ptr<Connection> connection_;
    std::mutex mutex_;
    std::condition_variable wanted_;
    bool due_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ranking::server
