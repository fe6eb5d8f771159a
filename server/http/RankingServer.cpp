#include "server/http/RankingServer.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <mutex>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/executor_work_guard.hpp>

#include "server/http/HttpConnection.h"
#include "server/log/ServerLog.h"
#include "server/protocol/Account.h"

namespace ranking::server {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

// When the descriptors run out anyway, accepting pauses this long; while
// the server is crowded, this long.
constexpr std::chrono::milliseconds kAcceptPause {50};
constexpr std::chrono::milliseconds kCrowdedPause {5};
// Connections taken at once when one is accepted, at most: 256, and no more
// than a sixteenth of the server's places, so that one batch cannot give
// out enough places to make every connection look stalled (see
// ConnectionRegistry) before any of them is served.
constexpr std::size_t kAcceptBatch = 256;
constexpr std::size_t kPlacesPerAccepted = 16;
// How many connections gone make a burst (and at least half of those that
// were open): their memory is then handed back to the system.
constexpr std::size_t kBurst = 500;
// How often each event thread looks at how late its turns come, and how
// late is overloaded: logged (counted, as refusals are).
constexpr std::chrono::milliseconds kTurnWatch {250};
constexpr std::chrono::milliseconds kOverloaded {1000};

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

// Every request allocates and frees buffers of some tens of KiB (bodies,
// parsed JSON). By default the allocator hands memory back to the system as
// soon as 128 KiB lie free at the top of a thread's heap, and each time it
// does, every core running a thread of this process must drop its address
// translations: a stall for all of them, many times a second. The process
// keeps up to 4 MiB free per heap instead, and takes blocks under 1 MiB
// from the heaps rather than mapping each one.
void keepFreedMemory()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    });
}

// No more connections than the process may open files, with some to spare
// for the database and the server's own.
void fitToFileLimit(ConnectionLimits& limits, std::size_t databaseConnections)
{
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return;
    fitToFiles(limits, files.rlim_cur, databaseConnections);
}

// An event thread. An exception that escapes a handler (each request has
// a barrier of its own; this is the last) loses that handler's work, and
// with it, at worst, its connection; the thread serves on.
void runEvents(asio::io_context& events)
{
    for (;;) {
        try {
            events.run();
            return;
        } catch (const std::exception& error) {
            serverLogFailure("event thread: %s; serving on", error.what());
        } catch (...) {
            serverLogFailure("event thread: an exception of unknown type; serving on");
        }
    }
}

} // namespace

// An event loop of its own for each event thread: a connection is served
// by one thread for its whole life, and threads share no queue of events
// and no lock, so the request path grows with the cores. The listener and
// the timers of the whole server live on the first.
struct RankingServer::Network
{
    using Work = asio::executor_work_guard<asio::io_context::executor_type>;

    std::vector<std::unique_ptr<asio::io_context>> loops;
    // Keeps the loops without a connection running until the server stops.
    std::vector<Work> work;
    tcp::acceptor acceptor;
    asio::steady_timer pause;
    asio::steady_timer second;
    std::vector<std::unique_ptr<asio::steady_timer>> watches;
    std::size_t nextLoop = 0;

    explicit Network(std::size_t threads)
        : loops(makeLoops(threads)), acceptor(*loops.front()), pause(*loops.front()), second(*loops.front())
    {
        for (auto& loop : loops) {
            work.emplace_back(loop->get_executor());
            watches.push_back(std::make_unique<asio::steady_timer>(*loop));
        }
    }

    static std::vector<std::unique_ptr<asio::io_context>> makeLoops(std::size_t threads)
    {
        std::vector<std::unique_ptr<asio::io_context>> loops;
        for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i)
            loops.push_back(std::make_unique<asio::io_context>(1));
        return loops;
    }

    // The loop that serves the next connection: each in turn.
    asio::io_context& next() { return *loops[nextLoop++ % loops.size()]; }
};

RankingServer::RankingServer() = default;

