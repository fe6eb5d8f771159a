// Load run for the ranking server as it ships: the ostrevan-server
// executable with every rule on. It seeds a database through the server's
// own operator command, starts the server on it, and lets N players, each
// from a loopback address of its own, register, upload a party and ask what
// the arena asks, back to back, playing ranking matches at the pace the
// rules allow (8 entries, at least 8 s a match). Beside them, newcomers
// arrive on fresh connections, and the hostile mix (HostileClients.h)
// holds connections from many addresses and sends what must be refused.
//
// Players who ask only now and then (PacedPlayers.h), some alone and some
// sharing an address or a network, some pausing longer and some writing,
// keep one connection each beside them.
//
// It reports each command's latencies, whether every newcomer was served
// and how soon, how many normal requests the server closed unanswered,
// what the players who ask now and then lost by whom they share with and
// how long they pause, how soon their writes were answered, what the
// hostile mix got, the server's memory, and whether every match result was
// counted exactly once; it exits 1 when a normal request failed or was
// closed unanswered (even if a retry then got its answer), a newcomer went
// unserved, players who share lost more than those alone, a refusal was not
// as it should be, or a result was lost or doubled; and, under the writers
// and the mimics (floods a budget and a bounded write queue answer), and
// under the pipelines and the slow bodies (floods under every budget, that
// fair turns and shares of body memory answer), when any player asking now
// and then lost a request.
//
//   ranking_load [--clients 32] [--seconds 20] [--players 1000] [--hostile N] [--hostile-addresses M]
//                [--hostile-networks K] [--hostile-rate N] [--no-refusals] [--newcomer-every MS]
//                [--newcomers-at-once N]
//                [--hostile-mix mixed|headers|answered|writer|mimic|bodies|pipelines|slowbodies|cheap]
//                [--ipv6 N] [--server PROGRAM] [--database FILE] [--requests-per-second N]
//                [--connections N] [--threads N] [--body-memory MIB] [--address http://host:port/]
//                [--recent-registrations N] [--registration-flood CLIENTS] [--history-depth N]
//                [--network-flood NETWORKS] [--server-log FILE]
//
// --clients 0 runs no players asking back to back. Those ask far faster
// than the arena does: the server started here has no request budget
// unless --requests-per-second gives it one (the shipped server's is 32).
// --hostile-rate caps how many hostile connections are opened again a
// second; --hostile-networks deals the hostile addresses over so many /24s
// (each address in a /24 of its own without it); --newcomer-every is how
// often a newcomer comes (100 ms), and --newcomers-at-once how many may
// wait for their answer at once (1: the next comes once the last is
// served, if that took longer).
//
// --recent-registrations writes N registrations of the last hour into the
// file before the server starts; --registration-flood, --network-flood and
// --history-depth run their scenario (RegistrationFlood.h, HistoryDepth.h)
// instead of the players' run.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ArenaPlayers.h"
#include "DatabaseFill.h"
#include "HistoryDepth.h"
#include "RegistrationFlood.h"
#include "HostileClients.h"
#include "Newcomers.h"
#include "PacedPlayers.h"
#include "tests/server/ServerProcess.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"

