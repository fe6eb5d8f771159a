// Players arriving while the server is under load: every so often a new
// connection from an address never seen before asks for the best list, and
// the time from connecting to the whole reply is kept. Whether a newcomer
// is served, and how soon, is what a full server must still get right.
#pragma once

#include <atomic>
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
    Newcomers(const Target& target, std::chrono::milliseconds every);
    ~Newcomers();

    void start();
    NewcomerReport stop();

private:
    void run();

    const Target target_;
    const std::chrono::milliseconds every_;
    std::atomic<bool> running_ {false};
    std::thread thread_;
    NewcomerReport report_;
};

} // namespace ranking::load
