// ostrevan-server: the arena's ranking server, and the operator's commands
// on its database. See README.md.
#include <sys/resource.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "server/admin/Admin.h"
#include "server/http/RankingServer.h"
#include "server/log/ServerLog.h"

namespace {

using namespace ranking::server;

constexpr const char* kUsage
    = "usage:\n"
      "  ostrevan-server serve DATABASE [--host HOST] [--port PORT] [--base URL] [--threads N]\n"
      "                        [--per-address N] [--per-network N] [--connections N]\n"
      "                        [--registrations-per-second N] [--registrations-per-address N]\n"
      "                        [--registrations-per-site N] [--practice-opponents N]\n"
      "                        [--requests-per-second N] [--queued-writes N] [--body-memory MIB]\n"
      "                        [--log-requests] [--quiet]\n"
      "  ostrevan-server ban DATABASE NICKNAME\n"
      "  ostrevan-server unban DATABASE NICKNAME\n"
      "  ostrevan-server close DATABASE\n"
      "  ostrevan-server open DATABASE\n"
      "  ostrevan-server seed DATABASE COUNT [--seed N]\n";

// Requests a second one client address may send (see budgetsFor): far
// above the arena's few requests a screen, and four players asking every
// 200 ms behind one address still within it.
constexpr double kRequestsPerSecond = 32;

template <typename Number>
bool parseNumber(std::string_view text, Number& value)
{
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size();
}

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

int finish(bool done, const std::string& error)
{
    if (done) return 0;
    std::fprintf(stderr, "ostrevan-server: %s\n", error.c_str());
    return 1;
}

int serve(const std::string& database, const std::vector<std::string_view>& flags)
{
    ServerOptions options;
    options.databasePath = database;
    int practiceOpponents = 0;
    double requestsPerSecond = kRequestsPerSecond;
    std::size_t bodyMemoryMiB = options.limits.bodyMemory >> 20;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::string_view flag = flags[i];
        // No line per request is the default; --quiet still says so.
        if (flag == "--quiet" || flag == "--log-requests") {
            options.logRequests = flag == "--log-requests";
            continue;
        }
        if (i + 1 >= flags.size()) return usage();
        const std::string_view value = flags[++i];
        bool valid = true;
        if (flag == "--host") {
            options.host = value;
        } else if (flag == "--port") {
            valid = parseNumber(value, options.port) && options.port >= 0 && options.port <= 65535;
        } else if (flag == "--base") {
            options.baseAddress = value;
        } else if (flag == "--threads") {
            valid = parseNumber(value, options.threads) && options.threads >= 1 && options.threads <= 256;
        } else if (flag == "--per-address") {
            valid = parseNumber(value, options.limits.perAddress) && options.limits.perAddress >= 1;
        } else if (flag == "--per-network") {
            valid = parseNumber(value, options.limits.perNetwork) && options.limits.perNetwork >= 1;
        } else if (flag == "--connections") {
            valid = parseNumber(value, options.limits.total) && options.limits.total >= 1;
        } else if (flag == "--requests-per-second") {
            valid = parseNumber(value, requestsPerSecond) && requestsPerSecond >= 0;
        } else if (flag == "--queued-writes") {
            valid = parseNumber(value, options.limits.queuedWrites) && options.limits.queuedWrites >= 1;
        } else if (flag == "--body-memory") {
            valid = parseNumber(value, bodyMemoryMiB) && bodyMemoryMiB >= 1 && bodyMemoryMiB <= (1u << 20);
        } else if (flag == "--registrations-per-second") {
            valid = parseNumber(value, options.service.registrationsPerSecond)
                && options.service.registrationsPerSecond >= 0;
        } else if (flag == "--registrations-per-address") {
            valid = parseNumber(value, options.service.registrationsPerHour)
                && options.service.registrationsPerHour >= 1;
        } else if (flag == "--registrations-per-site") {
            valid = parseNumber(value, options.service.registrationsPerSitePerHour)
                && options.service.registrationsPerSitePerHour >= 1;
        } else if (flag == "--practice-opponents") {
            valid = parseNumber(value, practiceOpponents) && practiceOpponents >= 0
                && practiceOpponents <= 1000;
        } else {
            valid = false;
        }
        if (!valid) return usage();
    }
    options.limits.budget = budgetsFor(requestsPerSecond);
    options.limits.bodyMemory = bodyMemoryMiB << 20;

    // Blocked before the server's threads start, which inherit the mask, so
    // that only the wait below takes them. A hangup (the terminal that
    // started the server closing, or an operator's habit) stops it as
    // cleanly as SIGTERM: the log is a file or a pipe the server does not
    // reopen.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Connections are files: take every descriptor the system allows this
    // process (the server holds fewer connections when that is too few).
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    std::string error;
    if (!makePracticeArena(database, practiceOpponents, error)) return finish(false, error);
    auto server = RankingServer::start(options, error);
    if (!server) return finish(false, error);
    // The line a launcher reads the port from.
    std::printf("ostrevan-server: serving %s (base %s)\n", server->firstAddress().c_str(),
                server->baseAddress().c_str());
    std::fflush(stdout);

    // Until a signal comes, or the server cannot go on.
    const timespec tick {0, 200'000'000};
    int received = -1;
    while (received < 0 && !server->wantsToStop()) received = sigtimedwait(&signals, nullptr, &tick);
    if (received >= 0) {
        serverLog("stopping on signal %d (%s)", received, sigabbrev_np(received));
    } else {
        serverLog("stopping: the database file is gone");
    }
    server->stop();
    return received >= 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() < 2) return usage();
    const std::string_view action = args[0];
    const std::string database(args[1]);
    const std::vector<std::string_view> rest(args.begin() + 2, args.end());
    std::string error;

    if (action == "serve") return serve(database, rest);
    if ((action == "ban" || action == "unban") && rest.size() == 1) {
        return finish(setBanned(database, rest[0], action == "ban", error), error);
    }
    if ((action == "close" || action == "open") && rest.empty()) {
        return finish(setClosed(database, action == "close", error), error);
    }
    if (action == "seed" && (rest.size() == 1 || rest.size() == 3)) {
        int count = 0;
        std::uint64_t seed = 1;
        if (!parseNumber(rest[0], count) || count < 0) return usage();
        if (rest.size() == 3 && (rest[1] != "--seed" || !parseNumber(rest[2], seed))) return usage();
        return finish(seedOpponents(database, count, seed, error), error);
    }
    return usage();
}
