// What each of the arena's commands costs with N players registered: the
// mean, the 50th and 99th percentiles and the worst request, one command at
// a time, and the reads also from 8 clients at once.
//
//   ranking_commands [--players=N] [--accounts=N] [--server=PATH] [benchmark flags]
//
// The database is made first in a temporary folder: N opponents seeded by
// the operator's own command (`seed`), then --accounts players whose keys
// the benchmark holds, the first with 100 finished matches. Without
// --server the requests go to the service layer in this process (handlers
// and database, on a clock the benchmark drives). With --server=PATH they
// go over HTTP to that ostrevan-server, started on the database: the
// shipped program with every rule on, so each match end waits the real 8 s.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchArena.h"
#include "CommandSender.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"

namespace {

using namespace ranking;
using namespace ranking::bench;

struct Options
{
    int players = 20000;
    int accounts = 4000;
    std::string server; // empty: in this process
};

std::unique_ptr<BenchArena> arena;
std::unique_ptr<CommandSender> sender;
bool clockDriven = true;
// Any benchmark stopped by a failed request makes the run fail.
std::atomic<bool> anyFailed {false};

void fail(benchmark::State& state, const std::string& what)
{
    anyFailed = true;
    state.SkipWithError(what.c_str());
}

// Times each request; reports the mean as the benchmark's time and the
// percentiles as counters (averaged over the benchmark's threads).
class Latencies
{
public:
    template <typename Send>
    server::ServiceReply time(benchmark::State& state, Send&& send)
    {
        const auto start = std::chrono::steady_clock::now();
        server::ServiceReply reply = send();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        milliseconds_.push_back(took.count() * 1000.0);
        return reply;
    }

