/*
 * Spawns one child process and follows it by polling rather than blocking. running() is the one
 * place that reaps the child; waitForExit() and stop() build on it, and the exit description reads
 * what it stored. Once the end is recorded, the process id is neither waited for nor signalled
 * again.
 */
#include "tools/playthrough/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace playthrough {

GameProcess::~GameProcess()
{
    stop();
}

bool GameProcess::start(const std::vector<std::string>& command, const std::string& logPath, std::string& error)
{
    if (command.empty()) {
        error = "no game command";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open above: standard error duplicates the descriptor just opened, so both
    // streams share one file offset and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const int result = posix_spawnp(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        _pid = 0;
        error = "cannot start " + command[0] + ": " + std::strerror(result);
        return false;
    }
    return true;
}

bool GameProcess::running()
{
    if (_pid <= 0 || _ended) return false;
    int status = 0;
    const pid_t done = ::waitpid(_pid, &status, WNOHANG);
    // A child can be reaped only once, so its end is stored here. ECHILD means no such child is
    // left to wait for; the status becomes -1, which exitedCleanly() does not accept.
    if (done == _pid || (done < 0 && errno == ECHILD)) {
        _ended = true;
        _signalled = done == _pid && WIFSIGNALED(status);
        _status = done == _pid ? (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status)) : -1;
    }
    return !_ended;
}

bool GameProcess::waitForExit(double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string GameProcess::exitDescription() const
{
    if (!_ended) return "still running";
    if (_signalled) return "ended by signal " + std::to_string(_status);
    return "exit status " + std::to_string(_status);
}

void GameProcess::stop()
{
    // Also keeps kill() from a zero id, which would signal the driver's whole process group.
    if (!running()) return;
    ::kill(_pid, SIGTERM);
    if (!waitForExit(5.0)) {
        ::kill(_pid, SIGKILL);
        waitForExit(5.0);
    }
}

} // namespace playthrough
