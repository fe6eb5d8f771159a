// The game under test as a child process, its output kept in a log file.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace playthrough {

class GameProcess
{
public:
    GameProcess() = default;
    // Ends the game if it still runs.
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Starts the command with standard output and error in `logPath`; false
    // with the reason when it cannot.
    bool start(const std::vector<std::string>& command, const std::string& logPath, std::string& error);

    pid_t pid() const { return _pid; }
    // False once it has ended (then `exitDescription` says how).
    bool running();
    // Waits up to `seconds` for the end; true when it ended.
    bool waitForExit(double seconds);
    bool exitedCleanly() const { return _ended && _status == 0; }
    std::string exitDescription() const;
    // SIGTERM, then SIGKILL when it does not end within a few seconds.
    void stop();

private:
    pid_t _pid = 0;
    bool _ended = false;
    int _status = 0;
    bool _signalled = false;
};

} // namespace playthrough
