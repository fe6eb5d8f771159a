// The ranking server's commands, free of HTTP: one call answers one request
// body, inside one database transaction. Safe to call from many threads.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#include "server/storage/ConnectionPool.h"

namespace ranking::server {

struct ServiceOptions
{
    // Handed out by server_info_get; the commands are served below it.
    std::string baseAddress;
    // Unix seconds; the system clock when empty. Tests drive it.
    std::function<std::int64_t()> clock;
    // How long after battle_start its end may still be recorded.
    std::int64_t matchTimeLimit = 2 * 60 * 60;
    // Seeds the opponent draws; 0 takes a seed from the random device.
    std::uint64_t seed = 0;
};

struct ServiceReply
{
    int status = 200;
    std::string body;
};

// Draws shared by the request threads.
class RandomSource
{
public:
    explicit RandomSource(std::uint64_t seed);
    // Uniform in [0, bound); bound must be positive.
    std::uint64_t below(std::uint64_t bound);

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

class RankingService
{
public:
    RankingService(ConnectionPool& pool, ServiceOptions options);

    // `command` is one of command::kAll (404 otherwise). The body is read as
    // sent: any content type, spaces after commas, empty for server_info_get.
    ServiceReply handle(std::string_view command, std::string_view body);

    const ServiceOptions& options() const { return options_; }

private:
    ConnectionPool& pool_;
    ServiceOptions options_;
    RandomSource random_;
    // Writers queue here rather than in SQLite's busy handler, which waits
    // by sleeping in steps of up to 100 ms.
    std::mutex writer_;
};

} // namespace ranking::server
