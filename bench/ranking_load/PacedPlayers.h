// Players who ask now and then, as the arena does while its player looks
// at a screen: each on one kept-alive connection, one request every so
// often, grouped by whom they share with. A server that makes room under a
// flood must not take it from those who share an address (a household
// behind one router) or a network (an office, a campus, a carrier's pool)
// before it takes it from a player alone, nor from a player who pauses
// longer. Beside them, players who write now and then (their away figures,
// on an account of their own) time their writes.
#pragma once

#include <atomic>
#include <mutex>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ArenaClient.h"

namespace ranking::load {

// What one group's players got: requests answered, and requests lost (the
// server closed the connection before the answer, or did not answer
// within the server's own write deadline).
struct PacedGroupReport
{
    std::string what;
    long answered = 0;
    long lost = 0;
    // Of those lost, answered with a refusal (the rest closed unanswered),
    // and the status of the last such.
    long refused = 0;
    int refusal = 0;
    // Milliseconds from sending to the whole reply, of those answered.
    std::vector<double> milliseconds;

    double lostShare() const
    {
        const long asked = answered + lost;
        return asked == 0 ? 0.0 : static_cast<double>(lost) / static_cast<double>(asked);
    }
};

class PacedPlayers
{
public:
    // Groups of eight connections asking server_info_get every `every`:
    // each alone on a /24 of its own; two behind each of four addresses;
    // eight addresses of one /24; then eight alone asking every `seldom`;
    // then four alone writing every `writing` (far more often than the
    // arena writes, within the server's idle time).
    PacedPlayers(const Target& target, std::chrono::milliseconds every, std::chrono::milliseconds seldom,
                 std::chrono::milliseconds writing);
    ~PacedPlayers();

    void start();
    // The lone players' group first, the writers' last.
    std::vector<PacedGroupReport> stop();

private:
    struct Member
    {
        std::size_t group;
        std::string address;
        std::chrono::milliseconds every;
        bool writes = false;
    };
    void ask(const Member& member);

    const Target target_;
    std::vector<PacedGroupReport> groups_;
    std::vector<Member> members_;
    std::vector<std::atomic<long>> answered_;
    std::vector<std::atomic<long>> lost_;
    std::vector<std::atomic<long>> refused_;
    std::vector<std::atomic<int>> refusal_;
    std::mutex timesMutex_;
    std::vector<std::vector<double>> times_;
    std::atomic<bool> running_ {false};
    std::vector<std::thread> threads_;
};

} // namespace ranking::load