namespace {

using namespace ranking;
using namespace ranking::load;
using namespace std::chrono_literals;

struct Options
{
    int clients = 32;
    int seconds = 20;
    long players = 1000;
    int hostile = 0;
    int hostileAddresses = 0; // 0: one for every 20 connections
    int hostileNetworks = 0; // the /24s they are dealt over; 0: one each
    int newcomerEvery = 100; // milliseconds
    int newcomersAtOnce = 1; // waiting for their answer at once, at most
    HostileMix hostileMix = HostileMix::Mixed;
    int hostileRate = 0; // reopened a second at most; 0: no cap
    bool refusals = true;
    long requestsPerSecond = 0; // the started server's budget; 0: none
    int ipv6 = 0;
    std::string server = RANKING_SERVER_EXECUTABLE;
    std::string database; // empty: a fresh one in a temporary folder
    long connections = 0; // the server's own default when 0
    int threads = 0;
    long bodyMemory = 0; // MiB; the server's own default when 0
    std::string address; // a server already running, instead of starting one
    // Scenarios of their own instead of the players' run (RegistrationFlood.h, HistoryDepth.h).
    long recentRegistrations = 0;
    int registrationFlood = 0;
    long historyDepth = 0;
    int networkFlood = 0;
    std::string serverLog; // where the started server logs; nowhere when empty
};

template <typename Number>
bool number(const char* text, Number& value)
{
    const char* end = text + std::strlen(text);
    const auto [last, status] = std::from_chars(text, end, value);
    return status == std::errc() && last == end && value >= 0;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--no-refusals") {
            options.refusals = false;
            --i;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[i + 1];
        bool valid = true;
        if (flag == "--clients") {
            valid = number(value, options.clients);
        } else if (flag == "--seconds") {
            valid = number(value, options.seconds) && options.seconds > 0;
        } else if (flag == "--players") {
            valid = number(value, options.players);
        } else if (flag == "--hostile") {
            valid = number(value, options.hostile);
        } else if (flag == "--hostile-addresses") {
            valid = number(value, options.hostileAddresses);
        } else if (flag == "--hostile-mix") {
            const std::string mix = value;
            valid = mix == "mixed" || mix == "headers" || mix == "answered" || mix == "writer" || mix == "mimic"
                || mix == "bodies" || mix == "pipelines" || mix == "slowbodies" || mix == "cheap";
            options.hostileMix = mix == "headers" ? HostileMix::UnfinishedHeaders
                : mix == "answered"               ? HostileMix::AnsweredOnce
                : mix == "writer"                 ? HostileMix::Writers
                : mix == "mimic"                  ? HostileMix::Mimics
                : mix == "bodies"                 ? HostileMix::Bodies
                : mix == "pipelines"              ? HostileMix::Pipelines
                : mix == "slowbodies"             ? HostileMix::SlowBodies
                : mix == "cheap"                  ? HostileMix::CheapCommands
                                                  : HostileMix::Mixed;
        } else if (flag == "--hostile-networks") {
            valid = number(value, options.hostileNetworks);
        } else if (flag == "--newcomers-at-once") {
            valid = number(value, options.newcomersAtOnce) && options.newcomersAtOnce > 0;
        } else if (flag == "--newcomer-every") {
            valid = number(value, options.newcomerEvery) && options.newcomerEvery > 0;
        } else if (flag == "--hostile-rate") {
            valid = number(value, options.hostileRate);
        } else if (flag == "--requests-per-second") {
            valid = number(value, options.requestsPerSecond);
        } else if (flag == "--ipv6") {
            valid = number(value, options.ipv6);
        } else if (flag == "--server") {
            options.server = value;
        } else if (flag == "--database") {
            options.database = value;
        } else if (flag == "--connections") {
            valid = number(value, options.connections) && options.connections > 0;
        } else if (flag == "--body-memory") {
            valid = number(value, options.bodyMemory) && options.bodyMemory > 0;
        } else if (flag == "--threads") {
            valid = number(value, options.threads) && options.threads > 0;
        } else if (flag == "--address") {
            valid = isValidBaseAddress(options.address = value);
        } else if (flag == "--server-log") {
            options.serverLog = value;
        } else if (flag == "--recent-registrations") {
            valid = number(value, options.recentRegistrations);
        } else if (flag == "--registration-flood") {
            valid = number(value, options.registrationFlood);
        } else if (flag == "--network-flood") {
            valid = number(value, options.networkFlood) && options.networkFlood <= 4000;
        } else if (flag == "--history-depth") {
            valid = number(value, options.historyDepth) && options.historyDepth >= 100;
        } else {
            valid = false;
        }
        if (!valid) return false;
    }
    return true;
}

