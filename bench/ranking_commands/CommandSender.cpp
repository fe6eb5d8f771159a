/*
 * Carries the benchmark's requests to the ranking server in two ways behind one interface. In
 * process, a request goes straight to the service's handler, and the time it sees is an atomic
 * counter that `pass` moves on. The other way starts the server as a child process, learns its
 * port from the first line it prints, posts over loopback HTTP and lets time pass by sleeping.
 * Both map a source number to the same loopback address, so a request's client looks alike either
 * way.
 */
#include "CommandSender.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <httplib.h>

#include "server/http/ConnectionRegistry.h"
#include "server/log/ServerLog.h"
#include "server/storage/ConnectionPool.h"

// POSIX leaves this declaration to the program; the child is started with this process's
// environment.
extern char** environ;

namespace ranking::bench {

namespace {

// The client address of source number `source`: 127.0.0.1 for 0, else
// one of the loopback block's many others.
std::string sourceAddress(int source)
{
    if (source == 0) return "127.0.0.1";
    return "127." + std::to_string(1 + source / 62500 % 250) + "." + std::to_string(1 + source / 250 % 250)
        + "." + std::to_string(1 + source % 250);
}

class InProcessService final : public CommandSender
{
public:
    InProcessService(std::unique_ptr<server::ConnectionPool> pool, std::int64_t now)
        : pool_(std::move(pool)), now_(now), service_(*pool_, options())
    {
        server::setServerLogEnabled(false);
    }

    server::ServiceReply send(const ArenaRequest& request, int source) override
    {
        return service_.handle(request.command, request.body,
                               server::requesterOf(boost::asio::ip::make_address(sourceAddress(source))));
    }
    void pass(std::int64_t seconds) override { now_ += seconds; }

private:
    server::ServiceOptions options()
    {
        server::ServiceOptions options;
        options.baseAddress = "http://127.0.0.1/";
        // Captures `this`, so the service reads the counter afresh at each call and the object
        // must stay where it was built.
        options.clock = [this] { return now_.load(); };
        // What a registration costs, not how many the server takes a second.
        options.registrationsPerSecond = 0;
        return options;
    }

    // The order of these members matters: the service uses the pool and the clock, so it is built
    // after them and destroyed before them.
    std::unique_ptr<server::ConnectionPool> pool_;
    std::atomic<std::int64_t> now_;
    server::RankingService service_;
};

class ShippedServer final : public CommandSender
{
public:
    ShippedServer(pid_t process, FILE* output, int port) : process_(process), output_(output), port_(port) {}
    ~ShippedServer() override
    {
        // The output stays open until the child has been waited for, so its last prints still have
        // a reader. Waiting also means the server is gone before the caller removes the database
        // folder.
        kill(process_, SIGTERM);
        waitpid(process_, nullptr, 0);
        std::fclose(output_);
    }

    server::ServiceReply send(const ArenaRequest& request, int source) override
    {
        // Each thread keeps one connection alive for the usual address;
        // another address gets a connection of its own for one request.
        thread_local std::unique_ptr<httplib::Client> kept;
        thread_local int keptPort = 0;
        std::unique_ptr<httplib::Client> once;
        httplib::Client* client = nullptr;
        if (source == 0) {
            // The kept client belongs to the thread and can outlive this sender, so a changed port
            // means it talks to an earlier server and is replaced.
            if (!kept || keptPort != port_) {
                kept = std::make_unique<httplib::Client>("127.0.0.1", port_);
                kept->set_keep_alive(true);
                keptPort = port_;
            }
            client = kept.get();
        } else {
            once = std::make_unique<httplib::Client>("127.0.0.1", port_);
            // Binds the local end of the connection, which is the address the server sees as its
            // client.
            once->set_interface(sourceAddress(source));
            client = once.get();
        }
        // As the game's HTTP client: a request's header and body are not
        // held back waiting for an acknowledgement.
        client->set_tcp_nodelay(true);
        const std::string path = "/" + std::string(request.command);
        const auto result = client->Post(path.c_str(), request.body, "application/x-www-form-urlencoded");
        // No HTTP answer at all, such as a refused or broken connection, becomes status 0.
        if (!result) return {0, {}};
        return {result->status, result->body};
    }
    void pass(std::int64_t seconds) override { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

private:
    pid_t process_;
    // Open while the server runs, so that nothing it prints breaks a pipe.
    FILE* output_;
    int port_;
};

} // namespace

std::unique_ptr<CommandSender> inProcessService(const std::string& databasePath, int threads,
                                                std::int64_t now, std::string& error)
{
    // One connection more than the reading threads: 9 for 8 threads.
    auto pool = server::ConnectionPool::open(databasePath, static_cast<std::size_t>(threads) + 1, error,
                                             server::ConnectionPool::Checkpoints::Background);
    if (!pool) return nullptr;
    return std::make_unique<InProcessService>(std::move(pool), now);
}

std::unique_ptr<CommandSender> shippedServer(const std::string& executable, const std::string& databasePath,
                                             std::string& error)
{
    int output[2];
    if (pipe(output) != 0) {
        error = "no pipe";
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe; the read end stays with this
    // process.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The benchmark asks back to back from one address: no request budget.
    std::vector<std::string> arguments {executable, "serve", databasePath, "--port", "0", "--quiet",
                                        "--registrations-per-second", "0", "--requests-per-second", "0"};
    // These pointers lead into the strings of `arguments`, which must stay unchanged until the
    // spawn; the list ends with a null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t process = 0;
    // Takes a path and does not search PATH. It returns an error number rather than setting errno.
    const int spawned = posix_spawn(&process, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy left open, the read below would never see the end of the output if the child
    // died before printing, and would wait forever.
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        error = "cannot start " + executable;
        return nullptr;
    }

    // "ostrevan-server: serving http://127.0.0.1:PORT/ ...", once it serves.
    FILE* lines = fdopen(output[0], "r");
    // Zeroed, so the error message below is still a valid string when nothing was read.
    char line[512] = {};
    int port = 0;
    // Blocks until the child prints a line or exits, which makes it the wait for readiness as
    // well. The port must be read back because `--port 0` lets the system choose it.
    const bool started = std::fgets(line, sizeof line, lines) != nullptr
        && std::sscanf(line, "ostrevan-server: serving http://127.0.0.1:%d/", &port) == 1;
    if (!started) {
        kill(process, SIGTERM);
        waitpid(process, nullptr, 0);
        std::fclose(lines);
        error = "the server did not start: " + std::string(line);
        return nullptr;
    }
    // The sender now owns the process and the stream, and ends both in its destructor.
    return std::make_unique<ShippedServer>(process, lines, port);
}

} // namespace ranking::bench
