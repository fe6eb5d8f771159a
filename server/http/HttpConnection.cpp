#include "server/http/HttpConnection.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "server/log/ServerLog.h"

namespace ranking::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

// After a refusal the server stops sending and, for a short while, reads and
// drops what the client is still sending, so that the client gets to read
// the refusal instead of a reset. Nothing read then is kept.
constexpr std::chrono::milliseconds kLinger {1000};
constexpr std::size_t kLingerBytes = 1024 * 1024;
// Each read of a header: enough for a whole small request. A read of the
// bytes that follow a header (a body) is at most what the buffer then holds.
constexpr std::size_t kHeaderRead = 4096;
// Each read while lingering; the bytes are dropped.
constexpr std::size_t kDrainRead = 16 * 1024;
// Each read of a body's bytes already come.
constexpr std::size_t kBodyRead = 16 * 1024;

// Paths and methods come from the client: control bytes must not reach the
// log, where they could forge lines. A query string is the client's to fill
// and no command reads it: it is left out.
std::string printable(std::string_view text)
{
    constexpr std::size_t kLongest = 200;
    std::string out(text.substr(0, std::min(text.find('?'), kLongest)));
    for (auto& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}

// Why a request is refused, for the log's counts.
const char* refusalReason(int status)
{
    switch (status) {
    case 413: return "a body past its limit";
    case 429: return "a client past its request budget";
    case 431: return "a header past its limit";
    case 501: return "a transfer coding not served";
    default: return "a request that is not HTTP or whose end is in doubt";
    }
}

// Refused at once, and when to try again (seconds).
struct Refusal
{
    int status = 0;
    const char* reason = nullptr;
    std::int64_t retryAfter = 0;
};

std::int64_t wholeSeconds(std::int64_t milliseconds)
{
    return std::max<std::int64_t>(1, (milliseconds + 999) / 1000);
}

class ClientConnection : public std::enable_shared_from_this<ClientConnection>
{
public:
    ClientConnection(tcp::socket socket, ServerCore& core, ClientOrigin origin, Requester requester)
        : stream_(std::move(socket)), turn_(stream_.get_executor()), core_(core), origin_(std::move(origin)),
          requester_(std::move(requester)), budget_(core.budget.connectionBudget()),
          descriptor_(std::make_shared<std::atomic<int>>(stream_.socket().native_handle()))
    {}

    // Whether the client has sent bytes this connection has not read yet,
    // from any thread: while its event thread is busy with others, a
    // request sent whole waits in the socket, and only the socket knows
    // it has come. The descriptor is set aside before the socket closes; a
    // look racing the close (or a deadline closing the socket before the
    // connection learns of it) may see a descriptor another socket has
    // just been given, which misjudges only a connection that is going.
    ConnectionRegistry::Unread unreadBytes() const
    {
        return [descriptor = descriptor_] {
            const int handle = descriptor->load(std::memory_order_relaxed);
            int bytes = 0;
            return handle >= 0 && ::ioctl(handle, FIONREAD, &bytes) == 0 && bytes > 0;
        };
    }

    void start(std::unique_ptr<ConnectionRegistry::Slot> slot)
    {
        slot_ = std::move(slot);
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->awaitRequest(); });
    }

    // From any thread. Stopping, a connection waiting for bytes closes at
    // once and one whose request is being served answers it first; evicted,
    // it closes at once (a command that reads runs on this strand, so none
    // is running then; a write waiting for the writing thread is never
    // answered, whether or not it is kept).
    void end(ConnectionRegistry::Ending how)
    {
        asio::post(stream_.get_executor(), [self = shared_from_this(), how] {
            if (how == ConnectionRegistry::Ending::Evict) return self->close();
            self->stopping_ = true;
            if (!self->serving_) self->stream_.cancel();
        });
    }

