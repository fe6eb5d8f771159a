// How a load client reaches the server: the server's address, a source
// address of its own on loopback (so that each client counts as a machine
// of its own, as players do), and one kept-alive connection that posts as
// the arena does and times every request by command.
#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include <httplib.h>
#include <rapidjson/document.h>

#include "Latencies.h"
#include "server/protocol/RequestBodies.h"

namespace ranking::load {

using Clock = std::chrono::steady_clock;

struct Target
{
    std::string host;
    int port = 0;
    // Where the commands are: the path of the base address.
    std::string basePath = "/";
    // Whether clients may take loopback addresses of their own (the server
    // is on this machine).
    bool loopback = false;
};

// A loopback address of its own for user `index` of a block of addresses
// (127.block.x.y; 250 users to a /24).
std::string loopbackAddress(int block, int index);
// The same, consecutive users in different /24s (127.block.y.x): each a
// network of its own among any 250 in a row.
std::string spreadLoopbackAddress(int block, int index);

class ArenaClient
{
public:
    // From `source` when the target is on loopback (any address otherwise).
    ArenaClient(const Target& target, const std::string& source, Latencies& latencies);

    // Posts and reads the reply: true for HTTP 200 with a JSON object whose
    // error is one of `accepted`; anything else is a failure, counted, and
    // the first one described.
    bool post(const ArenaRequest& request, rapidjson::Document& reply,
              std::initializer_list<std::string_view> accepted);

    long failures() const { return failures_; }
    // Requests (first tries included) whose connection the server closed
    // without a word of reply.
    long closedUnanswered() const { return closedUnanswered_; }
    const std::string& firstFailure() const { return firstFailure_; }

private:
    std::unique_ptr<httplib::Client> http_;
    std::string basePath_;
    Latencies& latencies_;
    // Whether the last request got a reply: the connection was kept.
    bool kept_ = false;
    long failures_ = 0;
    long closedUnanswered_ = 0;
    std::string firstFailure_;
};

} // namespace ranking::load
