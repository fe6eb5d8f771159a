/*
 * Runs two registration floods against the server and judges what others get beside them. In the
 * first, writing players register, then flood threads and player threads run until a common end;
 * in the second, the flood runs in threads while the calling thread plays the newcomer, and stops
 * when that loop clears a flag. Flood clients draw their addresses from a shared atomic counter,
 * so no index is used twice. Each fills a report of its own, and these are merged only after the
 * threads are joined. Both print their figures and return the verdict.
 */
#include "RegistrationFlood.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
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
// A block apart from the flood's, which moves up one block for every 62,500 addresses and so would
// come to this one only at address 375,000.
constexpr int kPlayerBlock = 9;
constexpr int kPlayers = 4;
constexpr int kAccountsPerAddress = 10;

// Each registration adds to exactly one of the three counts. One report belongs to one thread, so
// nothing here is locked.
struct FloodReport
{
    long accepted = 0;
    long refused = 0;
    long failed = 0;
    Latencies latencies;
};

// The flood's clients' reports as one.
FloodReport merged(const std::vector<FloodReport>& parts)
{
    FloodReport total;
    for (const auto& part : parts) {
        total.accepted += part.accepted;
        total.refused += part.refused;
        total.failed += part.failed;
        total.latencies.merge(part.latencies);
    }
    return total;
}

// One registration under a fresh nickname, counted by how it was answered;
// whether an account was made.
bool registerOnce(ArenaClient& http, const std::string& nickname, FloodReport& report)
{
    rapidjson::Document reply;
    // A new Document holds null, and rapidjson asserts on a member lookup in anything but an
    // object. The empty object covers a post that fails without a reply to parse.
    reply.SetObject();
    if (http.post(request::accountCreate(nickname), reply, {"0"})) {
        ++report.accepted;
        return true;
    }
    // Only error "1" is the server's bound at work. Any other error, or none at all, counts as
    // failed, and one of those fails the whole run.
    if (readError(reply).value_or("") == "1") {
        ++report.refused;
    } else {
        ++report.failed;
    }
    return false;
}

// One flood client: takes the next free address, tries ten registrations from it and moves on,
// until `end`. A refusal does not cut the ten short, unlike in NetworkFlood::run.
void flood(const FloodOptions& options, int client, std::atomic<long>& nextAddress, Clock::time_point end,
           FloodReport& report)
{
    // The number runs on across addresses, so that with the client's index in it no nickname comes
    // twice in a run.
    for (long number = 0; Clock::now() < end;) {
        const long address = nextAddress++;
        // Address 62,501 becomes index 1 of block 4: the quotient moves the block, the remainder
        // picks the address within it.
        ArenaClient http(options.target,
                         spreadLoopbackAddress(kFloodBlock + static_cast<int>(address / 62500),
                                               static_cast<int>(address % 62500)),
                         report.latencies);
        for (int i = 0; i < kAccountsPerAddress && Clock::now() < end; ++i) {
            registerOnce(http,
                         "F" + options.runTag + "-" + std::to_string(client) + "-" + std::to_string(number++),
                         report);
        }
    }
}

// The many-network form: the flood's networks are 127.3.0.0/24 on, 250 to
// a /16; the newcomer's, one a registration, 127.20.0.0/24 on.
constexpr int kNewcomerBlock = 20;
// The flood's networks must stay below kNewcomerBlock: the 4000 that the command line allows fill
// blocks 3 to 18.
constexpr int kNetworksPerBlock = 250;

// Network 251 from block 3 with host 0 is 127.4.1.1. Hosts run from 1 to 250 and then start over.
std::string networkAddress(int firstBlock, long network, long host)
{
    return "127." + std::to_string(firstBlock + network / kNetworksPerBlock) + "."
        + std::to_string(network % kNetworksPerBlock) + "." + std::to_string(1 + host % 250);
}

// State shared by the clients of the many-network flood and the newcomer's loop. It keeps a
// reference to the options, which must outlive it.
struct NetworkFlood
{
    explicit NetworkFlood(const NetworkFloodOptions& floodOptions) : options(floodOptions) {}

    const NetworkFloodOptions& options;
    std::atomic<long> nextAddress {0};
    // Flood networks that have had an answer to their first registration.
    std::atomic<int> networksAsked {0};
    // Cleared by the newcomer's loop when it is done; each client finishes the registration in
    // hand and then ends.
    std::atomic<bool> running {true};
    // Registrations the flood made from the second after the last of them.
    std::atomic<long> acceptedLater {0};