std::unique_ptr<RankingServer> RankingServer::start(ServerOptions options, std::string& error)
{
    if (!options.baseAddress.empty() && !isValidBaseAddress(options.baseAddress)) {
        error = "the base address must be http:// or https://, a host and a path ending in /";
        return nullptr;
    }
    keepFreedMemory();
    const std::size_t threads
        = options.threads > 0 ? options.threads : std::max(std::thread::hardware_concurrency(), 1u);
    std::unique_ptr<RankingServer> server(new RankingServer());
    // A connection for each event thread, and one for the writing thread.
    server->pool_ = ConnectionPool::open(options.databasePath, threads + 1, error,
                                         ConnectionPool::Checkpoints::Background);
    if (!server->pool_) {
        error = "cannot open the database " + options.databasePath + ": " + error;
        return nullptr;
    }
    server->network_ = std::make_unique<Network>(threads);
    Network& network = *server->network_;

    ErrorCode failure;
    tcp::resolver resolver(*network.loops.front());
    const auto endpoints = resolver.resolve(options.host, std::to_string(options.port),
                                            tcp::resolver::passive | tcp::resolver::numeric_service, failure);
    if (!failure && !endpoints.empty()) {
        const tcp::endpoint endpoint = *endpoints.begin();
        network.acceptor.open(endpoint.protocol(), failure);
        if (!failure) network.acceptor.set_option(tcp::acceptor::reuse_address(true), failure);
        if (!failure) network.acceptor.bind(endpoint, failure);
        if (!failure) network.acceptor.listen(asio::socket_base::max_listen_connections, failure);
        // Accepting a batch stops at the first connection not yet there.
        if (!failure) network.acceptor.non_blocking(true, failure);
        if (!failure) server->port_ = network.acceptor.local_endpoint(failure).port();
    }
    if (failure || server->port_ <= 0) {
        error = "cannot listen on " + options.host + " port " + std::to_string(options.port);
        server->stopped_ = true;
        return nullptr;
    }
    server->firstAddress_ = ownAddress(options.host, server->port_);

    ServiceOptions serviceOptions = std::move(options.service);
    serviceOptions.baseAddress = options.baseAddress.empty() ? server->firstAddress_ : options.baseAddress;
    server->service_ = std::make_unique<RankingService>(*server->pool_, std::move(serviceOptions));

    ConnectionLimits limits = options.limits;
    // The event threads' connections, the writer's and the checkpointer's.
    fitToFileLimit(limits, threads + 2);
    fitQueuedWrites(limits);
    server->core_ = std::make_unique<ServerCore>(limits, Routes(pathOf(server->baseAddress())), *server->service_,
                                                 options.logRequests, options.steadyMilliseconds);

    serverLog("serving %s: %zu connections, %.0f requests a second from one address (0: no budget), %zu writes "
              "waiting, %zu MiB of request bodies, at most",
              server->firstAddress_.c_str(), limits.total, limits.budget.address.perSecond, limits.queuedWrites,
              limits.bodyMemory >> 20);
    server->accept();
    server->everySecond();
    for (std::size_t i = 0; i < network.loops.size(); ++i) {
        server->watchTurns(i, std::chrono::steady_clock::now());
        server->eventThreads_.emplace_back([&network, i] { runEvents(*network.loops[i]); });
    }
    return server;
}

void RankingServer::accept()
{
    Network& network = *network_;
    // While as many connections are leaving as may, newcomers wait in the
    // system's queue rather than be turned away.
    if (core_->registry.crowded()) return pauseAccepting(kCrowdedPause);
    network.acceptor.async_accept(network.next(), [this](ErrorCode error, tcp::socket socket) {
        Network& network = *network_;
        if (!network.acceptor.is_open()) return;
        // Out of descriptors (or another passing fault): try again shortly
        // rather than spin.
        if (error) return pauseAccepting(kAcceptPause);
        admit(std::move(socket));
        // Every connection already waiting is taken now: under a flood of
        // connections the event threads have many other handlers to run
        // before this one comes round again, and meanwhile the queue of
        // waiting connections would fill and newcomers wait (or their
        // attempts be dropped).
        const std::size_t batch = std::clamp<std::size_t>(core_->limits.total / kPlacesPerAccepted, 1, kAcceptBatch);
        for (std::size_t more = 0; more < batch && !core_->registry.crowded(); ++more) {
            tcp::socket next(network.next());
            network.acceptor.accept(next, error);
            if (error) break;
            admit(std::move(next));
        }
        if (error && error != asio::error::would_block && error != asio::error::try_again) {
            return pauseAccepting(kAcceptPause);
        }
        accept();
    });
}

