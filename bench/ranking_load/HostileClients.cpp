#include "HostileClients.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>

#include "LoopbackSocket.h"
#include "server/protocol/Account.h"
#include "server/protocol/RequestBodies.h"

namespace ranking::load {

namespace {

using namespace std::chrono_literals;

// A trickling connection sends one header byte this often.
constexpr auto kTick = 200ms;
// The refused requests' sender.
constexpr const char* kRefusedSender = "127.3.0.1";

enum class Kind
{
    Idle,
    Trickle,
    Fields,
    Header,
    // One request answered (and read), then silence.
    Answered,
    // Sixteen cheap writes in flight, topped up as they are answered.
    Writer,
    // Sixteen requests to no command at once, read, then silence.
    Mimic,
    // Two large uploads in flight, topped up as they are answered.
    Uploader,
    // Sixteen requests to no command in flight, topped up as answered.
    Pipeline,
    // A large body announced, none of it sent.
    SlowBody,
    // Sixteen of the cheapest command at once, then one every four seconds.
    Cheap,
};

// How often a connection running cheap commands runs one more.
constexpr auto kCheapEvery = std::chrono::seconds(4);

// Requests a writer keeps in flight, and a mimic sends at once.
constexpr int kPipelined = 16;

struct HeldConnection
{
    int fd = -1;
    std::chrono::steady_clock::time_point opened;
    // When it last asked, of a connection running cheap commands.
    std::chrono::steady_clock::time_point asked;
    Kind kind = Kind::Idle;
    std::string from;
    std::size_t sent = 0;
    // A writer's last bytes read, in case the blank line ending a reply's
    // header (the bodies hold none) is cut between two reads.
    std::string tail;
    // Closed, waiting for its turn to be opened again.
    bool waitingTurn = false;
};

// Blank lines ending a header in `bytes`, read after `tail`; `tail` then
// holds the last bytes.
long headersEnded(std::string& tail, const char* bytes, std::size_t count)
{
    const std::string seen = tail + std::string(bytes, count);
    long ended = 0;
    for (auto at = seen.find("\r\n\r\n"); at != std::string::npos; at = seen.find("\r\n\r\n", at + 4)) ++ended;
    tail = seen.substr(seen.size() > 3 ? seen.size() - 3 : 0);
    return ended;
}

// Sends everything on a blocking socket; false when the peer stopped
// taking it (or its send timeout passed).
bool sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether bytes (or the end) are there to read within `wait`.
bool readable(int fd, std::chrono::milliseconds wait)
{
    pollfd ready {fd, POLLIN, 0};
    return ::poll(&ready, 1, static_cast<int>(wait.count())) > 0;
}

// Reads until the peer closes, however long a busy server takes, or until
// `going` turns false (the run is over): a reply still on its way then is
// not taken for one that never comes.
std::string readToClose(int fd, const std::atomic<bool>& going)
{
    std::string received;
    char buffer[4096];
    while (going) {
        if (!readable(fd, 100ms)) continue;
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

std::string chunk(const std::string& data)
{
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

} // namespace

HostileClients::HostileClients(HostileOptions options) : options_(std::move(options))
{}

HostileClients::~HostileClients()
{
    stop();
}

void HostileClients::start()
{
    running_ = true;
    if (options_.connections + options_.ipv6Connections > 0)
        threads_.emplace_back([this] { holdConnections(); });
    if (options_.refusals) threads_.emplace_back([this] { sendRefused(); });
}

HostileReport HostileClients::stop()
{
    running_ = false;
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    return {reopened_, writesAnswered_, refusals_};
}

void HostileClients::holdConnections()
{
    pthread_setname_np(pthread_self(), "load-hostile");
    const std::string head = "POST " + options_.basePath + "rank_list HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Headers that never end: the request line, Host and 90 short fields;
    // or 96 fields of 80 bytes, 7.7 KB, within both of the server's limits
    // (8 KiB, 100 fields).
    std::string fields = head;
    for (int i = 0; i < 90; ++i) fields += "a:0\r\n";
    std::string header = head;
    for (int i = 0; i < 96; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "X-Pad-%02d: ", i);
        header += name + std::string(68, 'a') + "\r\n";
    }
    const std::string asked = "POST " + options_.basePath
        + "server_info_get HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    // The away figures of an account no one has: a lookup and "2".
    const std::string awayBody(request::myAwayInfoModify(*Account::parse(std::string(32, 'f'))).body);
    const std::string write = "POST " + options_.basePath
        + "my_away_info_modify HTTP/1.1\r\nHost: 127.0.0.1\r\n"
          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + std::to_string(awayBody.size()) + "\r\n\r\n" + awayBody;
    std::string writes;
    for (int i = 0; i < kPipelined; ++i) writes += write;
    // An upload of two 75 KB texts: 150 KB to hold until its reply.
    const std::string bigBody = R"({"account":")" + std::string(32, 'f') + R"(","rank_data":")"
        + std::string(75 * 1024, '1') + R"(","save_data":")" + std::string(75 * 1024, '1') + R"("})";
    const std::string upload = "POST " + options_.basePath
        + "my_info_modify HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
          "Content-Length: "
        + std::to_string(bigBody.size()) + "\r\n\r\n" + bigBody;
    const std::string uploads = upload + upload;
    std::string cheap;
    for (int i = 0; i < kPipelined; ++i) cheap += asked;
    const std::string oneNotFound = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::string notFound;
    for (int i = 0; i < kPipelined; ++i) notFound += oneNotFound;
    const std::string announced = "POST " + options_.basePath
        + "my_info_modify HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
          "Content-Length: 163839\r\n\r\n";
    const auto sentAtOnce = [&](Kind kind) -> const std::string* {
        switch (kind) {
        case Kind::Fields:
            return &fields;
        case Kind::Header:
            return &header;
        case Kind::Answered:
            return &asked;
        case Kind::Writer:
            return &writes;
        case Kind::Mimic:
        case Kind::Pipeline:
            return &notFound;
        case Kind::SlowBody:
            return &announced;
        case Kind::Cheap:
            return &cheap;
        case Kind::Uploader:
            return &uploads;
        default:
            return nullptr;
        }
    };
    const auto kindOf = [&](int index) {
        switch (options_.mix) {
        case HostileMix::UnfinishedHeaders:
            return Kind::Header;
        case HostileMix::AnsweredOnce:
            return Kind::Answered;
        case HostileMix::Writers:
            return Kind::Writer;
        case HostileMix::Mimics:
            return Kind::Mimic;
        case HostileMix::Bodies:
            return Kind::Uploader;
        case HostileMix::Pipelines:
            return Kind::Pipeline;
        case HostileMix::SlowBodies:
            return Kind::SlowBody;
        case HostileMix::CheapCommands:
            return Kind::Cheap;
        case HostileMix::Mixed:
            break;
        }
        return static_cast<Kind>(index % 3);
    };