    // When the last flood network had its first answer.
    std::optional<Clock::time_point> allAsked() const
    {
        // A flood client writes the time while the newcomer's thread may be reading it, and an
        // optional is not atomic.
        std::lock_guard lock(allAskedMutex_);
        return allAsked_;
    }
    // Whether the second in which the last flood network first asked is
    // over: in it the flood's networks ask as new as a newcomer does.
    bool pastFirstSecond() const
    {
        const auto asked = allAsked();
        return asked && Clock::now() >= *asked + 1s;
    }

    // Addresses taken in turn, a network at a time: each registers until
    // refused or its hour is made, then the next network's turn comes.
    void run(int client, FloodReport& report)
    {
        for (long number = 0; running;) {
            // With 250 networks, indexes 0 to 249 are the first host of each, and index 251 is the
            // second host of network 1. `networks` must be above 0, as it divides.
            const long index = nextAddress++;
            ArenaClient http(options.target,
                             networkAddress(kFloodBlock, index % options.networks, index / options.networks),
                             report.latencies);
            for (int i = 0; i < kAccountsPerAddress && running; ++i) {
                const bool made = registerOnce(http,
                                               "M" + options.runTag + "-" + std::to_string(client) + "-"
                                                   + std::to_string(number++),
                                               report);
                if (made && pastFirstSecond()) ++acceptedLater;
                // Only the first round of indexes counts, one for each network, and a refusal
                // counts as an answer too. The atomic increment returns the full number to a
                // single thread, so the time is set once.
                if (i == 0 && index < options.networks && ++networksAsked == options.networks) {
                    std::lock_guard lock(allAskedMutex_);
                    allAsked_ = Clock::now();
                }
                // A failure ends the address's turn just as a refusal does.
                if (!made) break;
            }
        }
    }

private:
    mutable std::mutex allAskedMutex_;
    std::optional<Clock::time_point> allAsked_;
};

// Kept twice, for the newcomer's registrations that are not judged and for those that are.
struct NewcomerTally
{
    long attempted = 0;
    long accepted = 0;
};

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
        // Registers through a client of its own, so that neither the time nor a failure of it
        // shows up among the player's writes.
        ArenaClient registering(options.target, loopbackAddress(kPlayerBlock, i), ignored);
        const std::string nickname = "W" + options.runTag + "-" + std::to_string(i);
        if (!registering.post(request::accountCreate(nickname), reply, {"0"})) {
            std::fprintf(stderr, "ranking_load: a writing player could not register: %s\n",
                         registering.firstFailure().c_str());
            return false;
        }
        accounts.push_back(parseAccountCreated(reply)->account);
    }

    // Set once the players are registered, so that their registering takes nothing from the run.
    // The reports are sized before any thread starts, as threads hold references to the elements.
    const auto end = Clock::now() + std::chrono::seconds(options.seconds);
    std::atomic<long> nextAddress {0};
    std::vector<FloodReport> floods(static_cast<std::size_t>(options.floodClients));
    std::vector<std::thread> threads;
    for (int c = 0; c < options.floodClients; ++c) {
        threads.emplace_back(flood, std::cref(options), c, std::ref(nextAddress), end,
                             std::ref(floods[static_cast<std::size_t>(c)]));
    }
    // A fixed seed, so that the generator gives the same numbers in every run. The player threads
    // share the party and only read it.
    std::mt19937 random(5);
    const RankData party = partyOf(random);
    const auto units = unitsOf(party);
    for (int i = 0; i < kPlayers; ++i) {
        // Everything but the index is captured by reference, which holds because the threads are
        // joined before these locals go.
        threads.emplace_back([&, i] {
            rapidjson::Document answer;
            auto& client = *players[static_cast<std::size_t>(i)];
            const Account& account = accounts[static_cast<std::size_t>(i)];
            // Turns keep to a fixed 50 ms grid: when two writes take 120 ms, the turns due at 50
            // and 100 follow without a pause.
            for (auto next = Clock::now(); Clock::now() < end; next += 50ms) {
                client.post(request::myInfoModify(account, encodeRankData(party), encodeSaveData(units)),
                            answer, {"0"});
                client.post(request::myAwayInfoModify(account), answer, {"0"});
                std::this_thread::sleep_until(next + 50ms);
            }
        });
    }
    for (auto& thread : threads) thread.join();

    const FloodReport total = merged(floods);
    Latencies writes;
    long playerFailures = 0;
    for (int i = 0; i < kPlayers; ++i) {
        writes.merge(playerTimes[static_cast<std::size_t>(i)]);
        playerFailures += players[static_cast<std::size_t>(i)]->failures();
        if (players[static_cast<std::size_t>(i)]->failures() > 0)
            std::fprintf(stderr, "first failure: %s\n",
                         players[static_cast<std::size_t>(i)]->firstFailure().c_str());
    }
    std::printf(
        "registration flood: %d clients for %d s from %ld addresses: %ld registered (%.0f a second), %ld "
        "refused as too many, %ld failed otherwise\n",
        options.floodClients, options.seconds, nextAddress.load(), total.accepted,
        static_cast<double>(total.accepted) / options.seconds, total.refused, total.failed);
    total.latencies.print(stdout);
    std::printf("%d players' writes beside it (an upload and an away reset every 50 ms each), %ld failed:\n",
                kPlayers, playerFailures);
    writes.print(stdout);
    // Refusals do not count against the run; a player's failed write or a registration that failed
    // for another reason does.
    return playerFailures == 0 && total.failed == 0;
}

