// The ranking server's commands, free of HTTP: one call answers one request
// body, inside one database transaction. Safe to call from many threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#include "server/service/RegistrationRate.h"
#include "server/service/Requester.h"
#include "server/storage/ConnectionPool.h"
#include "server/storage/RankingIndex.h"
#include "server/storage/WriteQueue.h"

namespace ranking::server {

struct ServiceOptions
{
    // Handed out by server_info_get; the commands are served below it.
    std::string baseAddress;
    // Unix seconds; the system clock when empty. Tests drive it.
    std::function<std::int64_t()> clock;
    // Milliseconds on a clock that never steps back (the steady clock when
    // empty), for what is counted by the second whatever the system clock
    // does. Tests drive it.
    std::function<std::int64_t()> steadyMilliseconds;
    // How long after battle_start its end may still be recorded; a match
    // reported later, or left open when the next starts, counts as lost.
    std::int64_t matchTimeLimit = 2 * 60 * 60;
    // The soonest after battle_start that a battle can end: the arena shows
    // its opponent for 5 s and fades out in 0.3 s, the loading screen takes
    // 1.5 s and fades out in 0.5 s, and the start banner lasts at least
    // 0.7 s (at the fastest battle speed) before the first blow; one side
    // can fall at once, and the client reports at once. An end sooner than
    // this is refused and the match stays open.
    std::int64_t shortestMatch = 8;
    // Accounts one subscriber (an IPv4 address, an IPv6 /64) may create in
    // an hour, and one site (an IPv6 /48; for IPv4 the address).
    std::int64_t registrationsPerHour = 10;
    std::int64_t registrationsPerSitePerHour = 100;
    // Accounts the whole server creates in one second (0: no bound), so
    // that registrations from many addresses cannot take the writing
    // thread from everyone else's changes; shared among the networks
    // asking, so that none is kept out (RegistrationRate).
    std::int64_t registrationsPerSecond = 100;
    // Seeds the opponent draws; 0 takes a seed from the random device.
    std::uint64_t seed = 0;
};

struct ServiceReply
{
    int status = 200;
    std::string body;
};

// The reply to a request that failed on the server's side (HTTP 500, error
// "1"): the arena says so and lets the player try again.
ServiceReply serverFailureReply();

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

    using ReplyHandler = std::function<void(ServiceReply)>;

    // `command` is one of command::kAll (404 otherwise). The body is read as
    // sent: any content type, spaces after commas, empty for server_info_get.
    // `requester` is whom the registration limits count. A command that
    // only reads runs on the calling thread, which `done` is called on; one
    // that changes data is queued for the writing thread, and `done` is
    // called there once the change is committed (or has failed). A command
    // that throws is answered with serverFailureReply() and changes
    // nothing.
    void submit(std::string_view command, std::string_view body, const Requester& requester,
                ReplyHandler done);
    // The same, waiting for the reply.
    ServiceReply handle(std::string_view command, std::string_view body, const Requester& requester = {});
    // Whether `command` changes data (so submit() returns before it is done).
    static bool changesData(std::string_view command);

    const ServiceOptions& options() const { return options_; }
    RankingIndex& ranking() { return ranking_; }

    // Whether the database path still names the file the service opened.
    // Once it does not (the file was removed, or another moved to its
    // path), every change is refused from then on, as a failure of the
    // server's (logged once): what it wrote would be lost with the old
    // file. Each transaction looks before it begins; this looks now.
    bool databaseFileKept();

private:
    // Loads the places and gives the writing thread's steps: they keep the
    // places, and write only while the file is kept.
    WriteQueue::Steps startWriting();
    // Whether `connection`'s file is still the one its path names; notes
    // and logs the first time it is not.
    bool fileKept(Connection& connection);

    ConnectionPool& pool_;
    ServiceOptions options_;
    RandomSource random_;
    RegistrationRate registrationRate_;
    RankingIndex ranking_;
    std::atomic<bool> fileLost_ {false};
    // Last, so that the changes still queued are made before the rest
    // goes.
    WriteQueue writes_;
};

} // namespace ranking::server
