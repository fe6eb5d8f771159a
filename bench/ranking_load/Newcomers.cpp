#include "Newcomers.h"

#include <pthread.h>

#include <algorithm>

#include "server/protocol/Commands.h"

namespace ranking::load {

namespace {

// Loopback block of the newcomers' addresses (127.2.x.y), one each.
constexpr int kAddressBlock = 2;
constexpr int kAddresses = 250 * 250;

} // namespace

Newcomers::Newcomers(const Target& target, std::chrono::milliseconds every) : target_(target), every_(every)
{}

Newcomers::~Newcomers()
{
    stop();
}

void Newcomers::start()
{
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

NewcomerReport Newcomers::stop()
{
    running_ = false;
    if (thread_.joinable()) thread_.join();
    return report_;
}

void Newcomers::run()
{
    pthread_setname_np(pthread_self(), "load-newcomer");
    rapidjson::Document reply;
    // One every so often, or as soon as the last is served if that took
    // longer.
    for (auto next = Clock::now(); running_; next = std::max(next + every_, Clock::now())) {
        std::this_thread::sleep_until(next);
        Latencies ignored;
        ArenaClient client(
            target_, loopbackAddress(kAddressBlock, static_cast<int>(report_.arrived % kAddresses)), ignored);
        const auto start = Clock::now();
        ++report_.arrived;
        if (client.post(request::rankListOfBest(), reply, {"0"})) {
            ++report_.served;
            report_.millisecondsToServe.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        } else if (report_.firstFailure.empty()) {
            report_.firstFailure = client.firstFailure();
        }
        report_.closedUnanswered += client.closedUnanswered();
    }
}

} // namespace ranking::load