// What each connection of a hostile mix does, for the report.
const char* described(HostileMix mix)
{
    switch (mix) {
    case HostileMix::UnfinishedHeaders: return "each a 7.7 KB header of 96 fields, within the limits, that never ends";
    case HostileMix::AnsweredOnce: return "each asking once, reading the answer and then waiting";
    case HostileMix::Writers: return "each keeping sixteen writes of an unknown account's away figures in flight";
    case HostileMix::Mimics: return "each sending sixteen GET / at once, reading the 404s and then waiting";
    case HostileMix::Bodies: return "each keeping two uploads of 150 KB in flight";
    case HostileMix::Pipelines: return "each keeping sixteen GET / in flight, one more sent for each answered";
    case HostileMix::SlowBodies: return "each announcing a body of 163,839 bytes and sending none of it";
    case HostileMix::CheapCommands: return "each running sixteen server_info_get at once, then one every four seconds";
    case HostileMix::Mixed: break;
    }
    return "idle, trickling a header, or a header of short fields that never ends";
}

// As many descriptors as the system lets this process have: the hostile
// mix holds thousands.
void raiseFileLimit()
{
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

bool ipv6LoopbackWorks()
{
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in6 local {};
    local.sin6_family = AF_INET6;
    inet_pton(AF_INET6, "::1", &local.sin6_addr);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    ::close(fd);
    return bound;
}

// Connections a server has accepted and not closed, as the system lists
// them (a connection still waiting to be accepted has no file yet): those
// of the hostile mix from IPv4 and from IPv6.
struct HeldByServer
{
    long ipv4 = 0;
    long ipv6 = 0;
};

// The server's resident memory, open descriptors and connections, from
// /proc.
struct ServerWatch
{
    pid_t pid = -1;
    int port = 0;

    std::string proc(const char* what) const { return "/proc/" + std::to_string(pid) + "/" + what; }

    long residentKiB() const
    {
        std::ifstream status(proc("status"));
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
        }
        return 0;
    }

    long descriptors() const
    {
        std::error_code error;
        const std::filesystem::directory_iterator fds(proc("fd"), error);
        return error ? 0 : static_cast<long>(std::distance(fds, std::filesystem::directory_iterator()));
    }

    // Lines of net/tcp and net/tcp6: "sl local rem st queues timer retr uid
    // timeout inode"; addresses in hex as the system stores them, so the
    // first byte of an IPv4 address is the lowest of its word.
    HeldByServer heldHostile(int hostileBlock) const
    {
        HeldByServer held;
        char ownPort[8];
        std::snprintf(ownPort, sizeof ownPort, ":%04X", port);
        for (const char* table : {"net/tcp", "net/tcp6"}) {
            std::ifstream lines(proc(table));
            std::string line;
            std::getline(lines, line);
            while (std::getline(lines, line)) {
                std::istringstream fields(line);
                std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
                fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout
                    >> inode;
                if (state != "01" || inode == "0" || local.size() < 5
                    || local.compare(local.size() - 5, 5, ownPort) != 0) {
                    continue;
                }
                const std::string address = remote.substr(0, remote.find(':'));
                if (address == "00000000000000000000000001000000") {
                    ++held.ipv6;
                    continue;
                }
                // IPv4, or IPv4 mapped into IPv6.
                std::string word;
                if (address.size() == 8) word = address;
                if (address.size() == 32 && address.compare(0, 24, "0000000000000000FFFF0000") == 0) {
                    word = address.substr(24);
                }
                if (word.empty()) continue;
                const unsigned long value = std::strtoul(word.c_str(), nullptr, 16);
                if ((value & 0xFF) == 127 && static_cast<int>((value >> 8) & 0xFF) >= hostileBlock)
                    ++held.ipv4;
            }
        }
        return held;
    }
};

