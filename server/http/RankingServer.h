// The ranking server on HTTP: binds, hands out its base address and serves
// every command as a POST below it, on a pool of request threads. Usable
// in-process (the tests and the load tool) as well as by the executable.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "server/service/RankingService.h"
#include "server/storage/ConnectionPool.h"

namespace httplib {
class Server;
}

namespace ranking::server {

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
    // Request threads, each with a database connection. An open connection
    // holds a thread while it is served or kept alive (at most 1 s idle).
    std::size_t threads = 32;
    bool logRequests = true;
    // Clock, draws and match time limit; the base address is filled in.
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

    // Stops accepting, finishes the requests in progress and returns.
    void stop();

private:
    RankingServer() = default;

    std::unique_ptr<ConnectionPool> pool_;
    std::unique_ptr<RankingService> service_;
    std::unique_ptr<httplib::Server> http_;
    std::thread listener_;
    std::atomic<bool> listening_ {false};
    std::atomic<bool> finished_ {false};
    int port_ = 0;
    std::string firstAddress_;
};

} // namespace ranking::server
