// One client connection, driven by events: it holds no thread while it
// waits for bytes, and each step (first byte, header, body, reply) has a
// deadline. A request's command runs on the worker pool, so a slow or idle
// client never holds a worker, and a busy worker never stalls a read.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>

#include "server/http/ConnectionLimits.h"
#include "server/http/ConnectionRegistry.h"
#include "server/http/RequestFraming.h"
#include "server/service/RankingService.h"

namespace ranking::server {

// What every connection shares.
struct ServerCore
{
    ConnectionLimits limits;
    Routes routes;
    RankingService& service;
    boost::asio::thread_pool& workers;
    ConnectionRegistry registry;
    bool logRequests = true;
};

// Serves requests on an accepted socket until the client leaves, a limit
// ends it, or the server stops. A socket whose address has its share of
// connections (or that finds the server full) is closed at once.
void serveConnection(boost::asio::ip::tcp::socket socket, ServerCore& core);

} // namespace ranking::server
