// Where the command benchmark sends the arena's requests: to the server's
// service layer in this process (the handlers alone, on a clock the
// benchmark drives), or over HTTP to the shipped ostrevan-server executable
// (everything a client waits for, on the real clock, every rule on).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/protocol/RequestBodies.h"
#include "server/service/RankingService.h"

namespace ranking::bench {

class CommandSender
{
public:
    virtual ~CommandSender() = default;

    // Sends `request` from client address number `source` (0 is the usual
    // one; registrations come from addresses of their own, as players'
    // would) and waits for the reply; status 0 when none came.
    virtual server::ServiceReply send(const ArenaRequest& request, int source = 0) = 0;
    // Lets `seconds` of the server's clock pass.
    virtual void pass(std::int64_t seconds) = 0;
};

// A service over the database with `threads` reading connections and
// the server's own rules; its clock starts at `now` (Unix seconds).
std::unique_ptr<CommandSender> inProcessService(const std::string& databasePath, int threads,
                                                std::int64_t now, std::string& error);

// Starts `executable serve DATABASE --port 0 --requests-per-second 0 ...` and talks to it on
// 127.0.0.1; the server is stopped with the sender.
std::unique_ptr<CommandSender> shippedServer(const std::string& executable, const std::string& databasePath,
                                             std::string& error);

} // namespace ranking::bench
