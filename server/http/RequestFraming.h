// How a request is read off the wire and which command it goes to: the
// parser held to the connection limits, the status that answers a request
// it refuses, and the routes. Shared by the connections and the framing's
// fuzz target, so both read bytes the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <boost/beast/http.hpp>

#include "server/http/ConnectionLimits.h"

namespace ranking::server {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// Holds the parser to the limits: past them it stops with an error before
// it stores a byte more.
void limitRequest(RequestParser& parser, const ConnectionLimits& limits);

// The status that answers a request the parser gave up on: 413 for a body
// past its limit (announced or counted in chunks), 431 for a header past
// its limit, 400 for anything else that is not HTTP. 0 when there is no one
// to answer: the peer went away, or its time ran out.
int refusalStatus(const boost::system::error_code& error);

// Every command below the base path, and server_info_get at "/" too.
class Routes
{
public:
    explicit Routes(const std::string& basePath);

    struct Outcome
    {
        int status = 200; // 200: served by `command`
        std::string_view command;
    };
    // Only POST is served (anything else is an unknown path); a query
    // string is ignored; a multipart body is refused.
    Outcome resolve(const boost::beast::http::request_header<>& header) const;

private:
    std::unordered_map<std::string, std::string_view> commands_;
};

} // namespace ranking::server