    const int events = ::epoll_create1(EPOLL_CLOEXEC);
    if (events < 0) return;
    std::vector<HeldConnection> held;
    // Watched for the server's close, and until its header is out for it
    // to be writable.
    const auto watch = [&](std::size_t index, int operation) {
        const HeldConnection& connection = held[index];
        const std::string* text = sentAtOnce(connection.kind);
        epoll_event event {};
        const bool sending = text != nullptr && connection.sent < text->size();
        event.events = EPOLLIN | EPOLLRDHUP | (sending ? static_cast<std::uint32_t>(EPOLLOUT) : 0u);
        event.data.u64 = index;
        ::epoll_ctl(events, operation, connection.fd, &event);
    };
    const auto open = [&](std::size_t index) {
        HeldConnection& connection = held[index];
        connection.fd = connectFrom(connection.from, options_.port, false);
        connection.opened = std::chrono::steady_clock::now();
        connection.asked = connection.opened;
        connection.sent = 0;
        connection.tail.clear();
        if (connection.fd >= 0) watch(index, EPOLL_CTL_ADD);
    };
    // Reopened at once, or at most so many a second: those waiting their
    // turn go in order.
    std::deque<std::size_t> waitingTurn;
    const auto pacingStart = std::chrono::steady_clock::now();
    long paced = 0;
    const auto reopenWaiting = [&] {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pacingStart).count();
        while (!waitingTurn.empty()
               && (options_.reopenRate <= 0 || paced < static_cast<long>(seconds * options_.reopenRate))) {
            held[waitingTurn.front()].waitingTurn = false;
            open(waitingTurn.front());
            waitingTurn.pop_front();
            ++paced;
            ++reopened_;
        }
    };
    const auto closeAndReopen = [&](std::size_t index) {
        if (held[index].fd >= 0) ::close(held[index].fd);
        held[index].fd = -1;
        if (held[index].waitingTurn) return;
        held[index].waitingTurn = true;
        waitingTurn.push_back(index);
        reopenWaiting();
    };
    for (int i = 0; i < options_.connections + options_.ipv6Connections; ++i) {
        HeldConnection connection;
        connection.kind = kindOf(i);
        // Address a's /24 and its host there: each address in a /24 of its
        // own, or the addresses dealt over so many /24s in turn.
        const int address = i % std::max(options_.addresses, 1);
        const int network = options_.networks > 0 ? address % options_.networks : address;
        const int host = options_.networks > 0 ? address / options_.networks + 1 : 1;
        connection.from = i >= options_.connections ? "::1"
                                                    : "127." + std::to_string(kHostileBlock + network / 250)
                + "." + std::to_string(network % 250) + "." + std::to_string(host);
        held.push_back(connection);
        open(held.size() - 1);
    }

    // Reopened as soon as the server closes them, as an attacker would;
    // but one the server would not take (closed before it had been open a
    // tick) not until the next tick, or the flood would be one of connects.
    std::vector<std::size_t> refused;
    std::vector<epoll_event> ready(1024);
    auto tick = std::chrono::steady_clock::now() + kTick;
    while (running_) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(tick - std::chrono::steady_clock::now());
        const auto timeout = waitingTurn.empty() ? std::max<std::chrono::milliseconds::rep>(wait.count(), 0) : 1;
        const int count = ::epoll_wait(events, ready.data(), static_cast<int>(ready.size()), static_cast<int>(timeout));
        reopenWaiting();
        const auto now = std::chrono::steady_clock::now();
        for (int e = 0; e < count; ++e) {
            const auto index = static_cast<std::size_t>(ready[e].data.u64);
            HeldConnection& connection = held[index];
            if (connection.fd < 0) continue;
            char scratch[4096];
            if ((ready[e].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
                const auto n = ::recv(connection.fd, scratch, sizeof scratch, MSG_DONTWAIT);
                if (n <= 0) {
                    if (now - connection.opened < kTick) {
                        ::close(connection.fd);
                        connection.fd = -1;
                        refused.push_back(index);
                    } else {
                        closeAndReopen(index);
                    }
                    continue;
                }
                // A writer sends another write for each one answered, an
                // uploader another upload once both are out.
                if (connection.kind == Kind::Writer || connection.kind == Kind::Pipeline) {
                    const std::string& again = connection.kind == Kind::Writer ? write : oneNotFound;
                    const long more = headersEnded(connection.tail, scratch, static_cast<std::size_t>(n));
                    for (long i = 0; i < more; ++i)
                        ::send(connection.fd, again.data(), again.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                    writesAnswered_ += more;
                } else if (connection.kind == Kind::Uploader
                           && headersEnded(connection.tail, scratch, static_cast<std::size_t>(n)) > 0
                           && connection.sent == uploads.size()) {
                    connection.sent = uploads.size() - upload.size();
                    watch(index, EPOLL_CTL_MOD);
                }
            }
            const std::string* text = sentAtOnce(connection.kind);
            if ((ready[e].events & EPOLLOUT) != 0 && text != nullptr) {
                const auto n = ::send(connection.fd, text->data() + connection.sent, text->size() - connection.sent,
                                      MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) connection.sent += static_cast<std::size_t>(n);
                if (connection.sent == text->size()) watch(index, EPOLL_CTL_MOD);
            }
        }
        if (now < tick) continue;
        tick = now + kTick;
        for (const std::size_t index : refused) closeAndReopen(index);
        refused.clear();
        long openNow = 0;
        for (std::size_t i = 0; i < held.size(); ++i) {
            auto& connection = held[i];
            // Not even connected last time: again now.
            if (connection.fd < 0) {
                closeAndReopen(i);
                continue;
            }
            ++openNow;
            if (connection.kind == Kind::Cheap && now - connection.asked >= kCheapEvery) {
                ::send(connection.fd, asked.data(), asked.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                connection.asked = now;
            }
            // Never the header's last byte: the request is never whole.
            if (connection.kind == Kind::Trickle && connection.sent + 1 < head.size()
                && ::send(connection.fd, head.data() + connection.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) {
                ++connection.sent;
            }
        }
        held_ = openNow;
    }
    for (auto& connection : held) {
        if (connection.fd >= 0) ::close(connection.fd);
    }
    ::close(events);
}

void HostileClients::sendRefused()
{
    pthread_setname_np(pthread_self(), "load-refused");
    const std::string path = options_.basePath + "rank_list";
    const std::string host = "Host: 127.0.0.1\r\n";
    const std::string opening = R"({"first_rank":"1","count":"20","x":")";
    const std::string body = R"({"first_rank":"1","count":"1"})";
    // What a smuggler would slip in after a body whose end is in doubt.
    const std::string smuggled
        = "POST " + options_.basePath + "server_info_get HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n";
    const std::string piece(64 * 1024, 'A');
    std::string shortFields;
    for (int i = 0; i < 40000; ++i) shortFields += "a:0\r\n";

    struct Case
    {
        const char* what;
        int expected;
        std::string head;
        // More to send after the head, piece by piece, until answered.
        std::function<std::string(std::size_t)> next;
        std::size_t pieces;
    };
    const std::string line = "POST " + path + " HTTP/1.1\r\n";
    const std::vector<Case> cases = {
        {"a body of 1 MiB by its length", 413,
         line + host + "Content-Length: " + std::to_string(1024 * 1024 + opening.size()) + "\r\n\r\n"
             + opening,
         [&](std::size_t) { return piece; }, 16},
        {"a body of 50 MiB in chunks", 413,
         line + host + "Transfer-Encoding: chunked\r\n\r\n" + chunk(opening),
         [&](std::size_t) { return chunk(piece); }, 800},
        {"a header of 40,000 short fields", 431, line + host + shortFields + "\r\n" + body, nullptr, 0},
        {"Transfer-Encoding: identity, a request in its body", 400,
         line + host + "Transfer-Encoding: identity\r\n\r\n" + smuggled, nullptr, 0},
        {"Transfer-Encoding: gzip, chunked", 501,
         line + host + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunk(smuggled) + "0\r\n\r\n" + smuggled,
         nullptr, 0},
        {"HTTP/1.1 without Host", 400,
         line + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body + smuggled, nullptr, 0},
    };
    for (const auto& c : cases) refusals_.push_back({c.what, c.expected, 0, 0, 0, {}});

    for (std::size_t attempt = 0; running_; ++attempt) {
        const Case& c = cases[attempt % cases.size()];
        RefusalCount& count = refusals_[attempt % cases.size()];
        const int fd = connectFrom(kRefusedSender, options_.port, true);
        if (fd < 0) {
            std::this_thread::sleep_for(kTick);
            continue;
        }
        timeval wait {2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        bool sent = sendAll(fd, c.head);
        for (std::size_t i = 0; sent && i < c.pieces && running_ && !readable(fd, 0ms); ++i) {
            sent = sendAll(fd, c.next(i));
        }
        const std::string reply = readToClose(fd, running_);
        ::close(fd);
        // An attempt cut short by the end of the run counts for nothing.
        if (!running_) break;
        ++count.sent;
        const std::string status = "HTTP/1.1 " + std::to_string(c.expected) + " ";
        if (reply.rfind(status, 0) == 0 && reply.find("HTTP/1.", 1) == std::string::npos) {
            ++count.refused;
        } else if (reply.empty()) {
            ++count.unanswered;
        } else if (count.firstOther.empty()) {
            count.firstOther = reply.substr(0, reply.find('\r'));
        }
    }
}

} // namespace ranking::load
