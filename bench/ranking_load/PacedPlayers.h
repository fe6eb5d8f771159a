// Players who ask now and then, as the arena does while its player looks
// at a screen: each on one kept-alive connection, one request every so
// often, grouped by whom they share with. A server that makes room under a
// flood must not take it from those who share an address (a household
// behind one router) or a network (an office, a campus, a carrier's pool)
// before it takes it from a player alone.
#pragma once

#include <atomic>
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

    double lostShare() const
    {
        const long asked = answered + lost;
        return asked == 0 ? 0.0 : static_cast<double>(lost) / static_cast<double>(asked);
    }
};

class PacedPlayers
{
public:
    // Three groups of eight connections: each alone on a /24 of its own;
    // two behind each of four addresses; eight addresses of one /24.
    PacedPlayers(const Target& target, std::chrono::milliseconds every);
    ~PacedPlayers();

    void start();
    // The lone players' group first.
    std::vector<PacedGroupReport> stop();

private:
    struct Member
    {
        std::size_t group;
        std::string address;
    };
    void ask(const Member& member);

    const Target target_;
    const std::chrono::milliseconds every_;
    std::vector<PacedGroupReport> groups_;
    std::vector<Member> members_;
    std::vector<std::atomic<long>> answered_;
    std::vector<std::atomic<long>> lost_;
    std::atomic<bool> running_ {false};
    std::vector<std::thread> threads_;
};

} // namespace ranking::load
