/*
 * Registers one account, has its history written directly into the database, then measures reads
 * of it in two phases: one client alone, then many threads on the last page. The threads share the
 * account and page number read-only; each has its own reply document and latency list, so the
 * atomic count of incomplete pages is all they write in common. The lists are merged only after
 * the threads are joined. A failed setup returns at once, while failed requests are counted and
 * decide the result at the end.
 */
#include "HistoryDepth.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "DatabaseFill.h"
#include "server/protocol/Commands.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"

namespace ranking::load {

namespace {

constexpr int kAddressBlock = 4;
constexpr int kRows = 100;
constexpr int kDeepClients = 16;
constexpr int kRequestsAlone = 200;

// `first` counts from 1, and both numbers travel as JSON strings.
ArenaRequest historyPage(const Account& account, long first)
{
    return {command::kBattleHistoryList, tag::kBattleHistoryList, R"({"account":")" + account.text() + R"(","history_first":")"
                                             + std::to_string(first) + R"(","history_count":")"
                                             + std::to_string(kRows) + "\"}"};
}

// Whether the reply holds a whole page.
bool whole(const rapidjson::Document& reply)
{
    // A reply that cannot be parsed and a page of 99 rows count alike as not whole.
    const auto rows = parseHistoryList(reply);
    return rows && rows->rows.size() == static_cast<std::size_t>(kRows);
}

} // namespace

bool readDeepHistory(const HistoryOptions& options)
{
    rapidjson::Document reply;
    Latencies ignored;
    ArenaClient registering(options.target, loopbackAddress(kAddressBlock, 0), ignored);
    const std::string nickname = "H" + options.runTag;
    if (!registering.post(request::accountCreate(nickname), reply, {"0"})) {
        std::fprintf(stderr, "ranking_load: %s\n", registering.firstFailure().c_str());
        return false;
    }
    const Account account = parseAccountCreated(reply)->account;
    std::string error;
    if (!addHistory(options.database, nickname, options.depth, error)) {
        std::fprintf(stderr, "ranking_load: writing the history failed: %s\n", error.c_str());
        return false;
    }

    // One request at a time: the first page, then the last.
    const long last = options.depth - kRows + 1;
    Latencies alone;
    long incomplete = 0;
    {
        ArenaClient client(options.target, loopbackAddress(kAddressBlock, 1), ignored);
        // With a depth of 20000, `last` is 20000 - 100 + 1 = 19901, so the second pass reads rows
        // 19901-20000. The depth must be at least 100 for a page to be whole.
        for (const long first : {1L, last}) {
            for (int i = 0; i < kRequestsAlone; ++i) {
                const auto start = Clock::now();
                const bool answered = client.post(historyPage(account, first), reply, {"0"});
                // Timed here rather than by the client because both pages are the same command and
                // need separate labels. Failed requests are timed too.
                alone.add(first == 1 ? "rows 1-100" : "rows " + std::to_string(last) + "-" + std::to_string(options.depth),
                          std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (!answered || !whole(reply)) ++incomplete;
            }
        }
    }
    std::printf("battle_history_list of a %ld-match history, one client, %d requests a page:\n", options.depth,
                kRequestsAlone);
    alone.print(stdout);

    // Many clients on the last page, and someone else's request beside them.
    const auto end = Clock::now() + std::chrono::seconds(options.seconds);
    // Sized before any thread starts: each client keeps a reference to its element, which growing
    // the vector would invalidate.
    std::vector<Latencies> deep(kDeepClients);
    std::atomic<long> deepIncomplete {0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kDeepClients; ++c) {
        // `c` is captured by copy because the loop goes on changing it; the rest is by reference
        // and outlives the threads, which are joined below.
        threads.emplace_back([&, c] {
            rapidjson::Document answer;
            ArenaClient client(options.target, loopbackAddress(kAddressBlock, 10 + c), deep[static_cast<std::size_t>(c)]);
            while (Clock::now() < end) {
                if (!client.post(historyPage(account, last), answer, {"0"}) || !whole(answer)) ++deepIncomplete;
            }
        });
    }
    Latencies beside;
    {
        // Runs on this thread until the same `end`, so `reply` can be reused.
        ArenaClient client(options.target, loopbackAddress(kAddressBlock, 2), beside);
        while (Clock::now() < end) {
            client.post(request::serverInfoGet(), reply, {"0"});
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Failures of this client count towards the same total, so they fail the run too.
        incomplete += client.failures();
    }
    for (auto& thread : threads) thread.join();
    Latencies all;
    for (const auto& part : deep) all.merge(part);
    std::printf("%d clients asking for rows %ld-%ld for %d s, and another client's server_info_get every 20 ms:\n",
                kDeepClients, last, options.depth, options.seconds);
    all.merge(beside);
    all.print(stdout);
    incomplete += deepIncomplete;
    std::printf("history pages not answered whole: %ld\n", incomplete);
    return incomplete == 0;
}

} // namespace ranking::load
