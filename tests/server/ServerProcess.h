// The server executable in a process of its own, as an operator runs it:
// started on a database, serving on a free port it prints, stopped by a
// signal; and its operator's commands, run to their end. Shared by the
// tests and the load tool.
#pragma once

#include <sys/types.h>

#include <chrono>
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

    // Starts `executable` (ostrevan-server) and waits for the line it
    // prints once it serves.
    ServerProcess(const std::string& executable, const std::string& database, const Options& options);
    // Stops it (SIGTERM) unless it has been stopped.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // 0 when the server did not start.
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // The base address it printed.
    const std::string& baseAddress() const { return baseAddress_; }

    // Sends `signal` and waits for the process to end; its wait status.
    int stop(int signal = SIGTERM);
    // Waits for the process to end by itself; its wait status, or -1 when
    // it is still running after `deadline` (a hang).
    int waitForExit(std::chrono::milliseconds deadline);

    // Runs `executable` with `arguments` to its end, its output discarded;
    // its exit status, or -1 when it did not run or end normally.
    static int run(const std::string& executable, const std::vector<std::string>& arguments);

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string baseAddress_;
};

} // namespace ranking::server::test
