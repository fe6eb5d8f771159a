/*
 * Keeps 36 players in five groups asking at a fixed pace, each on its own thread and one blocking
 * kept-alive connection, to show which groups lose requests. The constructor lays out groups and
 * members, start runs ask once per member, and ask sends one prepared request again and again,
 * booking each outcome under its group's index. Counters are atomics and times are under a mutex;
 * stop joins the threads before copying both into the reports.
 */
#include "PacedPlayers.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include <optional>
#include <random>

#include "LoopbackSocket.h"
#include "server/protocol/Replies.h"

namespace ranking::load {

namespace {

using namespace std::chrono_literals;

// Loopback blocks: the lone players 127.4.x.1 (a /24 each), the players who
// share 127.5.x.y.
constexpr int kLoneBlock = 4;
constexpr int kSharingBlock = 5;
constexpr int kGroupSize = 8;
// The server's deadline for sending a reply; a request not answered by then
// is lost.
constexpr auto kAnswerWithin = 10s;

// Reads one whole reply from a blocking socket: its status (0 when none
// came), its body in `body`.
int readReply(int fd, const Clock::time_point deadline, std::string& body)
{
    std::string received;
    char buffer[4096];
    for (;;) {
        const auto header = received.find("\r\n\r\n");
        if (header != std::string::npos) {
            const auto length = received.find("Content-Length: ");
            // A match past the blank line would be body text, so it counts as no length, and no
            // length means an empty body. The 16 skips "Content-Length: " itself.
            const std::size_t size = length == std::string::npos || length > header
                ? 0
                : std::strtoul(received.c_str() + length + 16, nullptr, 10);
            // With the blank line at 100 and a body of 20 bytes, 124 bytes must be in. Anything
            // beyond is dropped, so only one request may be under way on a connection.
            if (received.size() >= header + 4 + size) {
                body = received.substr(header + 4, size);
                return received.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(received.c_str() + 9) : 0;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready {fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return 0;
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return 0;
        received.append(buffer, static_cast<std::size_t>(n));
    }
}

// A POST of `request` below `basePath`, as the arena sends it.
std::string post(const std::string& basePath, const ArenaRequest& request)
{
    // With no Connection header, HTTP/1.1 leaves the connection open, which ask needs to use it
    // again.
    return "POST " + basePath + std::string(request.command)
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + std::to_string(request.body.size()) + "\r\n\r\n" + std::string(request.body);
}

} // namespace

PacedPlayers::PacedPlayers(const Target& target, std::chrono::milliseconds every, std::chrono::milliseconds seldom,
                           std::chrono::milliseconds writing)
    : target_(target), answered_(5), lost_(5), refused_(5), refusal_(5), times_(5)
{
    const auto ms = [](std::chrono::milliseconds t) { return std::to_string(t.count()) + " ms"; };
    // The order here gives the group numbers used in members_ below; the counters sized above need
    // one element for each.
    for (const std::string& what :
         {"each alone on a /24, every " + ms(every), "two behind one address, every " + ms(every),
          "eight in one /24, every " + ms(every), "each alone on a /24, every " + ms(seldom),
          "writing their away figures, each alone, every " + ms(writing)}) {
        groups_.push_back({what, 0, 0, 0, 0, {}});
    }
    const auto address = [](int block, int third, int fourth) {
        return "127." + std::to_string(block) + "." + std::to_string(third) + "." + std::to_string(fourth);
    };
    for (int i = 0; i < kGroupSize; ++i) {
        members_.push_back({0, address(kLoneBlock, i, 1), every});
        members_.push_back({1, address(kSharingBlock, i / 2, 1), every});
        members_.push_back({2, address(kSharingBlock, 100, 1 + i), every});
        members_.push_back({3, address(kLoneBlock, kGroupSize + i, 1), seldom});
        if (i < kGroupSize / 2) members_.push_back({4, address(kLoneBlock, 2 * kGroupSize + i, 1), writing, true});
    }
}

PacedPlayers::~PacedPlayers()
{
    stop();
}

void PacedPlayers::start()
{
    running_ = true;
    // Each thread keeps a reference into members_, so the vector must not change while they run.
    for (const Member& member : members_) threads_.emplace_back([this, &member] { ask(member); });
}

std::vector<PacedGroupReport> PacedPlayers::stop()
{
    // A thread asleep still sends its next request before it looks at this, so joining can take a
    // pause and a reply's deadline. A second call finds no threads to join.
    running_ = false;
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        groups_[g].answered = answered_[g];
        groups_[g].lost = lost_[g];
        groups_[g].refused = refused_[g];
        groups_[g].refusal = refusal_[g];
        groups_[g].milliseconds = times_[g];
    }
    return groups_;
}

void PacedPlayers::ask(const Member& member)
{
    pthread_setname_np(pthread_self(), "load-paced");
    std::string request = post(target_.basePath, request::serverInfoGet());
    std::string body;
    int fd = -1;
    if (member.writes) {
        // An account of its own first (the one registration of its address).
        // A registration whose reply is lost is tried again under another
        // name, as a player would.
        rapidjson::Document reply;
        Latencies ignored;
        std::optional<AccountCreated> created;
        for (int attempt = 0; !created && attempt < 5 && running_; ++attempt) {
            ArenaClient client(target_, member.address, ignored);
            const std::string nickname = "Paced" + std::to_string(std::random_device {}() % 1000000000);
            if (client.post(request::accountCreate(nickname), reply, {"0"})) created = parseAccountCreated(reply);
        }
        if (!created) return;
        request = post(target_.basePath, request::myAwayInfoModify(created->account));
    }
    // Turns are fixed in advance, not counted from the last reply: at 200 ms, a reply that took
    // 500 ms is followed at once by the turns due at 200 and 400.
    for (auto next = Clock::now(); running_; next += member.every) {
        std::this_thread::sleep_until(next);
        // A connection the server closed is opened again, as the arena's
        // HTTP client would; the request it was closed under is lost.
        if (fd < 0) fd = connectFrom(member.address, target_.port, true);
        if (fd < 0) continue;
        const auto start = Clock::now();
        const bool sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL)
            == static_cast<ssize_t>(request.size());
        const int status = sent ? readReply(fd, start + kAnswerWithin, body) : 0;
        // A 200 whose body lacks error 0 is booked below as lost and refused, with 200 as its
        // status.
        if (status == 200 && body.find(R"("error":"0")") != std::string::npos) {
            ++answered_[member.group];
            std::lock_guard lock(timesMutex_);
            times_[member.group].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            continue;
        }
        ++lost_[member.group];
        if (status != 0) {
            ++refused_[member.group];
            refusal_[member.group] = status;
        }
        ::close(fd);
        // Makes the next turn connect afresh. On the old connection a reply that came after its
        // deadline would be read as the answer to the next request.
        fd = -1;
    }
    if (fd >= 0) ::close(fd);
}

} // namespace ranking::load