private:
    void awaitRequest()
    {
        if (stopping_) return close();
        slot_->enter(ConnectionRegistry::Phase::Idle);
        pipelinedRequest_ = requests_ > 0 && sentBeforeAnswer_;
        ErrorCode ignored;
        const bool waiting = buffer_.size() > 0 || stream_.socket().available(ignored) > 0;
        // Pipelined bytes of the next request may already be here: read
        // now, as the header's are.
        if (waiting) return startHeader();
        // A waiting connection holds no buffer and nothing of its last
        // request: thousands of them may wait at once. The first byte
        // comes alone; the rest is read once it is there.
        response_ = {};
        buffer_.shrink_to_fit();
        stream_.expires_after(core_.limits.idle);
        stream_.async_read_some(asio::buffer(&firstByte_, 1),
                                [self = shared_from_this()](ErrorCode error, std::size_t bytes) {
                                    if (error || bytes == 0) return self->close();
                                    self->buffer_.commit(asio::buffer_copy(self->buffer_.prepare(kHeaderRead),
                                                                           asio::buffer(&self->firstByte_, 1)));
                                    self->startHeader();
                                });
    }

    void startHeader()
    {
        slot_->enter(ConnectionRegistry::Phase::Receiving);
        parser_.emplace();
        limitRequest(*parser_, core_.limits);
        header_.emplace(core_.limits);
        stream_.expires_after(core_.limits.header);
        readHeader();
    }

    void readHeader()
    {
        do {
            switch (header_->read(*parser_, buffer_)) {
            case HeaderReader::Outcome::Done: return admitRequest();
            case HeaderReader::Outcome::Refused: return refuse({header_->status()});
            case HeaderReader::Outcome::NeedMore: break;
            }
        } while (readWhatHasCome(kHeaderRead));
        // A client gone, or out of time, has no one to read an answer.
        stream_.async_read_some(buffer_.prepare(kHeaderRead),
                                [self = shared_from_this()](ErrorCode error, std::size_t bytes) {
                                    if (error) return self->close();
                                    self->buffer_.commit(bytes);
                                    self->readHeader();
                                });
    }

    // The header is whole: the request is weighed against the client's
    // budgets and the memory its body would take before a byte of its body
    // is read.
    void admitRequest()
    {
        const RequestBudget::Verdict verdict = core_.budget.charge(budget_, origin_);
        if (!verdict.allowed) return refuse({429, refusalReason(429), wholeSeconds(verdict.retryAfter)});
        light_ = verdict.light;
        slot_->weigh(!verdict.light);
        if (!parser_->is_done()) {
            // A chunked body's length is not known: it may take the limit
            // (past which the parser refuses it as it comes).
            const auto length = parser_->content_length();
            const std::size_t limit = core_.limits.bodyBytes;
            // Should its body stop coming while another wants the room, it
            // is given up: closed at once.
            std::weak_ptr<ClientConnection> weak = weak_from_this();
            body_ = core_.bodies.take(
                origin_, length && *length < limit ? static_cast<std::size_t>(*length) : limit,
                [weak] {
                    if (auto alive = weak.lock()) alive->end(ConnectionRegistry::Ending::Evict);
                },
                unreadBytes());
            if (!body_) return refuse({503, "the memory for request bodies spent", 1});
        }
        readBody();
    }

    void readBody()
    {
        if (parser_->is_done()) return serve();
        slot_->enter(ConnectionRegistry::Phase::ReceivingBody);
        const auto expect = parser_->get()[http::field::expect];
        if (!beast::iequals(expect, "100-continue")) return receiveBody();
        // The client waits for the word to send its body (libcurl does so
        // for larger uploads).
        auto goOn = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                       parser_->get().version());
        stream_.expires_after(core_.limits.write);
        http::async_write(stream_, *goOn, [self = shared_from_this(), goOn](ErrorCode error, std::size_t) {
            if (error) return self->close();
            self->receiveBody();
        });
    }

    void receiveBody()
    {
        // One deadline for the whole body, however it is cut.
        stream_.expires_after(core_.limits.body);
        receiveMoreBody();
    }

    void receiveMoreBody()
    {
        if (const ErrorCode error = takeBodyCome(); error) return refuse({refusalStatus(error)});
        if (parser_->is_done()) {
            body_.whole();
            return serve();
        }
        // Nothing more has come: the read waits for it (the buffer is
        // empty, so the parser gets bytes only as they arrive).
        http::async_read_some(stream_, buffer_, *parser_, [self = shared_from_this()](ErrorCode error, std::size_t) {
            if (error) return self->refuse({refusalStatus(error)});
            // Bytes came: the body is on its way and keeps its room.
            self->body_.arrived();
            self->receiveMoreBody();
        });
    }

    // Gives the parser the body's bytes that have come, buffered or still
    // in the socket, without waiting for more.
    ErrorCode takeBodyCome()
    {
        for (;;) {
            while (buffer_.size() > 0 && !parser_->is_done()) {
                ErrorCode error;
                const std::size_t used = parser_->put(buffer_.data(), error);
                buffer_.consume(used);
                if (error == http::error::need_more) break;
                if (error) return error;
                if (used == 0) break;
            }
            if (parser_->is_done() || !readWhatHasCome(kBodyRead)) return {};
            body_.arrived();
        }
    }

    // Reads at most `most` of the bytes the client has sent and the socket
    // holds, without waiting; whether any came. Bytes read are looked at
    // before the connection waits again: a request whose bytes have come
    // never waits for another turn on its event thread with its bytes out
    // of its socket, where only the connection could tell they had come.
    // Reading only what is there, the event thread never blocks.
    bool readWhatHasCome(std::size_t most)
    {
        ErrorCode error;
        const std::size_t waiting = stream_.socket().available(error);
        if (error || waiting == 0) return false;
        const std::size_t bytes = stream_.socket().read_some(buffer_.prepare(std::min(waiting, most)), error);
        if (error) return false;
        buffer_.commit(bytes);
        return bytes > 0;
    }

    void serve()
    {
        auto& request = parser_->get();
        version_ = request.version();
        keepAlive_ = request.keep_alive();
        method_ = printable(std::string_view(request.method_string().data(), request.method_string().size()));
        path_ = printable(std::string_view(request.target().data(), request.target().size()));
        const Routes::Outcome route = core_.routes.resolve(request);
        // No command: answered, and no progress of the client's.
        if (route.status != 200) return reply(route.status, {}, false);

        // A command that reads runs here (the request is whole: nothing
        // waits for the client); one that changes data waits for the
        // service's writing thread, behind at most so many others (more for
        // a quiet client), and the
        // guard keeps the event loop alive until its reply is back on this
        // connection's strand. Meanwhile the connection may be asked to go.
        const bool writes = RankingService::changesData(route.command);
        if (writes) {
            // Quiet: a client that waits for each reply before it asks
            // again (the arena does; a flood keeping writes in flight
            // sends the next before this one is answered), every budget at
            // least half full, and an address that asked for few writes
            // lately (half its measure left).
            if (buffer_.size() > 0) pipelined_ = true;
            const bool quiet = light_ && !pipelined_ && core_.budget.countWrite(origin_) >= 0.5;
            write_ = core_.writes.take(1, quiet ? core_.limits.quietWrites : 0);
            if (!write_) return refuse({503, "the queue of writes full", 1});
        }
        serving_ = true;
        slot_->enter(writes ? ConnectionRegistry::Phase::Queued : ConnectionRegistry::Phase::Serving);
        stream_.expires_never();
        const std::uint64_t number = ++requests_;
        awaited_ = number;
        try {
            auto guard
                = std::make_shared<asio::executor_work_guard<asio::any_io_executor>>(stream_.get_executor());
            core_.service.submit(route.command, request.body(), requester_,
                                 [self = shared_from_this(), guard, number](ServiceReply answer) {
                                     asio::dispatch(self->stream_.get_executor(),
                                                    [self, number, answer = std::move(answer)]() mutable {
                                                        self->answer(number, std::move(answer));
                                                    });
                                 });
        } catch (const std::exception& error) {
            // Whatever failed, this request is answered and the connection
            // goes on to the next.
            serverLogFailure("%s %s: failed (%s)", method_.c_str(), path_.c_str(), error.what());
            answer(number, serverFailureReply());
        }
        // The command has what it needs of the request.
        parser_.reset();
    }

    // A request is answered once: a late answer to one already answered as
    // failed is dropped. A command ran when the service answered it (a
    // failure of the server's own included), not when the request was
    // malformed. A connection asked to go meanwhile sends nothing.
    void answer(std::uint64_t number, ServiceReply answer)
    {
        if (number != awaited_) return;
        awaited_ = 0;
        write_.release();
        if (answer.status == 200 || answer.status == 500) slot_->ran(pipelinedRequest_);
        if (!stream_.socket().is_open()) return;
        reply(answer.status, std::move(answer.body), true);
    }

    void reply(int status, std::string body, bool json, std::int64_t retryAfter = 0)
    {
        serving_ = true;
        body_.release();
        slot_->enter(ConnectionRegistry::Phase::Sending);
        response_ = {};
        response_.result(static_cast<unsigned>(status));
        response_.version(version_);
        if (json) response_.set(http::field::content_type, "application/json; charset=utf-8");
        if (retryAfter > 0) response_.set(http::field::retry_after, std::to_string(retryAfter));
        response_.body() = std::move(body);
        response_.keep_alive(keepAlive_ && !stopping_);
        response_.prepare_payload();
        // Paths and status only: bodies carry account keys.
        if (core_.logRequests) serverLog("%s %s %d", method_.c_str(), path_.c_str(), status);
        // Bytes here already, read or not, were sent before this answer was
        // out: the next request is pipelined. Looked at now, not once the
        // answer has gone and the connection's turn come: a client that
        // waits for each answer may well have asked again by then.
        ErrorCode ignored;
        sentBeforeAnswer_ = buffer_.size() > 0 || stream_.socket().available(ignored) > 0;
        stream_.expires_after(core_.limits.write);
        http::async_write(stream_, response_, [self = shared_from_this()](ErrorCode error, std::size_t) {
            self->serving_ = false;
            if (error) return self->close();
            if (!self->response_.keep_alive()) return self->stopping_ ? self->close() : self->linger();
            self->awaitTurn();
        });
    }

    // A connection answered goes on to its next request in its turn: it
    // waits for the event loop to find its socket ready, in the one queue
    // of ready sockets every connection waits in, rather than going on at
    // once with requests it has already sent. So a client that keeps many
    // requests in flight gets one answered a turn, as does every other
    // client, and a request just arrived waits behind one request of each
    // connection at most, never behind another's whole run. Ready to write
    // again is asked for: the answer has just gone, so it comes at once
    // unless the client reads nothing, which its deadline then ends.
    void awaitTurn()
    {
        turn_.expires_after(core_.limits.write);
        turn_.async_wait([self = shared_from_this()](ErrorCode error) {
            if (!error) self->close();
        });
        stream_.socket().async_wait(tcp::socket::wait_write, [self = shared_from_this()](ErrorCode error) {
            self->turn_.cancel();
            if (error || !self->stream_.socket().is_open()) return self->close();
            self->awaitRequest();
        });
    }

    // Answers a request that cannot be read to its end, or is past a limit
    // or a budget, then closes: a client refused once asks again on a new
    // connection. Refusals are counted, not logged one by one.
    void refuse(const Refusal& refusal)
    {
        if (refusal.status == 0) return close();
        serverLogRefusal("refused with %d: %s", refusal.status,
                         refusal.reason != nullptr ? refusal.reason : refusalReason(refusal.status));
        keepAlive_ = false;
        method_ = "-";
        path_ = "-";
        parser_.reset();
        reply(refusal.status, {}, false, refusal.retryAfter);
    }

    void linger()
    {
        slot_->enter(ConnectionRegistry::Phase::Closing);
        ErrorCode ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kLinger);
        drain();
    }

    void drain()
    {
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(kDrainRead),
                                [self = shared_from_this()](ErrorCode error, std::size_t bytes) {
                                    self->drained_ += bytes;
                                    if (error || self->drained_ > kLingerBytes) return self->close();
                                    self->drain();
                                });
    }

    void close()
    {
        descriptor_->store(-1, std::memory_order_relaxed);
        turn_.cancel();
        ErrorCode ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    // The deadline of a wait for the connection's turn.
    asio::steady_timer turn_;
    ServerCore& core_;
    const ClientOrigin origin_;
    const Requester requester_;
    TokenBucket budget_;
    // The socket's descriptor while it is open, for a look from another
    // thread (unreadBytes); -1 once it closes.
    std::shared_ptr<std::atomic<int>> descriptor_;
    // Whether the request being served came from a client that has asked
    // little lately.
    bool light_ = false;
    BodyAllowance::Share body_;
    SharedAllowance::Share write_;
    std::unique_ptr<ConnectionRegistry::Slot> slot_;
    beast::flat_buffer buffer_;
    char firstByte_ = 0;
    std::optional<RequestParser> parser_;
    std::optional<HeaderReader> header_;
    http::response<http::string_body> response_;
    std::size_t drained_ = 0;
    unsigned version_ = 11;
    bool keepAlive_ = false;
    std::uint64_t requests_ = 0; // served on this connection
    // Whether the client sent a request before the last was answered: ever,
    // and the one being served.
    bool pipelined_ = false;
    bool pipelinedRequest_ = false;
    // Whether bytes of the next request had come when the last answer went.
    bool sentBeforeAnswer_ = false;
    std::uint64_t awaited_ = 0; // the request whose answer is awaited, or 0
    bool serving_ = false; // a command runs or waits, or its reply is being sent
    bool stopping_ = false;
    std::string method_;
    std::string path_;
};

} // namespace

