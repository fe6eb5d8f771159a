/*
 * Provides the servers and the fixture that the network tests share. One server runs httplib and
 * the other plays a script of bytes and delays over a bare socket; each works on a thread of its
 * own, which its destructor stops and joins. The fixture ties the client to the director: replies
 * are delivered by the scheduler, so a test sees none until it ticks. Callbacks copy what they saw
 * into a list, and waiting for a reply means ticking until that list has grown.
 */
#include "HttpTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ember/base/AutoreleasePool.h"
#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/base/Scheduler.h"

namespace ember::test {

namespace {

// A listening TCP socket on 127.0.0.1 with a port the system picks.
int listenOnLoopback(int* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The zeroed address leaves the port at 0, which asks the system for a free one; getsockname
    // then tells which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        // The port is left untouched on failure, so callers keep the -1 they started with.
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// The value of Content-Length in a request head, or 0.
size_t contentLength(const std::string& head)
{
    std::string lower = head;
    // Header names may come in any case. Lowering the copy keeps its length, so an offset found
    // there also fits the original. The unsigned char matters because tolower is undefined for
    // negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The line break in front keeps longer names that end in content-length from matching.
    const size_t at = lower.find("\r\ncontent-length:");
    // The searched text is 17 characters long, so the number starts right behind it; strtoul skips
    // the blank and stops at the line's end.
    return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 17, nullptr, 10);
}

} // namespace

// --- LocalServer --------------------------------------------------------------

LocalServer::LocalServer(const Routes& routes)
    : _server(std::make_unique<httplib::Server>())
{
    start(routes);
}

LocalServer::LocalServer(const Routes& routes, const std::string& certificateFile, const std::string& keyFile)
    : _server(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str()))
    , _scheme("https")
{
    start(routes);
}

// Routes and port are settled before the thread starts, so the handlers are in place for the first
// request and url() is right as soon as the constructor returns.
void LocalServer::start(const Routes& routes)
{
    // The client sends one request at a time: a small pool is plenty.
    _server->new_task_queue = [] { return new httplib::ThreadPool(2); };
    // A connection left open would hold the server's stop for its idle time.
    _server->set_keep_alive_max_count(1);
    routes(*_server);
    _port = _server->bind_to_any_port("127.0.0.1");
    EXPECT_GT(_port, 0) << "the test server could not bind";
    // Without a port no thread is started, and the destructor then has nothing to stop.
    if (_port <= 0) return;
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // stop() only reaches a server that is running.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!_server->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
}

LocalServer::~LocalServer()
{
    if (!_thread.joinable()) return;
    // Makes listen_after_bind return, without which the join would never end.
    _server->stop();
    _thread.join();
}

std::string LocalServer::url(const std::string& path) const
{
    return _scheme + "://127.0.0.1:" + std::to_string(_port) + path;
}

// --- RawServer ----------------------------------------------------------------

RawServer::RawServer(std::vector<Step> steps)
    : _steps(std::move(steps))
{
    _listener = listenOnLoopback(&_port);
    EXPECT_GE(_listener, 0) << "the raw test server could not listen";
    // Started last, because the thread uses the listener and the steps from its first moment.
    if (_listener >= 0) _thread = std::thread([this] { serve(); });
}

RawServer::~RawServer()
{
    // The thread looks at this flag at least every 10 ms or so, even during a long delay. The
    // listener is closed only after the join, as the thread polls it until then.
    _stop = true;
    if (_thread.joinable()) _thread.join();
    if (_listener >= 0) ::close(_listener);
}

std::string RawServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

std::vector<std::string> RawServer::requests()
{
    // Returns a copy made under the lock, since the server's thread may add a request at any time.
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

void RawServer::serve()
{
    while (!_stop) {
        pollfd waiting{_listener, POLLIN, 0};
        // The short time-out lets the loop notice a stop; a plain accept could block for good.
        if (::poll(&waiting, 1, 10) <= 0) continue;
        const int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        serveConnection(connection);
        ::close(connection);
    }
}

// Reads one request, records it and then plays the steps. The request is recorded even when it is
// cut short by a stop, the 5 s limit, the 1 MiB limit or the peer closing.
void RawServer::serveConnection(int connection)
{
    // The request: its head, then as much body as it announces.
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    size_t headEnd = std::string::npos;
    while (!_stop && std::chrono::steady_clock::now() < deadline && request.size() < (1u << 20)) {
        if (headEnd == std::string::npos) headEnd = request.find("\r\n\r\n");
        // The 4 is the blank line after the head. For "POST /x HTTP/1.1" with "Content-Length: 4"
        // the head ends at 35, so the request is whole at 35 + 4 + 4 = 43 bytes.
        if (headEnd != std::string::npos && request.size() >= headEnd + 4 + contentLength(request.substr(0, headEnd)))
            break;
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, 10) <= 0) continue;
        char buffer[4096];
        const ssize_t received = ::recv(connection, buffer, sizeof(buffer), 0);
        if (received <= 0) break;
        request.append(buffer, static_cast<size_t>(received));
    }
    {
        // Recorded before the first step, so a test can see that a request arrived while its
        // answer is still being held back.
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(request);
    }

    for (const Step& step : _steps) {
        if (!pause(step.delay)) return;
        // A step without bytes is only a delay. MSG_NOSIGNAL turns a client that has hung up into
        // an error here, where SIGPIPE would end the whole test program.
        if (!step.bytes.empty() && ::send(connection, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0) return;
    }
    ::shutdown(connection, SHUT_WR);
}

