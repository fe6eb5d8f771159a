// Servers of the network tests' own on 127.0.0.1 (each on a port the system
// picks), and a fixture that runs the client against them: it owns the
// director whose scheduler carries the replies and ticks it until the
// expected replies arrived, within a time limit.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
// The resolver's compatibility header, which httplib pulls in, defines DELETE.
#undef DELETE

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ember/network/HttpClient.h"

namespace ember::test {

using namespace std::chrono_literals;

// A scripted HTTP server (cpp-httplib), plain or TLS.
class LocalServer
{
public:
    using Routes = std::function<void(httplib::Server&)>;

    explicit LocalServer(const Routes& routes);
    // TLS with the given PEM certificate and key files.
    LocalServer(const Routes& routes, const std::string& certificateFile, const std::string& keyFile);
    ~LocalServer();

    int port() const { return _port; }
    // "http://127.0.0.1:<port><path>" (https for a TLS server).
    std::string url(const std::string& path) const;

private:
    void start(const Routes& routes);

    std::unique_ptr<httplib::Server> _server;
    std::string _scheme = "http";
    int _port = -1;
    std::thread _thread;
};

// A server that answers every connection with raw bytes, for replies no
// well-behaved server would send. Connections are served one at a time.
class RawServer
{
public:
    // What to send, after how long; a connection is closed after its steps.
    struct Step
    {
        std::string bytes;
        std::chrono::milliseconds delay{0};
    };

    explicit RawServer(std::vector<Step> steps);
    ~RawServer();

    int port() const { return _port; }
    std::string url(const std::string& path) const;

    // The raw bytes of the requests received so far (head and body).
    std::vector<std::string> requests();

private:
    void serve();
    void serveConnection(int connection);
    // Sleeps for `delay` unless the server is stopped first.
    bool pause(std::chrono::milliseconds delay);

    std::vector<Step> _steps;
    int _listener = -1;
    int _port = -1;
    std::atomic<bool> _stop{false};
    std::mutex _mutex;
    std::vector<std::string> _requests;
    std::thread _thread;
};

// A port nothing listens on.
int closedPort();

// What a callback saw of its response.
struct Reply
{
    bool succeeded = false;
    int64_t code = 0;
    std::string body;
    std::string header;
    std::string error;
    std::string tag;
    std::thread::id thread;
    bool insideTick = false;
};

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    network::HttpClient* client() { return network::HttpClient::getInstance(); }

    // Ticks the scheduler until `done` holds or `limit` passes; returns `done`.
    bool tickUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);

    // A request whose callback appends to `replies`.
    network::HttpRequest* makeRequest(network::HttpRequest::Type type, const std::string& url,
                                      const std::string& tag = "");

    // Sends one request and waits for its reply.
    Reply exchange(network::HttpRequest::Type type, const std::string& url, const std::string& body = "",
                   const std::vector<std::string>& headers = {});

    std::vector<Reply> replies;
    bool inTick = false;
};

} // namespace ember::test
