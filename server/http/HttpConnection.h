// One client connection, driven by events: it holds no thread while it
// waits for bytes, and each step (first byte, header, body, reply) has a
// deadline. Only a request read whole reaches the service: a command that
// reads runs on the event thread at once, one that changes data queues for
// the writing thread, so a slow or idle client holds no thread and a write
// waiting for its turn holds no event thread.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "server/http/BodyAllowance.h"
#include "server/http/ConnectionLimits.h"
#include "server/http/ConnectionRegistry.h"
#include "server/http/RequestBudget.h"
#include "server/http/RequestFraming.h"
#include "server/http/SharedAllowance.h"
#include "server/service/RankingService.h"

namespace ranking::server {

// What every connection shares.
struct ServerCore
{
    // `milliseconds`: the clock the registry and the budgets go by (the
    // steady clock when empty).
    ServerCore(const ConnectionLimits& limits, Routes routes, RankingService& service, bool logRequests,
               const ConnectionRegistry::Clock& milliseconds);

    const ConnectionLimits limits;
    const Routes routes;
    RankingService& service;
    ConnectionRegistry registry;
    RequestBudget budget;
    // Writes waiting for the writing thread; bytes of request bodies held.
    SharedAllowance writes;
    BodyAllowance bodies;
    const bool logRequests;
};

// Serves requests on an accepted socket until the client leaves, a limit
// ends it, or the server stops. A socket whose address or network has its
// share of connections is closed at once; on a full server it takes the
// place of a connection the server can spare (see ConnectionRegistry).
void serveConnection(boost::asio::ip::tcp::socket socket, ServerCore& core);

} // namespace ranking::server
