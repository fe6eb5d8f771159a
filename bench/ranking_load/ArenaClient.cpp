#include "ArenaClient.h"

#include <algorithm>

#include "server/protocol/Commands.h"
#include "server/protocol/JsonFields.h"
#include "server/protocol/Replies.h"

namespace ranking::load {

namespace {

bool onlyReads(std::string_view command)
{
    return command == command::kServerInfoGet || command == command::kMyInfoGet
        || command == command::kRankList || command == command::kBattleHistoryList
        || command == command::kPlayerInfoGet;
}

// Connected, and then closed with no reply (or reset while sending).
bool endedUnanswered(const httplib::Result& response)
{
    return !response && (response.error() == httplib::Error::Read || response.error() == httplib::Error::Write);
}

} // namespace

std::string loopbackAddress(int block, int index)
{
    return "127." + std::to_string(block) + "." + std::to_string(index / 250) + "."
        + std::to_string(1 + index % 250);
}

std::string spreadLoopbackAddress(int block, int index)
{
    return "127." + std::to_string(block) + "." + std::to_string(index % 250) + "."
        + std::to_string(1 + index / 250);
}

ArenaClient::ArenaClient(const Target& target, const std::string& source, Latencies& latencies)
    : http_(std::make_unique<httplib::Client>(target.host, target.port)), basePath_(target.basePath),
      latencies_(latencies)
{
    http_->set_keep_alive(true);
    // As libcurl does: no waiting for acknowledgements between the
    // request's head and body.
    http_->set_tcp_nodelay(true);
    http_->set_read_timeout(30);
    if (target.loopback) http_->set_interface(source);
}

bool ArenaClient::post(const ArenaRequest& request, rapidjson::Document& reply,
                       std::initializer_list<std::string_view> accepted)
{
    const std::string path = basePath_ + std::string(request.command);
    const auto start = Clock::now();
    auto response = http_->Post(path.c_str(), request.body, "application/x-www-form-urlencoded");
    if (endedUnanswered(response)) ++closedUnanswered_;
    // A kept-alive connection the server closed (it may close one that
    // waits, to make room) fails before any reply: as libcurl does, a read
    // is sent once more on a new connection. A change is not: it may have
    // been made.
    if (!response && kept_ && response.error() != httplib::Error::Connection && onlyReads(request.command)) {
        response = http_->Post(path.c_str(), request.body, "application/x-www-form-urlencoded");
        if (endedUnanswered(response)) ++closedUnanswered_;
    }
    kept_ = static_cast<bool>(response);
    latencies_.add(std::string(request.command),
                   std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    std::string error;
    if (response && response->status == 200 && parseJsonObject(response->body, reply)) {
        error = readError(reply).value_or("?");
        if (std::find(accepted.begin(), accepted.end(), error) != accepted.end()) return true;
    }
    if (firstFailure_.empty()) {
        firstFailure_ = std::string(request.command) + ": "
            + (response ? "HTTP " + std::to_string(response->status) + " error " + error
                        : httplib::to_string(response.error()));
    }
    ++failures_;
    return false;
}

} // namespace ranking::load