// What the server holds at most while the hostile mix runs, sampled.
class ServerPeaks
{
public:
    ServerPeaks(const ServerWatch& watch, int hostileBlock)
        : watch_(watch), hostileBlock_(hostileBlock), thread_([this] { run(); })
    {}
    ~ServerPeaks() { stop(); }
    void stop()
    {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    long residentKiB = 0;
    HeldByServer held;

private:
    void run()
    {
        while (running_) {
            residentKiB = std::max(residentKiB, watch_.residentKiB());
            const HeldByServer now = watch_.heldHostile(hostileBlock_);
            held.ipv4 = std::max(held.ipv4, now.ipv4);
            held.ipv6 = std::max(held.ipv6, now.ipv6);
            std::this_thread::sleep_for(250ms);
        }
    }

    const ServerWatch& watch_;
    const int hostileBlock_;
    std::atomic<bool> running_ {true};
    std::thread thread_;
};

double megabytes(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

void printLoadAverage(const char* when)
{
    std::ifstream loadavg("/proc/loadavg");
    std::string line;
    if (std::getline(loadavg, line)) std::printf("load average %s: %s\n", when, line.c_str());
}

// What the books say after the run: every end the players were told was
// recorded is counted once for the player and once for the opponent, and
// no end sent twice was counted twice.
struct Audit
{
    long matches = 0;
    long repeatedEndsAccepted = 0;
    long accountsWrong = 0;
    long defendersWrong = 0;
    long failures = 0;
};

Audit audit(const Target& target, const std::vector<PlayerReport>& reports)
{
    Audit result;
    Latencies ignored;
    ArenaClient checker(target, "127.0.0.1", ignored);
    rapidjson::Document reply;
    std::map<std::string, Defender> defenders;
    std::map<std::string, const PlayedAccount*> accounts;
    for (const auto& report : reports) {
        result.matches += report.matches;
        result.repeatedEndsAccepted += report.repeatedEndsAccepted;
        for (const auto& account : report.accounts) accounts[account.nickname] = &account;
        for (const auto& [nickname, seen] : report.defenders) {
            Defender& all = defenders[nickname];
            all.firstWin = std::min(all.firstWin, seen.firstWin);
            all.firstDefeat = std::min(all.firstDefeat, seen.firstDefeat);
            all.wins += seen.wins;
            all.defeats += seen.defeats;
        }
    }
    // The players' own accounts: their results as attackers, and as
    // defenders in their away figures (which start at nothing).
    for (const auto& [nickname, account] : accounts) {
        if (!checker.post(request::myInfoGet(account->account), reply, {"0"})) continue;
        const auto mine = parseMyInfo(reply);
        const auto defended = defenders.find(nickname);
        const long wins = defended == defenders.end() ? 0 : defended->second.wins;
        const long defeats = defended == defenders.end() ? 0 : defended->second.defeats;
        if (!mine || mine->win - mine->awayWin != account->won
            || mine->defeat - mine->awayDefeat != account->lost || mine->awayWin != wins
            || mine->awayDefeat != defeats) {
            ++result.accountsWrong;
        }
    }
    // The seeded opponents: their totals when first drawn, and the results
    // of these matches since.
    for (const auto& [nickname, defender] : defenders) {
        if (accounts.count(nickname) > 0) continue;
        if (!checker.post(request::playerInfoGet(nickname), reply, {"0"})) continue;
        const auto theirs = parsePlayerInfo(reply);
        if (!theirs || theirs->win != defender.firstWin + defender.wins
            || theirs->defeat != defender.firstDefeat + defender.defeats) {
            ++result.defendersWrong;
        }
    }
    result.failures = checker.failures();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(
            stderr,
            "usage: ranking_load [--clients N] [--seconds S] [--players N] [--hostile N] "
            "[--hostile-addresses M]\n"
            "                    [--hostile-mix mixed|headers|answered|writer|mimic|bodies|pipelines|slowbodies|cheap]\n"
            "                    [--hostile-networks K] [--newcomer-every MS] [--newcomers-at-once N]\n"
            "                    [--hostile-rate N] [--no-refusals] [--ipv6 N] [--server PROGRAM] [--database FILE] "
            "[--requests-per-second N]\n"
            "                    [--connections N] [--threads N] [--body-memory MIB] [--address http://host:port/]\n"
            "                    [--recent-registrations N] [--registration-flood CLIENTS] [--history-depth N]\n"
            "                    [--network-flood NETWORKS] [--server-log FILE]\n");
        return 2;
    }
    raiseFileLimit();
    // A connection the server closes while a request is being written to
    // it is counted, not the end of the run.
    std::signal(SIGPIPE, SIG_IGN);

    // The server: started here on a seeded database, or one already running.
    std::unique_ptr<server::test::ServerProcess> server;
    std::filesystem::path folder;
    ServerWatch watch;
    Target target;
    std::string firstAddress = options.address;
    const bool ipv6 = options.ipv6 > 0 && options.address.empty() && ipv6LoopbackWorks();
    std::string database = options.database;
    if (options.address.empty()) {
        if (database.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "ranking-load-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr) return 1;
            folder = pattern;
            database = (folder / "ranking.db").string();
        }
        if (!std::filesystem::exists(database) && options.players > 0) {
            std::printf("seeding %ld players: %s seed %s %ld --seed 1\n", options.players,
                        options.server.c_str(), database.c_str(), options.players);
            std::fflush(stdout);
            const auto seeding = Clock::now();
            if (server::test::ServerProcess::run(
                    options.server, {"seed", database, std::to_string(options.players), "--seed", "1"})
                != 0) {
                std::fprintf(stderr, "ranking_load: seeding failed\n");
                return 1;
            }
            std::printf("seeded in %.1f s\n", std::chrono::duration<double>(Clock::now() - seeding).count());
        }
        std::string error;
        if (options.recentRegistrations > 0 && !addRecentRegistrations(database, options.recentRegistrations, error)) {
            std::fprintf(stderr, "ranking_load: %s\n", error.c_str());
            return 1;
        }
        std::vector<std::string> arguments = {"--requests-per-second", std::to_string(options.requestsPerSecond)};
        if (ipv6) arguments.insert(arguments.end(), {"--host", "::"});
        if (options.connections > 0)
            arguments.insert(arguments.end(), {"--connections", std::to_string(options.connections)});
        if (options.threads > 0)
            arguments.insert(arguments.end(), {"--threads", std::to_string(options.threads)});
        if (options.bodyMemory > 0)
            arguments.insert(arguments.end(), {"--body-memory", std::to_string(options.bodyMemory)});
        server = std::make_unique<server::test::ServerProcess>(
            options.server, database, server::test::ServerProcess::Options {arguments, options.serverLog, {}});
        if (server->port() == 0) {
            std::fprintf(stderr, "ranking_load: %s did not start\n", options.server.c_str());
            return 1;
        }
        watch.pid = server->pid();
        watch.port = server->port();
        firstAddress = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
    }

    // The first request, then everything below the base it hands out (on
    // this machine's server, at the port it listens on).
    httplib::Client first(firstAddress.substr(0, firstAddress.find('/', firstAddress.find("://") + 3)));
    const auto info = first.Post("/server_info_get", "", "application/x-www-form-urlencoded");
    rapidjson::Document infoJson;
    std::optional<ServerInfo> serverInfo;
    if (info && parseJsonObject(info->body, infoJson)) serverInfo = parseServerInfo(infoJson);
    if (!serverInfo || serverInfo->closed) {
        std::fprintf(stderr, "ranking_load: no open server at %s\n", firstAddress.c_str());
        return 1;
    }
    const std::string& base = serverInfo->baseAddress;
    const auto hostStart = base.find("://") + 3;
    const auto pathStart = base.find('/', hostStart);
    target.basePath = base.substr(pathStart);
    if (server) {
        target.host = "127.0.0.1";
        target.port = server->port();
    } else {
        const std::string hostPort = base.substr(hostStart, pathStart - hostStart);
        const auto colon = hostPort.rfind(':');
        target.host = colon == std::string::npos ? hostPort : hostPort.substr(0, colon);
        target.port = colon == std::string::npos ? 80 : std::atoi(hostPort.c_str() + colon + 1);
    }
    target.loopback = target.host == "127.0.0.1" || target.host == "localhost";

    std::printf("server: %s%s, every rule on\n", server ? options.server.c_str() : base.c_str(),
                server ? (" (" + std::to_string(options.players) + " seeded players)").c_str() : "");
    printLoadAverage("at the start");
    const long memoryAtStart = watch.pid > 0 ? watch.residentKiB() : 0;

    if (options.registrationFlood > 0 || options.historyDepth > 0 || options.networkFlood > 0) {
        const std::string runTag = std::to_string(std::random_device {}() % 10000);
        const bool held = options.networkFlood > 0
            ? floodFromManyNetworks({target, options.networkFlood, 16, options.seconds, runTag})
            : options.registrationFlood > 0
            ? floodRegistrations({target, options.registrationFlood, options.seconds, runTag})
            : readDeepHistory({target, database, options.historyDepth, options.seconds, runTag});
        printLoadAverage("at the end");
        const int stopped = server ? server->stop(SIGTERM) : 0;
        if (!folder.empty()) std::filesystem::remove_all(folder);
        const bool sound = held && (!server || (WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0));
        std::printf("%s\n", sound ? "OK" : "FAILED");
        return sound ? 0 : 1;
    }

    const int hostileAddresses
        = options.hostileAddresses > 0 ? options.hostileAddresses : std::max(1, options.hostile / 20);
    std::unique_ptr<HostileClients> hostile;
    std::unique_ptr<ServerPeaks> peaks;
    HeldByServer heldAtTheEnd;
    if (options.hostile > 0 || ipv6) {
        if (watch.pid > 0) peaks = std::make_unique<ServerPeaks>(watch, kHostileBlock);
        HostileOptions hostileOptions;
        hostileOptions.port = target.port;
        hostileOptions.basePath = target.basePath;
        hostileOptions.connections = options.hostile;
        hostileOptions.addresses = hostileAddresses;
        hostileOptions.networks = options.hostileNetworks;
        hostileOptions.mix = options.hostileMix;
        hostileOptions.ipv6Connections = ipv6 ? options.ipv6 : 0;
        hostileOptions.refusals = options.refusals;
        hostileOptions.reopenRate = options.hostileRate;
        hostile = std::make_unique<HostileClients>(hostileOptions);
        hostile->start();
        // The hostile connections take their places first: until as many
        // are held from one second to the next.
        long before = -1;
        for (const auto deadline = Clock::now() + 60s; Clock::now() < deadline;) {
            std::this_thread::sleep_for(1s);
            // As the server counts them when it is this machine's: the
            // client's own count includes those not yet accepted.
            const long held = watch.pid > 0 ? watch.heldHostile(kHostileBlock).ipv4 : hostile->held();
            if (held > 0 && held <= before + before / 100) break;
            before = held;
        }
    }

    PlayOptions play;
    play.target = target;
    play.rankedPlayers = options.players + options.clients;
    play.runTag = std::to_string(std::random_device {}() % 10000);
    std::vector<PlayerReport> reports(static_cast<std::size_t>(options.clients));
    Newcomers newcomers(target, std::chrono::milliseconds(options.newcomerEvery), options.newcomersAtOnce);
    newcomers.start();
    PacedPlayers paced(target, 200ms, 2s, 4s);
    paced.start();
    const auto start = Clock::now();
    play.end = start + std::chrono::seconds(options.seconds);
    std::vector<std::thread> players;
    for (int i = 0; i < options.clients; ++i) {
        players.emplace_back(playArena, i, std::cref(play), std::ref(reports[static_cast<std::size_t>(i)]));
    }
    for (auto& player : players) player.join();
    std::this_thread::sleep_until(play.end);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    NewcomerReport arrivals = newcomers.stop();
    const std::vector<PacedGroupReport> pacedGroups = paced.stop();

    HostileReport hostileReport;
    long memoryAfter = 0;
    if (peaks) peaks->stop();
    if (hostile) {
        if (watch.pid > 0) heldAtTheEnd = watch.heldHostile(kHostileBlock);
        hostileReport = hostile->stop();
        // Once the hostile connections are gone and the server has had time
        // to hand their memory back.
        const auto deadline = Clock::now() + 20s;
        while (watch.pid > 0 && watch.descriptors() > options.clients + 100 && Clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
        }
        // The server gives memory back a second at a time as the
        // connections go: until it has stopped falling.
        memoryAfter = watch.pid > 0 ? watch.residentKiB() : 0;
        for (const auto settled = Clock::now() + 10s; watch.pid > 0 && Clock::now() < settled;) {
            std::this_thread::sleep_for(2s);
            const long now = watch.residentKiB();
            if (now >= memoryAfter) break;
            memoryAfter = now;
        }
    }

    const Audit books = audit(target, reports);

    // The report.
    Latencies latencies;
    long failures = books.failures;
    long closedUnanswered = 0;
    for (const auto& report : reports) {
        latencies.merge(report.latencies);
        failures += report.failures;
        closedUnanswered += report.closedUnanswered;
        if (!report.firstFailure.empty())
            std::fprintf(stderr, "first failure: %s\n", report.firstFailure.c_str());
    }
    std::printf("players: %d for %.1f s, %zu requests, %.0f requests/s, %ld failed, %ld closed unanswered "
                "(retries included)\n",
                options.clients, elapsed, latencies.count(), static_cast<double>(latencies.count()) / elapsed,
                failures, closedUnanswered);
    latencies.print(stdout);

    std::sort(arrivals.millisecondsToServe.begin(), arrivals.millisecondsToServe.end());
    const auto slow = std::count_if(arrivals.millisecondsToServe.begin(), arrivals.millisecondsToServe.end(),
                                    [](double ms) { return ms > 1000.0; });
    std::printf("newcomers (a new connection from a new address every %d ms): %ld of %ld served, %ld closed "
                "unanswered; connect to reply p50 %.2f ms, p99 %.2f ms, worst %.2f ms; %ld took over 1 s\n",
                options.newcomerEvery, arrivals.served, arrivals.arrived, arrivals.closedUnanswered,
                Latencies::percentile(arrivals.millisecondsToServe, 0.5),
                Latencies::percentile(arrivals.millisecondsToServe, 0.99),
                arrivals.millisecondsToServe.empty() ? 0.0 : arrivals.millisecondsToServe.back(),
                static_cast<long>(slow));
    if (!arrivals.firstFailure.empty())
        std::fprintf(stderr, "first newcomer failure: %s\n", arrivals.firstFailure.c_str());

    // Those who share lose no more than those alone at the same pace: a
    // point of the requests asked is left for chance (a request under way
    // when the run ends, a reconnect that meets the flood at its peak).
    // Under the floods a budget and a bounded write queue answer, no player
    // asking now and then loses anything: what each loses with no flood.
    const bool answeredFlood = hostile
        && (options.hostileMix == HostileMix::Writers || options.hostileMix == HostileMix::Mimics
            || options.hostileMix == HostileMix::Pipelines || options.hostileMix == HostileMix::SlowBodies
            || options.hostileMix == HostileMix::CheapCommands);
    bool sharingHeld = true;
    bool pacedHeld = true;
    std::printf("players on one kept-alive connection each (server_info_get, or their away figures):\n");
    for (std::size_t g = 0; g < pacedGroups.size(); ++g) {
        auto group = pacedGroups[g];
        std::sort(group.milliseconds.begin(), group.milliseconds.end());
        std::printf("  %s: %ld answered, %ld lost (%.1f %%; %ld of them refused%s); reply p50 %.1f ms, p99 %.1f ms, "
                    "worst %.1f ms\n",
                    group.what.c_str(), group.answered, group.lost, 100.0 * group.lostShare(), group.refused,
                    group.refused > 0 ? (", the last with " + std::to_string(group.refusal)).c_str() : "",
                    Latencies::percentile(group.milliseconds, 0.5), Latencies::percentile(group.milliseconds, 0.99),
                    group.milliseconds.empty() ? 0.0 : group.milliseconds.back());
        if (g < 3) sharingHeld = sharingHeld && group.lostShare() <= pacedGroups.front().lostShare() + 0.01;
        if (answeredFlood) pacedHeld = pacedHeld && group.lost == 0 && group.answered > 0;
    }

    bool refusalsHeld = true;
    if (hostile) {
        const std::string spread = options.hostileNetworks > 0
            ? "in " + std::to_string(options.hostileNetworks) + " /24s"
            : std::string("each in a /24 of its own");
        std::printf("hostile: %d connections from %d addresses, %s (%s), opened again "
                    "whenever the server closed them: %ld times\n",
                    options.hostile, hostileAddresses, spread.c_str(),
                    described(options.hostileMix), hostileReport.reopened);
        if (options.hostileRate > 0) std::printf("  opened again at most %d times a second\n", options.hostileRate);
        if (options.hostileMix == HostileMix::Writers || options.hostileMix == HostileMix::Pipelines)
            std::printf("  requests answered (any status): %ld\n", hostileReport.writesAnswered);
        if (peaks) {
            std::printf(
                "  open on the server (those asked to go that had not closed yet included): at most %ld "
                "at once, %ld at the end\n",
                peaks->held.ipv4, heldAtTheEnd.ipv4);
        }
        if (ipv6) {
            std::printf(
                "hostile IPv6: %d connections from ::1 (one address, the only one loopback has); open on "
                "the server at most %ld at once\n",
                options.ipv6, peaks ? peaks->held.ipv6 : 0L);
        }
        // Never answered otherwise; closed unanswered (made to go for a
        // newcomer while still sending) now and then at most.
        if (!hostileReport.refusals.empty()) std::printf("refused requests, from one address:\n");
        for (const auto& refusal : hostileReport.refusals) {
            std::printf("  %s: %ld of %ld refused with %d, %ld closed unanswered%s%s\n", refusal.what.c_str(),
                        refusal.refused, refusal.sent, refusal.expected, refusal.unanswered,
                        refusal.firstOther.empty() ? "" : "; else ", refusal.firstOther.c_str());
            refusalsHeld = refusalsHeld && refusal.refused + refusal.unanswered == refusal.sent
                && refusal.unanswered * 100 <= refusal.sent;
        }
    }
    if (watch.pid > 0) {
        std::printf("server memory (resident): %.1f MB at the start", megabytes(memoryAtStart));
        if (hostile) {
            std::printf(", %.1f MB at most under the hostile mix, %.1f MB once it had gone",
                        megabytes(peaks ? peaks->residentKiB : 0), megabytes(memoryAfter));
        }
        std::printf("\n");
    }
    std::printf("match results: %ld recorded; %ld accounts and %ld opponents whose totals disagree; %ld ends "
                "sent twice counted twice\n",
                books.matches, books.accountsWrong, books.defendersWrong, books.repeatedEndsAccepted);
    printLoadAverage("at the end");

    int stopped = 0;
    if (server) stopped = server->stop(SIGTERM);
    if (!folder.empty()) std::filesystem::remove_all(folder);
    const bool sound = failures == 0 && closedUnanswered == 0 && arrivals.closedUnanswered == 0
        && arrivals.served == arrivals.arrived && sharingHeld && pacedHeld && refusalsHeld && books.accountsWrong == 0
        && books.defendersWrong == 0 && books.repeatedEndsAccepted == 0
        && (!server || (WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0));
    std::printf(
        "%s\n",
        sound ? "OK: every request served, none closed unanswered, those who share lost no more than those "
                "alone, every refusal right, no match result lost or doubled"
              : "FAILED");
    return sound ? 0 : 1;
}
