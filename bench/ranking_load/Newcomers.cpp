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

Newcomers::Newcomers(const Target& target, std::chrono::milliseconds every, int atOnce)
    : target_(target), every_(every), atOnce_(std::max(atOnce, 1))
{}

Newcomers::~Newcomers()
{
    stop();
}

void Newcomers::start()
{
    running_ = true;
    start_ = Clock::now();
    for (int i = 0; i < atOnce_; ++i) threads_.emplace_back([this] { run(); });
}

NewcomerReport Newcomers::stop()
{
    running_ = false;
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    std::sort(report_.millisecondsToServe.begin(), report_.millisecondsToServe.end());
    return report_;
}

void Newcomers::run()
{
    pthread_setname_np(pthread_self(), "load-newcomer");
    rapidjson::Document reply;
    // Newcomer k comes at k times the pace, whoever is still waiting for an
    // answer, or as soon as one is free if as many as may wait are waiting.
    for (long index = next_++; running_; index = next_++) {
        std::this_thread::sleep_until(std::max(start_ + every_ * index, Clock::now()));
        if (!running_) break;
        Latencies ignored;
        ArenaClient client(target_, loopbackAddress(kAddressBlock, static_cast<int>(index % kAddresses)), ignored);
        const auto start = Clock::now();
        const bool served = client.post(request::rankListOfBest(), reply, {"0"});
        const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::lock_guard lock(reportMutex_);
        ++report_.arrived;
        if (served) {
            ++report_.served;
            report_.millisecondsToServe.push_back(milliseconds);
        } else if (report_.firstFailure.empty()) {
            report_.firstFailure = client.firstFailure();
        }
        report_.closedUnanswered += client.closedUnanswered();
    }
}

} // namespace ranking::load
