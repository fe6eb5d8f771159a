#include "server/http/RequestFraming.h"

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
