// Players arriving while the server is under load: every so often a new
// connection from an address never seen before asks for the best list, and
// the time from connecting to the whole reply is kept. Whether a newcomer
// is served, and how soon, is what a full server must still get right.
// Several may wait at once, so that they keep their pace however long each
// waits.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "ArenaClient.h"

namespace ranking::load {

struct NewcomerReport
{
    long arrived = 0;
    long served = 0;
    // Connected, and then closed by the server with no reply.
    long closedUnanswered = 0;
    std::vector<double> millisecondsToServe; // of those served
    std::string firstFailure;
};

class Newcomers
{
public:
    // At most `atOnce` waiting for their answer at once: with one, the next
    // comes only once the last is served, if that took longer than `every`.
    Newcomers(const Target& target, std::chrono::milliseconds every, int atOnce = 1);
    ~Newcomers();

    void start();
    NewcomerReport stop();

private:
    void run();

    const Target target_;
    const std::chrono::milliseconds every_;
    const int atOnce_;
    std::atomic<bool> running_ {false};
    Clock::time_point start_;
    std::atomic<long> next_ {0};
    std::vector<std::thread> threads_;
    std::mutex reportMutex_;
    NewcomerReport report_;
};

} // namespace ranking::load
