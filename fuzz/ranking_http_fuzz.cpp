// Reads arbitrary bytes as the ranking server reads a client connection:
// request after request, each header then its body (a length or chunks),
// the bytes arriving in pieces whose size the first input byte picks. The
// limits are set small so that inputs reach them. Whatever arrives, the
// reading must never keep more of a header (bytes or fields) or body than
// its limit, must end every refusal in one of the statuses the server
// answers with, and must route every request it reads whole.
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <string_view>

#include <boost/beast/core/flat_buffer.hpp>

#include "server/http/RequestFraming.h"

namespace {

using namespace ranking::server;
namespace http = boost::beast::http;

#define FRAMING_CHECK(condition)                                                                             \
    do {                                                                                                     \
        if (!(condition)) __builtin_trap();                                                                  \
    } while (false)

constexpr std::size_t kRequestsPerInput = 16;

ConnectionLimits smallLimits()
{
    ConnectionLimits limits;
    limits.headerBytes = 512;
    limits.headerFields = 8;
    limits.bodyBytes = 1024;
    return limits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    static const ConnectionLimits limits = smallLimits();
    static const Routes routes("/arena/");
    const std::size_t piece = 1 + data[0] % 97;
    const std::string_view wire(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t arrived = 0;
    boost::beast::flat_buffer buffer;
    const auto receive = [&] {
        const std::size_t take = std::min(piece, wire.size() - arrived);
        auto room = buffer.prepare(take);
        std::copy_n(wire.data() + arrived, take, static_cast<char*>(room.data()));
        buffer.commit(take);
        arrived += take;
        return take > 0;
    };

    for (std::size_t request = 0; request < kRequestsPerInput; ++request) {
        RequestParser parser;
        limitRequest(parser, limits);
        // The header, as a connection reads it.
        HeaderReader header(limits);
        HeaderReader::Outcome outcome;
        while ((outcome = header.read(parser, buffer)) == HeaderReader::Outcome::NeedMore) {
            // The client is gone between requests, or a header is cut
            // short: no one to answer.
            if (!receive()) return 0;
        }
        // A header past its limits is never read whole, nor are its fields
        // stored, accepted or not.
        FRAMING_CHECK(header.bytes() <= limits.headerBytes);
        FRAMING_CHECK(header.lines() <= limits.headerFields + 2);
        FRAMING_CHECK(static_cast<std::size_t>(std::distance(parser.get().begin(), parser.get().end()))
                      <= limits.headerFields);
        if (outcome == HeaderReader::Outcome::Refused) {
            FRAMING_CHECK(header.status() == 400 || header.status() == 413 || header.status() == 431
                          || header.status() == 501);
            return 0;
        }

        // Then the body.
        boost::system::error_code error;
        while (!parser.is_done()) {
            if (buffer.size() == 0 && !receive()) {
                parser.put_eof(error);
                break;
            }
            buffer.consume(parser.put(buffer.data(), error));
            if (error == http::error::need_more) {
                error = {};
                if (!receive()) {
                    parser.put_eof(error);
                    break;
                }
                continue;
            }
            if (error) break;
        }
        FRAMING_CHECK(parser.get().body().size() <= limits.bodyBytes);
        if (error || !parser.is_done()) {
            const int status = refusalStatus(error);
            FRAMING_CHECK(status == 0 || status == 400 || status == 413);
            return 0;
        }
        const Routes::Outcome route = routes.resolve(parser.get());
        FRAMING_CHECK(route.status == 200 || route.status == 400 || route.status == 404);
        FRAMING_CHECK((route.status == 200) == !route.command.empty());
        if (!parser.keep_alive()) return 0;
    }
    return 0;
}
