/*
 * Launches the server executable as a child process, learns its port from the first line it
 * prints, and later collects its exit. The constructor builds the command line, gives the child
 * the write end of a pipe as standard output and reads the announcement from the other end. The
 * state the rest depends on is pid_: above 0 it names a child not yet waited for, and stop and
 * waitForExit set it back to -1 once they have a status, so a further stop, the destructor's
 * included, does nothing.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tests/support/ChildProcessWait.h"

extern char** environ;

namespace ranking::server::test {

namespace {

// Starts `arguments` with standard output on `outputFd` and standard error
// on `errorPath` (both discarded when absent); the process id, or -1.
pid_t spawn(std::vector<std::string> arguments, int outputFd, const std::string& errorPath)
{
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    // The pointers lead into `arguments`, which is this function's own copy and must not change
    // until posix_spawn has returned.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0) {
        // The duplicate does not inherit close-on-exec, so the child keeps its standard output
        // while the pipe's original descriptors close at exec.
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Appending lets servers started one after another on the same log path add to it instead of
    // overwriting it.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                     errorPath.empty() ? "/dev/null" : errorPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

int waitFor(pid_t child)
{
    int status = 0;
    // A signal handled by this process can interrupt the wait; that is no reason to give up on the
    // child.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

} // namespace

ServerProcess::ServerProcess(const std::string& executable, const std::string& database,
                             const Options& options)
{
    std::vector<std::string> arguments;
    if (!options.prelude.empty()) {
        // Bash takes the first word after the script as $0 and the others as $@, so these are the
        // executable and its arguments. With exec the server replaces the shell and keeps its
        // process id, so signals sent to pid_ reach the server itself; limits and ignored signals
        // set by the prelude survive the exec.
        arguments = {"/bin/bash", "-c", options.prelude + "; exec \"$0\" \"$@\""};
    }
    arguments.insert(arguments.end(), {executable, "serve", database, "--port", "0"});
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return;
    pid_ = spawn(std::move(arguments), output[1], options.log);
    // While this process held the write end, a child that ended without printing would never give
    // fgets an end of file, and the constructor would hang.
    close(output[1]);

    // "ostrevan-server: serving http://HOST:PORT/ (base URL)"; nothing
    // when it does not start.
    FILE* lines = fdopen(output[0], "r");
    char line[512] = {};
    char address[200] = {};
    char base[200] = {};
    if (pid_ > 0 && std::fgets(line, sizeof line, lines) != nullptr
        && std::sscanf(line, "ostrevan-server: serving %199s (base %199[^)])", address, base) == 2) {
        const std::string own = address;
        const auto colon = own.rfind(':');
        if (colon != std::string::npos) port_ = std::atoi(own.c_str() + colon + 1);
        baseAddress_ = base;
    }
    std::fclose(lines);
}

ServerProcess::~ServerProcess()
{
    stop();
}

int ServerProcess::stop(int signal)
{
    // The check matters beyond saving a call: kill with -1 would signal every process this user
    // may signal.
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    const int status = waitFor(pid_);
    pid_ = -1;
    return status;
}

int ServerProcess::waitForExit(std::chrono::milliseconds deadline)
{
    if (pid_ <= 0) return -1;
    const std::optional<int> status = ember::test::waitForChildExit(pid_, deadline);
    // After a timeout pid_ is kept, so a later stop still signals the process and waits for it.
    if (!status) return -1;
    pid_ = -1;
    return *status;
}

int ServerProcess::run(const std::string& executable, const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {executable};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t child = spawn(std::move(command), -1, {});
    if (child < 0) return -1;
    const int status = waitFor(child);
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace ranking::server::test
