#include "RegistrationFlood.h"

#include <algorithm>
#include <memory>
#include <random>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "ArenaPlayers.h"
#include "server/protocol/PartyCodec.h"
#include "server/protocol/Replies.h"

namespace ranking::load {

namespace {

using namespace std::chrono_literals;

// The flood's addresses: 127.3.0.1 on, ten accounts each, consecutive ones
// in different /24s (a flood from many networks, which a network's share
// of a second's registrations does not hold back).
constexpr int kFloodBlock = 3;
constexpr int kPlayerBlock = 9;
constexpr int kPlayers = 4;
constexpr int kAccountsPerAddress = 10;

struct FloodReport
{
    long accepted = 0;
    long refused = 0;
    long failed = 0;
    Latencies latencies;
};

void flood(const FloodOptions& options, int client, std::atomic<long>& nextAddress, Clock::time_point end,
           FloodReport& report)
{
    rapidjson::Document reply;
    for (long number = 0; Clock::now() < end;) {
        const long address = nextAddress++;
        ArenaClient http(options.target,
                         spreadLoopbackAddress(kFloodBlock + static_cast<int>(address / 62500),
                                               static_cast<int>(address % 62500)),
                         report.latencies);
        for (int i = 0; i < kAccountsPerAddress && Clock::now() < end; ++i) {
            reply.SetObject();
            const std::string nickname
                = "F" + options.runTag + "-" + std::to_string(client) + "-" + std::to_string(number++);
            if (http.post(request::accountCreate(nickname), reply, {"0"})) {
                ++report.accepted;
            } else if (readError(reply).value_or("") == "1") {
                ++report.refused;
            } else {
                ++report.failed;
            }
        }
    }
}

} // namespace

bool floodRegistrations(const FloodOptions& options)
{
    // The players register before the flood starts.
    std::vector<Latencies> playerTimes(kPlayers);
    std::vector<std::unique_ptr<ArenaClient>> players;
    std::vector<Account> accounts;
    rapidjson::Document reply;
    Latencies ignored;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(std::make_unique<ArenaClient>(options.target, loopbackAddress(kPlayerBlock, i),
                                                        playerTimes[static_cast<std::size_t>(i)]));
        ArenaClient registering(options.target, loopbackAddress(kPlayerBlock, i), ignored);
        const std::string nickname = "W" + options.runTag + "-" + std::to_string(i);
        if (!registering.post(request::accountCreate(nickname), reply, {"0"})) {
            std::fprintf(stderr, "ranking_load: a writing player could not register: %s\n",
                         registering.firstFailure().c_str());
            return false;
        }
        accounts.push_back(parseAccountCreated(reply)->account);
    }

    const auto end = Clock::now() + std::chrono::seconds(options.seconds);
    std::atomic<long> nextAddress {0};
    std::vector<FloodReport> floods(static_cast<std::size_t>(options.floodClients));
    std::vector<std::thread> threads;
    for (int c = 0; c < options.floodClients; ++c) {
        threads.emplace_back(flood, std::cref(options), c, std::ref(nextAddress), end,
                             std::ref(floods[static_cast<std::size_t>(c)]));
    }
    std::mt19937 random(5);
    const RankData party = partyOf(random);
    const auto units = unitsOf(party);
    for (int i = 0; i < kPlayers; ++i) {
        threads.emplace_back([&, i] {
            rapidjson::Document answer;
            auto& client = *players[static_cast<std::size_t>(i)];
            const Account& account = accounts[static_cast<std::size_t>(i)];
            for (auto next = Clock::now(); Clock::now() < end; next += 50ms) {
                client.post(request::myInfoModify(account, encodeRankData(party), encodeSaveData(units)), answer,
                            {"0"});
                client.post(request::myAwayInfoModify(account), answer, {"0"});
                std::this_thread::sleep_until(next + 50ms);
            }
        });
    }
    for (auto& thread : threads) thread.join();

    FloodReport total;
    for (const auto& part : floods) {
        total.accepted += part.accepted;
        total.refused += part.refused;
        total.failed += part.failed;
        total.latencies.merge(part.latencies);
    }
    Latencies writes;
    long playerFailures = 0;
    for (int i = 0; i < kPlayers; ++i) {
        writes.merge(playerTimes[static_cast<std::size_t>(i)]);
        playerFailures += players[static_cast<std::size_t>(i)]->failures();
        if (players[static_cast<std::size_t>(i)]->failures() > 0)
            std::fprintf(stderr, "first failure: %s\n", players[static_cast<std::size_t>(i)]->firstFailure().c_str());
    }
    std::printf("registration flood: %d clients for %d s from %ld addresses: %ld registered (%.0f a second), %ld "
                "refused as too many, %ld failed otherwise\n",
                options.floodClients, options.seconds, nextAddress.load(), total.accepted,
                static_cast<double>(total.accepted) / options.seconds, total.refused, total.failed);
    total.latencies.print(stdout);
    std::printf("%d players' writes beside it (an upload and an away reset every 50 ms each), %ld failed:\n",
                kPlayers, playerFailures);
    writes.print(stdout);
    return playerFailures == 0 && total.failed == 0;
}

} // namespace ranking::load