void RankingServer::pauseAccepting(std::chrono::milliseconds pause)
{
    network_->pause.expires_after(pause);
    network_->pause.async_wait([this](ErrorCode waited) {
        if (!waited && network_->acceptor.is_open()) accept();
    });
}

void RankingServer::admit(tcp::socket socket)
{
    // Accepting goes on whatever befalls one connection.
    try {
        serveConnection(std::move(socket), *core_);
    } catch (const std::exception& failure) {
        serverLogFailure("a connection was dropped: %s", failure.what());
    }
}

void RankingServer::everySecond()
{
    Network& network = *network_;
    network.second.expires_after(std::chrono::seconds(1));
    network.second.async_wait([this](ErrorCode waited) {
        if (waited || !network_->acceptor.is_open()) return;
        // The allocator keeps memory freed in the middle of its heaps (and up
        // to the trim threshold at their tops). After thousands of
        // connections have gone, that is what their buffers and parsers
        // took: it goes back rather than stay with the process.
        // Not while connections come and go in numbers: only once at least
        // half of those open at the peak have gone.
        const std::size_t open = core_->registry.open();
        const std::size_t peak = core_->registry.takePeak();
        if (peak >= open + kBurst && peak >= 2 * open) malloc_trim(0);
        if (!service_->databaseFileKept()) wantsToStop_ = true;
        flushFailureLog();
        everySecond();
    });
}

void RankingServer::watchTurns(std::size_t loop, std::chrono::steady_clock::time_point due)
{
    asio::steady_timer& watch = *network_->watches[loop];
    watch.expires_at(due + kTurnWatch);
    watch.async_wait([this, loop, &watch](ErrorCode waited) {
        if (waited || stopped_) return;
        // The timer's handler waits for its turn as a connection's next
        // request does: when it comes late, so do they.
        const auto late = std::chrono::steady_clock::now() - watch.expiry();
        if (late > kOverloaded) {
            serverLogFrequent("overloaded: connections wait over a second for their turn on an event thread");
        }
        watchTurns(loop, std::chrono::steady_clock::now());
    });
}

std::size_t RankingServer::openConnections() const
{
    return core_ ? core_->registry.open() : 0;
}

std::size_t RankingServer::writesWaiting() const
{
    return core_ ? core_->writes.held() : 0;
}

std::size_t RankingServer::bodyBytesHeld() const
{
    return core_ ? core_->bodies.held() : 0;
}

RankingServer::~RankingServer()
{
    stop();
    // Changes still queued for the writing thread are written first, and the
    // replies they post to the stopped event loop are dropped with it. Both
    // hold connections, which leave the registry as they go: the registry
    // must outlive them.
    service_.reset();
    network_.reset();
    // How often each failure came since it was last logged.
    flushFailureLog(true);
}

void RankingServer::stop()
{
    if (stopped_.exchange(true) || !core_) return;
    Network& network = *network_;
    // On the acceptor's strand, where connections are admitted: none can
    // slip in after the others were told.
    asio::post(network.acceptor.get_executor(), [&network, this] {
        ErrorCode ignored;
        network.acceptor.close(ignored);
        network.pause.cancel();
        network.second.cancel();
        for (auto& watch : network.watches) asio::post(watch->get_executor(), [&watch] { watch->cancel(); });
        // The loops return once their connections are gone.
        for (auto& work : network.work) work.reset();
        core_->registry.stopAll();
    });
    // The event threads return once no connection is left and no command
    // is under way.
    for (auto& thread : eventThreads_) thread.join();
    eventThreads_.clear();
}

} // namespace ranking::server