// Sleeps in slices of 5 ms so that a delay of 60 s does not hold up the destructor. False means
// the server was stopped and the remaining steps are to be skipped.
bool RawServer::pause(std::chrono::milliseconds delay)
{
    const auto until = std::chrono::steady_clock::now() + delay;
    while (!_stop && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    return !_stop;
}

// Binds a port to learn its number and closes it at once, so that a connection to it is refused.
// Returns -1 if no socket could be had.
int closedPort()
{
    int port = -1;
    const int fd = listenOnLoopback(&port);
    if (fd >= 0) ::close(fd);
    return port;
}

// --- HttpClientTest -----------------------------------------------------------

void HttpClientTest::SetUp()
{
    // The servers are local: a proxy from the environment must not step in.
    ::setenv("no_proxy", "*", 1);
    Director* director = Director::getInstance();
    ASSERT_NE(director, nullptr);
    // As setting a GL view does: the director's reset event, which ends the
    // client, goes out only through an enabled dispatcher.
    director->getEventDispatcher()->setEnabled(true);
}

void HttpClientTest::TearDown()
{
    // The reset also ends the client.
    Director::destroyInstance();
    // Emptied after the director is gone, so that nothing autoreleased in one test is carried into
    // the next.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

bool HttpClientTest::tickUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested first, so no tick runs if it already holds.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        inTick = true;
        // Fetched anew in each round, because a test may have destroyed the director; the new one
        // needs its dispatcher enabled again, as in SetUp.
        Director* director = Director::getInstance();
    director->getEventDispatcher()->setEnabled(true);
    director->getScheduler()->update(1.0f / 60.0f);
        inTick = false;
        std::this_thread::sleep_for(1ms);
    }
    // Asks once more, so a condition met by the very last tick still counts although the limit has
    // passed.
    return done();
}

// The caller owns the returned request and must release it. The callback refers to the fixture,
// which is why TearDown ends the client while the fixture still exists.
network::HttpRequest* HttpClientTest::makeRequest(network::HttpRequest::Type type, const std::string& url,
                                                  const std::string& tag)
{
    auto* request = new network::HttpRequest();
    request->setRequestType(type);
    request->setUrl(url);
    request->setTag(tag);
    request->setResponseCallback([this](network::HttpClient*, network::HttpResponse* response) {
        const auto& body = response->getResponseData();
        const auto& header = response->getResponseHeader();
        // Everything is copied out, so a test can look at the reply long after the response is
        // gone.
        replies.push_back(Reply{response->isSucceed(), response->getResponseCode(),
                                std::string(body.begin(), body.end()), std::string(header.begin(), header.end()),
                                response->getErrorBuffer(), response->getHttpRequest()->getTag(),
                                std::this_thread::get_id(), inTick});
    });
    return request;
}

Reply HttpClientTest::exchange(network::HttpRequest::Type type, const std::string& url, const std::string& body,
                               const std::vector<std::string>& headers)
{
    network::HttpRequest* request = makeRequest(type, url);
    request->setRequestData(body.data(), body.size());
    request->setHeaders(headers);
    // Compares with the count from before the send, so replies of earlier exchanges may stay in
    // the list.
    const size_t before = replies.size();
    client()->send(request);
    request->release();
    // On a time-out the test is marked as failed but goes on with an empty Reply, whose code is 0
    // and which did not succeed.
    if (!tickUntil([&] { return replies.size() > before; }, 20s)) {
        ADD_FAILURE() << "no reply from " << url;
        return Reply{};
    }
    return replies.back();
}

} // namespace ember::test