void serveConnection(tcp::socket socket, ServerCore& core)
{
    ErrorCode error;
    const auto peer = socket.remote_endpoint(error);
    if (error) return;
    socket.set_option(tcp::no_delay(true), error);
    auto connection = std::make_shared<ClientConnection>(std::move(socket), core, originOf(peer.address()),
                                                         requesterOf(peer.address()));
    std::weak_ptr<ClientConnection> weak = connection;
    auto slot = core.registry.admit(
        peer.address(),
        [weak](ConnectionRegistry::Ending how) {
            if (auto alive = weak.lock()) alive->end(how);
        },
        connection->unreadBytes());
    // Not admitted: the socket closes with the connection, unanswered.
    if (!slot) {
        serverLogRefusal("a connection closed unanswered: its address or network holds its share, or no place "
                         "could be made");
        return;
    }
    connection->start(std::move(slot));
}

ServerCore::ServerCore(const ConnectionLimits& limits, Routes routes, RankingService& service, bool logRequests,
                       const ConnectionRegistry::Clock& milliseconds)
    : limits(limits), routes(std::move(routes)), service(service), registry(limits, milliseconds),
      budget(limits.budget, milliseconds ? milliseconds : steadyMilliseconds), writes(limits.queuedWrites),
      bodies(limits.bodyMemory, limits.bodyBytes, milliseconds ? milliseconds : steadyMilliseconds),
      logRequests(logRequests)
{}

} // namespace ranking::server
