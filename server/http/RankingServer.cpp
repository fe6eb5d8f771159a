#include "server/http/RankingServer.h"

#include <chrono>
#include <unordered_map>

#include <httplib.h>

#include "server/log/ServerLog.h"
#include "server/protocol/Account.h"
#include "server/protocol/Commands.h"

namespace ranking::server {

namespace {

// Far above the largest upload a party makes (two texts of at most 64 KiB).
constexpr std::size_t kMaxBodyBytes = 160 * 1024;
constexpr time_t kSocketTimeoutSeconds = 10;
// A kept-alive connection holds its request thread while it waits for the
// next request; a short wait keeps idle players from tying up the pool.
constexpr time_t kKeepAliveSeconds = 1;
constexpr std::size_t kKeepAliveRequests = 100;

std::string ownAddress(const std::string& host, int port)
{
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

// The path part of a checked base address ("http://host:81/arena/" -> "/arena/").
std::string pathOf(const std::string& baseAddress)
{
    const auto hostStart = baseAddress.find("://") + 3;
    return baseAddress.substr(baseAddress.find('/', hostStart));
}

// The path arrives percent-decoded: control bytes must not reach the log,
// where they could forge lines.
std::string printable(const std::string& text)
{
    constexpr std::size_t kLongest = 200;
    std::string out = text.substr(0, kLongest);
    for (auto& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}

} // namespace

std::unique_ptr<RankingServer> RankingServer::start(ServerOptions options, std::string& error)
{
    if (!options.baseAddress.empty() && !isValidBaseAddress(options.baseAddress)) {
        error = "the base address must be http:// or https://, a host and a path ending in /";
        return nullptr;
    }
    std::unique_ptr<RankingServer> server(new RankingServer());
    server->pool_ = ConnectionPool::open(options.databasePath, options.threads, error);
    if (!server->pool_) {
        error = "cannot open the database " + options.databasePath + ": " + error;
        return nullptr;
    }

    server->http_ = std::make_unique<httplib::Server>();
    httplib::Server& http = *server->http_;
    const std::size_t threads = options.threads == 0 ? 1 : options.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_payload_max_length(kMaxBodyBytes);
    http.set_read_timeout(kSocketTimeoutSeconds);
    http.set_write_timeout(kSocketTimeoutSeconds);
    // A reply goes out in two writes (head, body); without this the second
    // waits for the peer's delayed acknowledgement.
    http.set_tcp_nodelay(true);
    http.set_keep_alive_timeout(kKeepAliveSeconds);
    http.set_keep_alive_max_count(kKeepAliveRequests);

    if (options.port == 0) {
        server->port_ = http.bind_to_any_port(options.host);
    } else if (http.bind_to_port(options.host, options.port)) {
        server->port_ = options.port;
    }
    if (server->port_ <= 0) {
        error = "cannot listen on " + options.host + " port " + std::to_string(options.port);
        return nullptr;
    }
    server->firstAddress_ = ownAddress(options.host, server->port_);

    ServiceOptions serviceOptions = std::move(options.service);
    serviceOptions.baseAddress = options.baseAddress.empty() ? server->firstAddress_ : options.baseAddress;
    server->service_ = std::make_unique<RankingService>(*server->pool_, std::move(serviceOptions));

    // Every command under the base path, and the first request at "/".
    auto routes = std::make_shared<std::unordered_map<std::string, std::string_view>>();
    const std::string basePath = pathOf(server->baseAddress());
    for (const auto name : command::kAll) routes->emplace(basePath + std::string(name), name);
    routes->emplace("/" + std::string(command::kServerInfoGet), command::kServerInfoGet);

    // The body is taken through a content reader: the plain handler would
    // hold bodies sent with the form content type (the arena's HTTP client
    // default) to 8 KiB, and an upload can be larger.
    RankingService& service = *server->service_;
    http.Post(".*",
              [routes, &service](const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& content) {
                  const auto route = routes->find(request.path);
                  if (route == routes->end() || request.is_multipart_form_data()) {
                      response.status = route == routes->end() ? 404 : 400;
                      return;
                  }
                  std::string body;
                  const bool received = content([&body](const char* data, std::size_t size) {
                      body.append(data, size);
                      return true;
                  });
                  if (!received) return;
                  const ServiceReply reply = service.handle(route->second, body);
                  response.status = reply.status;
                  response.set_content(reply.body, "application/json; charset=utf-8");
              });
    if (options.logRequests) {
        // Paths and status only: bodies carry account keys.
        http.set_logger([](const httplib::Request& request, const httplib::Response& response) {
            serverLog("%s %s %d", printable(request.method).c_str(), printable(request.path).c_str(),
                      response.status);
        });
    }

    RankingServer* self = server.get();
    server->listener_ = std::thread([self] {
        self->listening_ = true;
        self->http_->listen_after_bind();
        self->finished_ = true;
    });
    return server;
}

RankingServer::~RankingServer()
{
    stop();
}

void RankingServer::stop()
{
    if (!listener_.joinable()) return;
    // A stop that came before the accept loop began would be lost, and the
    // loop would then run for ever.
    while (!finished_ && !(listening_ && http_->is_running())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    http_->stop();
    listener_.join();
}

} // namespace ranking::server