bool floodFromManyNetworks(const NetworkFloodOptions& options)
{
    NetworkFlood flood(options);
    std::vector<FloodReport> floods(static_cast<std::size_t>(options.floodClients));
    std::vector<std::thread> threads;
    for (int c = 0; c < options.floodClients; ++c)
        threads.emplace_back([&, c] { flood.run(c, floods[static_cast<std::size_t>(c)]); });

    // The newcomer, in this thread. A hang guard only: every flood network
    // asks within its first few hundred requests.
    NewcomerTally before, after;
    Latencies newcomerTimes;
    std::string firstRefusal;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(options.seconds);
    const auto giveUp = end + 120s;
    auto next = start;
    // Goes on past `end` until five registrations have been judged. If the last network first
    // asked at 25 s of a 20 s run, judging starts at 26 s and the loop ends about a second later.
    for (long k = 0; (Clock::now() < end || after.attempted < 5) && Clock::now() < giveUp; ++k) {
        // Taken before the request goes out, so that one begun within the first second is not
        // judged even when its answer comes after it.
        const bool judged = flood.pastFirstSecond();
        ArenaClient http(options.target, networkAddress(kNewcomerBlock, k, 0), newcomerTimes);
        rapidjson::Document reply;
        const bool made
            = http.post(request::accountCreate("N" + options.runTag + "-" + std::to_string(k)), reply, {"0"});
        NewcomerTally& tally = judged ? after : before;
        ++tally.attempted;
        if (made) ++tally.accepted;
        if (judged && !made && firstRefusal.empty()) firstRefusal = http.firstFailure();
        next += 200ms;
        std::this_thread::sleep_until(next);
    }
    flood.running = false;
    // Taken before the join, so that waiting for the clients' last answers does not stretch the
    // time the rates are divided by.
    const auto stopped = Clock::now();
    for (auto& thread : threads) thread.join();

    const FloodReport total = merged(floods);
    const double ranFor = std::chrono::duration<double>(stopped - start).count();
    std::printf(
        "network flood: %d /24s from %d clients for %.1f s: %ld registered (%.0f a second), %ld refused, "
        "%ld failed otherwise\n",
        options.networks, options.floodClients, ranFor, total.accepted,
        static_cast<double>(total.accepted) / ranFor, total.refused, total.failed);
    const auto allAsked = flood.allAsked();
    if (allAsked) {
        // The moment from which pastFirstSecond holds, so that acceptedLater is divided by the
        // time it was gathered in.
        const auto later = *allAsked + 1s;
        std::printf(
            "  from a second after the last flood network first asked (at %.2f s): %ld registered (%.0f a "
            "second)\n",
            std::chrono::duration<double>(*allAsked - start).count(), flood.acceptedLater.load(),
            static_cast<double>(flood.acceptedLater.load())
                / std::chrono::duration<double>(stopped - later).count());
    }
    std::printf(
        "newcomer (a /24 of its own every 200 ms): %ld of %ld registered until then, %ld of %ld after\n",
        before.accepted, before.attempted, after.accepted, after.attempted);
    newcomerTimes.print(stdout);
    if (!firstRefusal.empty()) std::fprintf(stderr, "first newcomer refused: %s\n", firstRefusal.c_str());
    // Fewer than five judged registrations, as when the loop gave up, fail the run too, since they
    // would prove too little. The flood's refusals do not matter here.
    return total.failed == 0 && after.attempted >= 5 && after.accepted == after.attempted;
}

} // namespace ranking::load
