// The ranking server on HTTP: binds, hands out its base address and serves
// every command as a POST below it. Connections and the commands that read
// are served by a few event threads, the commands that write by one writing
// thread, so no connection holds a thread while it waits for its client.
// Usable in-process (the tests and the load tool) as well as by the
// executable.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "server/http/ConnectionLimits.h"
#include "server/service/RankingService.h"
#include "server/storage/ConnectionPool.h"

namespace ranking::server {

struct ServerCore;

struct ServerOptions
{
    std::string databasePath;
    std::string host = "127.0.0.1";
    // 0 takes a free port.
    int port = 0;
    // The base address handed out by server_info_get; empty means this
    // server's own address ("http://host:port/"). Commands are served below
    // its path; server_info_get is served at "/" as well.
    std::string baseAddress;
    // Event threads, each with a database connection: they serve the
    // connections and run the commands that only read. 0: one per core.
    // The commands that change data run on one writing thread of their own.
    std::size_t threads = 0;
    // Bytes, times, connections and requests one client may take.
    ConnectionLimits limits;
    // A line per request (its method, path and status).
    bool logRequests = false;
    // Milliseconds on a clock that never steps back, by which connections
    // stall and request budgets refill; the steady clock when empty.
    std::function<std::int64_t()> steadyMilliseconds;
    // Clock, draws and match rules; the base address is filled in.
    ServiceOptions service;
};

class RankingServer
{
public:
    // Opens the database, binds and starts serving. Null on failure, with
    // the reason in `error`.
    static std::unique_ptr<RankingServer> start(ServerOptions options, std::string& error);
    ~RankingServer();

    int port() const { return port_; }
    // Where server_info_get is asked: "http://host:port/".
    const std::string& firstAddress() const { return firstAddress_; }
    const std::string& baseAddress() const { return service_->options().baseAddress; }
    // Connections open now (admitted and not yet closed).
    std::size_t openConnections() const;
    // Writes waiting for the writing thread (or running) now, and bytes of
    // request bodies held.
    std::size_t writesWaiting() const;
    std::size_t bodyBytesHeld() const;

    // Whether the server cannot go on and asks its owner to stop it: the
    // database path no longer names the file it opened (removed, or
    // another moved there), so it refuses every change. Looked at once a
    // second.
    bool wantsToStop() const { return wantsToStop_; }

    // Stops accepting, closes the connections that wait for their client,
    // finishes the requests in progress and returns.
    void stop();

private:
    RankingServer();
    void accept();
    void pauseAccepting(std::chrono::milliseconds pause);
    void admit(boost::asio::ip::tcp::socket socket);
    // Once a second: after a burst of connections has gone, the memory
    // freed goes back to the system; and whether the database file is
    // still there.
    void everySecond();
    // Logs when event thread `loop` comes to its handlers over a second
    // late: connections then wait that long for their turn.
    void watchTurns(std::size_t loop, std::chrono::steady_clock::time_point due);

    struct Network;
    std::unique_ptr<ConnectionPool> pool_;
    std::unique_ptr<RankingService> service_;
    std::unique_ptr<Network> network_;
    std::unique_ptr<ServerCore> core_;
    std::vector<std::thread> eventThreads_;
    std::atomic<bool> stopped_ {false};
    std::atomic<bool> wantsToStop_ {false};
    int port_ = 0;
    std::string firstAddress_;
};

} // namespace ranking::server