    void report(benchmark::State& state)
    {
        if (milliseconds_.empty()) return;
        std::sort(milliseconds_.begin(), milliseconds_.end());
        const auto at = [&](double share) {
            return milliseconds_[static_cast<std::size_t>(share
                                                          * static_cast<double>(milliseconds_.size() - 1))];
        };
        state.counters["p50_ms"] = benchmark::Counter(at(0.50), benchmark::Counter::kAvgThreads);
        state.counters["p99_ms"] = benchmark::Counter(at(0.99), benchmark::Counter::kAvgThreads);
        state.counters["max_ms"] = benchmark::Counter(milliseconds_.back(), benchmark::Counter::kAvgThreads);
    }

private:
    std::vector<double> milliseconds_;
};

std::string errorOf(const server::ServiceReply& reply)
{
    rapidjson::Document json;
    if (reply.status != 200 || !parseJsonObject(reply.body, json))
        return "HTTP " + std::to_string(reply.status);
    return readError(json).value_or("no error member");
}

// One request per iteration, from `next`; every reply must be "0".
void run(benchmark::State& state, const std::function<ArenaRequest(std::mt19937_64&)>& next)
{
    std::mt19937_64 random(static_cast<std::uint64_t>(state.thread_index()) + 1);
    Latencies latencies;
    for (auto _ : state) {
        const ArenaRequest request = next(random);
        const auto reply = latencies.time(state, [&] { return sender->send(request); });
        if (const auto error = errorOf(reply); error != "0") {
            fail(state, std::string(request.command) + ": " + error);
            break;
        }
    }
    latencies.report(state);
}

ArenaRequest rawRequest(std::string_view command, std::string body)
{
    return {command, {}, std::move(body)};
}

// The own players, apart from the first (its history stays as made):
// those that read and upload, those that start matches, those that end them.
const Account& anyReader(std::mt19937_64& random)
{
    const auto quarter = arena->accounts.size() / 4;
    return arena->accounts[1 + random() % std::max<std::size_t>(1, 2 * quarter - 1)];
}

void registerReads()
{
    const auto ranked = arena->rankedCount;
    const struct
    {
        const char* name;
        std::function<ArenaRequest(std::mt19937_64&)> next;
    } reads[] = {
        {"server_info_get", [](std::mt19937_64&) { return request::serverInfoGet(); }},
        {"my_info_get", [](std::mt19937_64& random) { return request::myInfoGet(anyReader(random)); }},
        {"rank_list/best_20", [](std::mt19937_64&) { return request::rankListOfBest(); }},
        {"rank_list/last_100",
         [ranked](std::mt19937_64&) {
             return rawRequest("rank_list",
                               R"({"first_rank":")" + std::to_string(std::max<std::int64_t>(1, ranked - 99))
                                   + R"(","count":"100"})");
         }},
        {"rank_list/any_25",
         [ranked](std::mt19937_64& random) {
             return request::rankListFull(
                 static_cast<std::int32_t>(1 + random() % static_cast<std::uint64_t>(ranked)));
         }},
        {"player_info_get",
         [](std::mt19937_64& random) {
             return request::playerInfoGet(arena->nicknames[random() % arena->nicknames.size()]);
         }},
        {"battle_history_list/100",
         [](std::mt19937_64&) {
             return rawRequest("battle_history_list",
                               R"({"account":")" + arena->accounts.front().text()
                                   + R"(","history_first":"1","history_count":"100"})");
         }},
    };
    for (const auto& read : reads) {
        benchmark::RegisterBenchmark(read.name,
                                     [next = read.next](benchmark::State& state) { run(state, next); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Threads(1)
            ->Threads(8);
    }
}

void accountCreate(benchmark::State& state)
{
    static std::atomic<int> registered {0};
    Latencies latencies;
    for (auto _ : state) {
        const int number = ++registered;
        const auto reply = latencies.time(state, [&] {
            return sender->send(request::accountCreate("new-" + std::to_string(number)), number);
        });
        if (const auto error = errorOf(reply); error != "0") {
            fail(state, "account_create: " + error);
            break;
        }
    }
    latencies.report(state);
}

void upload(benchmark::State& state)
{
    run(state, [](std::mt19937_64& random) {
        return request::myInfoModify(anyReader(random), arena->rankData, arena->saveData);
    });
}

void clearAway(benchmark::State& state)
{
    run(state, [](std::mt19937_64& random) { return request::myAwayInfoModify(anyReader(random)); });
}

struct StartedMatch
{
    const Account* account;
    std::string opponent;
};

// Starts a match for the next of the own players [first, last), each
// holding 8 entries; none when every entry is spent (or on a failure).
std::optional<StartedMatch> startMatch(benchmark::State& state, Latencies* latencies, std::size_t first,
                                       std::size_t last, std::size_t& next)
{
    constexpr std::size_t kEntriesEach = 8;
    const std::size_t span = last - first;
    if (next / span >= kEntriesEach) {
        // Every player has spent its stock: a refill each on a driven
        // clock; the real one would make the run wait an hour.
        if (!clockDriven) return std::nullopt;
        sender->pass(600 * kEntriesEach);
        next = 0;
    }
    const Account* account = &arena->accounts[first + next++ % span];
    const ArenaRequest request = request::battleStart(*account);
    const auto reply = latencies != nullptr ? latencies->time(state, [&] { return sender->send(request); })
                                            : sender->send(request);
    rapidjson::Document json;
    if (reply.status != 200 || !parseJsonObject(reply.body, json)) return std::nullopt;
    const auto opponent = parsePlayerInfo(json);
    if (!opponent) return std::nullopt;
    return StartedMatch {account, opponent->nickname};
}

void battleStart(benchmark::State& state)
{
    const auto quarter = arena->accounts.size() / 4;
    // Over every run of the benchmark: each player's entries are spent once.
    static std::size_t next = 0;
    Latencies latencies;
    for (auto _ : state) {
        if (!startMatch(state, &latencies, 2 * quarter, 3 * quarter, next)) {
            fail(state, "battle_start: no match (entries spent: ask for fewer iterations or more accounts)");
            break;
        }
    }
    latencies.report(state);
}

void battleEnd(benchmark::State& state)
{
    // Matches are started in rounds (not timed), and a round's ends sent
    // once the shortest battle has passed.
    constexpr std::size_t kRound = 250;
    const auto first = 3 * (arena->accounts.size() / 4);
    const auto last = arena->accounts.size();
    static std::size_t next = 0;
    std::deque<StartedMatch> open;
    Latencies latencies;
    for (auto _ : state) {
        if (open.empty()) {
            for (std::size_t i = 0; i < std::min(kRound, last - first); ++i) {
                auto match = startMatch(state, nullptr, first, last, next);
                if (!match) break;
                open.push_back(std::move(*match));
            }
            if (open.empty()) {
                fail(state, "battle_end_modify: no match to end (entries spent)");
                break;
            }
            sender->pass(clockDriven ? 8 : 9);
        }
        const StartedMatch match = std::move(open.front());
        open.pop_front();
        const auto reply = latencies.time(state, [&] {
            return sender->send(
                request::battleEndModify(*match.account, BattleResult::Won, match.opponent, 0, 0, 0));
        });
        if (const auto error = errorOf(reply); error != "0") {
            fail(state, "battle_end_modify: " + error);
            break;
        }
    }
    latencies.report(state);
}

void registerWrites()
{
    const struct
    {
        const char* name;
        void (*run)(benchmark::State&);
    } writes[] = {
        {"account_create", accountCreate},  {"my_info_modify", upload},
        {"my_away_info_modify", clearAway}, {"battle_start", battleStart},
        {"battle_end_modify", battleEnd},
    };
    for (const auto& write : writes)
        benchmark::RegisterBenchmark(write.name, write.run)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Takes this program's own flags out of the arguments.
bool readOptions(int& argc, char** argv, Options& options)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto value = [&](std::string_view flag) {
            return argument.substr(0, flag.size()) == flag ? std::optional(argument.substr(flag.size()))
                                                           : std::nullopt;
        };
        if (const auto players = value("--players=")) {
            options.players = std::atoi(std::string(*players).c_str());
        } else if (const auto accounts = value("--accounts=")) {
            options.accounts = std::atoi(std::string(*accounts).c_str());
        } else if (const auto server = value("--server=")) {
            options.server = *server;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return options.players >= 0 && options.accounts >= 8;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!readOptions(argc, argv, options)) {
        std::fputs("usage: ranking_commands [--players=N] [--accounts=N (8 or more)] [--server=PATH] "
                   "[benchmark flags]\n",
                   stderr);
        return 2;
    }
    benchmark::Initialize(&argc, argv);

    std::string error;
    const auto seeding = std::chrono::steady_clock::now();
    arena = prepareArena(options.players, options.accounts, error);
    if (!arena) {
        std::fprintf(stderr, "ranking_commands: %s\n", error.c_str());
        return 1;
    }
    const std::chrono::duration<double> seeded = std::chrono::steady_clock::now() - seeding;
    std::fprintf(stderr, "ranking_commands: %d seeded and %d own players (%lld ranked) in %.1f s\n",
                 options.players, options.accounts, static_cast<long long>(arena->rankedCount),
                 seeded.count());

    clockDriven = options.server.empty();
    sender = clockDriven ? inProcessService(arena->databasePath, 8, arena->now, error)
                         : shippedServer(options.server, arena->databasePath, error);
    if (!sender) {
        std::fprintf(stderr, "ranking_commands: %s\n", error.c_str());
        return 1;
    }
    registerReads();
    registerWrites();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sender.reset();
    arena.reset();
    return anyFailed ? 1 : 0;
}
