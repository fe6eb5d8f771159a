// How a request is read off the wire and which command it goes to: the
// parser and the header held to the connection limits, the status that
// answers a request it refuses, and the routes. Shared by the connections and the framing's
// fuzz target, so both read bytes the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "server/http/ConnectionLimits.h"

namespace ranking::server {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// Holds the parser to the body limit: past it the parser stops with an
// error before it stores a byte more. The header's limits are the
// HeaderReader's.
void limitRequest(RequestParser& parser, const ConnectionLimits& limits);

// Reads one request's header into its parser as the bytes arrive, holding
// it to the limits on its bytes and fields however it is cut into pieces.
// The parser's own header limit applies only to what one call has not yet
// parsed, so a header of many short fields would pass it and have every
// field stored; here every byte and every line counts from the first.
class HeaderReader
{
public:
    explicit HeaderReader(const ConnectionLimits& limits);

    enum class Outcome
    {
        NeedMore, // read more into the buffer and call again
        Done, // the header is whole, within its limits and unambiguous
        Refused, // answer with status()
    };
    // Gives the parser what `buffer` holds, up to the header's end, and
    // takes it out of the buffer; what follows the header stays there.
    Outcome read(RequestParser& parser, boost::beast::flat_buffer& buffer);

    int status() const { return status_; }
    // The header's bytes and lines (the request line, each field line and
    // the blank line) parsed so far.
    std::size_t bytes() const { return bytes_; }
    std::size_t lines() const { return lines_; }

private:
    // The status refusing the header, with the part of it that `buffer`
    // holds, or 0: 431 past the limits, 400 for a folded field line.
    int scan(const boost::beast::flat_buffer& buffer) const;
    Outcome refuse(int status);

    std::size_t byteLimit_;
    std::size_t lineLimit_;
    std::size_t bytes_ = 0;
    std::size_t lines_ = 0;
    int status_ = 0;
};

// The status that answers a request the parser gave up on: 413 for a body
// past its limit (announced or counted in chunks), 431 for a header past
// its limit, 400 for anything else that is not HTTP. 0 when there is no one
// to answer: the peer went away, or its time ran out.
int refusalStatus(const boost::system::error_code& error);

// The status that refuses a request whose header, read whole, does not say
// unambiguously where the request ends and the next begins, or 0. A
// Transfer-Encoding must be one field whose codings end in a single
// "chunked": without it, or with "chunked" repeated or not last, the body's
// length is unknown (400); other codings before it are not served (501).
// HTTP/1.0 knows no Transfer-Encoding (400). An HTTP/1.1 request names
// exactly one Host (400). A proxy in front that read such a request
// otherwise would see one request where the server sees two.
int framingRefusal(const boost::beast::http::request_header<>& header);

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
