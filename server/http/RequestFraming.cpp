#include "server/http/RequestFraming.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>

#include "server/protocol/Commands.h"

namespace ranking::server {

namespace http = boost::beast::http;

void limitRequest(RequestParser& parser, const ConnectionLimits& limits)
{
    parser.header_limit(static_cast<std::uint32_t>(limits.headerBytes));
    parser.body_limit(limits.bodyBytes);
}

HeaderReader::HeaderReader(const ConnectionLimits& limits)
    : byteLimit_(limits.headerBytes), lineLimit_(limits.headerFields + 2)
{}

HeaderReader::Outcome HeaderReader::read(RequestParser& parser, boost::beast::flat_buffer& buffer)
{
    // The parser stores every field of what it is given at once: it only
    // gets bytes already known to keep the header within its limits.
    if (const int status = scan(buffer); status != 0) return refuse(status);
    while (!parser.is_header_done() && buffer.size() > 0) {
        boost::system::error_code error;
        const auto data = buffer.data();
        const std::size_t used = parser.put(data, error);
        const char* parsed = static_cast<const char*>(data.data());
        lines_ += static_cast<std::size_t>(std::count(parsed, parsed + used, '\n'));
        bytes_ += used;
        buffer.consume(used);
        if (error == http::error::need_more) break;
        if (error) {
            const int status = refusalStatus(error);
            return refuse(status != 0 ? status : 400);
        }
    }
    if (!parser.is_header_done()) return Outcome::NeedMore;
    if (const int status = framingRefusal(parser.get()); status != 0) return refuse(status);
    return Outcome::Done;
}

int HeaderReader::scan(const boost::beast::flat_buffer& buffer) const
{
    // The parser takes whole lines, so the buffer starts at the start of a
    // line; the header ends at the first blank line after the request line.
    // Until then, everything buffered is more of the header.
    const char* begin = static_cast<const char*>(buffer.data().data());
    const char* end = begin + buffer.size();
    std::size_t lines = lines_;
    bool ended = false;
    bool folded = false;
    for (const char* line = begin; line < end && !ended;) {
        const char* lineEnd = std::find(line, end, '\n');
        if (lineEnd == end) break;
        const bool blank = lineEnd == line || (lineEnd == line + 1 && *line == '\r');
        // A field continued on a line that starts with white space (an
        // obsolete folding): a proxy in front may read the field
        // otherwise, and the arena never sends one.
        folded = folded || (lines > 0 && (*line == ' ' || *line == '\t'));
        line = lineEnd + 1;
        ++lines;
        ended = blank && lines > 1;
        if (ended) end = line;
    }
    // Until the blank line comes, every line after the request line is a
    // field the parser would store.
    const std::size_t mostLines = ended ? lineLimit_ : lineLimit_ - 1;
    if (lines > mostLines || bytes_ + static_cast<std::size_t>(end - begin) > byteLimit_) return 431;
    return folded ? 400 : 0;
}

HeaderReader::Outcome HeaderReader::refuse(int status)
{
    status_ = status;
    return Outcome::Refused;
}

int refusalStatus(const boost::system::error_code& error)
{
    if (error == http::error::body_limit) return 413;
    if (error == http::error::header_limit) return 431;
    // A message cut off by the peer or by its deadline has no one to read
    // an answer.
    if (error == http::error::end_of_stream || error == http::error::partial_message) return 0;
    if (error.category() == http::make_error_code(http::error::body_limit).category()) return 400;
    return 0;
}

int framingRefusal(const http::request_header<>& header)
{
    constexpr int kBadRequest = 400;
    constexpr int kNotImplemented = 501;
    const auto hosts = header.equal_range(http::field::host);
    const auto hostCount = std::distance(hosts.first, hosts.second);
    if (hostCount > 1 || (hostCount == 0 && header.version() >= 11)) return kBadRequest;

    const auto encodings = header.equal_range(http::field::transfer_encoding);
    const auto encodingCount = std::distance(encodings.first, encodings.second);
    if (encodingCount == 0) return 0;
    if (encodingCount > 1 || header.version() < 11) return kBadRequest;
    // A list of codings: commas, optional spaces and tabs, empty elements
    // allowed and ignored.
    using boost::beast::string_view;
    std::vector<string_view> codings;
    string_view list = encodings.first->value();
    while (!list.empty()) {
        const std::size_t comma = std::min(list.find(','), list.size());
        string_view coding = list.substr(0, comma);
        list.remove_prefix(std::min(comma + 1, list.size()));
        const auto first = coding.find_first_not_of(" \t");
        if (first == string_view::npos) continue;
        coding = coding.substr(first, coding.find_last_not_of(" \t") - first + 1);
        codings.push_back(coding);
    }
    const auto chunked = [](string_view coding) { return boost::beast::iequals(coding, "chunked"); };
    if (codings.empty() || !chunked(codings.back())
        || std::count_if(codings.begin(), codings.end(), chunked) != 1) {
        return kBadRequest;
    }
    return codings.size() == 1 ? 0 : kNotImplemented;
}

Routes::Routes(const std::string& basePath)
{
    for (const auto name : command::kAll) commands_.emplace(basePath + std::string(name), name);
    commands_.emplace("/" + std::string(command::kServerInfoGet), command::kServerInfoGet);
}

Routes::Outcome Routes::resolve(const http::request_header<>& header) const
{
    const std::string_view target(header.target().data(), header.target().size());
    const auto route = commands_.find(std::string(target.substr(0, target.find('?'))));
    if (header.method() != http::verb::post || route == commands_.end()) return {404, {}};
    const auto type = header[http::field::content_type];
    const boost::beast::string_view multipart = "multipart/form-data";
    if (type.size() >= multipart.size() && boost::beast::iequals(type.substr(0, multipart.size()), multipart)) {
        return {400, {}};
    }
    return {200, route->second};
}

} // namespace ranking::server
