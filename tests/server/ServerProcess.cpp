#include "ServerProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace ranking::server::test {

ServerProcess::ServerProcess(const std::string& database, const Options& options)
{
    std::vector<std::string> storage;
    if (!options.prelude.empty()) {
        storage = {"/bin/bash", "-c", options.prelude + "; exec \"$0\" \"$@\""};
    }
    storage.insert(storage.end(), {RANKING_SERVER_EXECUTABLE, "serve", database, "--port", "0"});
    storage.insert(storage.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (auto& argument : storage) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.log.empty() ? "/dev/null" : options.log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);

    // "ostrevan-server: serving http://127.0.0.1:PORT/ (base URL)"; nothing
    // when it does not start.
    FILE* lines = fdopen(output[0], "r");
    char line[512] = {};
    char base[400] = {};
    if (pid_ > 0 && std::fgets(line, sizeof line, lines) != nullptr
        && std::sscanf(line, "ostrevan-server: serving http://127.0.0.1:%d/ (base %399[^)])", &port_, base) != 2) {
        port_ = 0;
    }
    baseAddress_ = base;
    std::fclose(lines);
}

ServerProcess::~ServerProcess()
{
    stop();
}

int ServerProcess::stop(int signal)
{
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    pid_ = -1;
    return status;
}

} // namespace ranking::server::test
