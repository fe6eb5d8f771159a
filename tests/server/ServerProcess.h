// The server executable in a process of its own, as an operator runs it:
// started on a database, serving on a free port it prints, stopped by a
// signal.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

namespace ranking::server::test {

class ServerProcess
{
public:
    struct Options
    {
        // More arguments after "serve DATABASE --port 0".
        std::vector<std::string> arguments;
        // Where the server's log goes; nowhere when empty.
        std::string log;
        // Shell commands run before the server starts, in the shell that
        // becomes it (limits, signal dispositions).
        std::string prelude;
    };

    // Starts the server and waits for the line it prints once it serves.
    ServerProcess(const std::string& database, const Options& options);
    explicit ServerProcess(const std::string& database) : ServerProcess(database, Options {}) {}
    // Stops it (SIGTERM) unless it has been stopped.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // 0 when the server did not start.
    int port() const { return port_; }
    // The base address it printed.
    const std::string& baseAddress() const { return baseAddress_; }

    // Sends `signal` and waits for the process to end; its wait status.
    int stop(int signal = SIGTERM);

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string baseAddress_;
};

} // namespace ranking::server::test
