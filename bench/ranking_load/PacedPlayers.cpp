#include "PacedPlayers.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "LoopbackSocket.h"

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

// Reads one whole reply from a blocking socket: true when it came.
bool readReply(int fd, const Clock::time_point deadline)
{
    std::string received;
    char buffer[4096];
    for (;;) {
        const auto header = received.find("\r\n\r\n");
        if (header != std::string::npos) {
            const auto length = received.find("Content-Length: ");
            const std::size_t body = length == std::string::npos || length > header
                ? 0
                : std::strtoul(received.c_str() + length + 16, nullptr, 10);
            if (received.size() >= header + 4 + body) return received.rfind("HTTP/1.1 200 ", 0) == 0;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready {fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        received.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

PacedPlayers::PacedPlayers(const Target& target, std::chrono::milliseconds every)
    : target_(target), every_(every), groups_ {{"each alone on a /24", 0, 0},
                                               {"two behind one address", 0, 0},
                                               {"eight in one /24", 0, 0}},
      answered_(3), lost_(3)
{
    const auto address = [](int block, int third, int fourth) {
        return "127." + std::to_string(block) + "." + std::to_string(third) + "." + std::to_string(fourth);
    };
    for (int i = 0; i < kGroupSize; ++i) {
        members_.push_back({0, address(kLoneBlock, i, 1)});
        members_.push_back({1, address(kSharingBlock, i / 2, 1)});
        members_.push_back({2, address(kSharingBlock, 100, 1 + i)});
    }
}

PacedPlayers::~PacedPlayers()
{
    stop();
}

void PacedPlayers::start()
{
    running_ = true;
    for (const Member& member : members_) threads_.emplace_back([this, &member] { ask(member); });
}

std::vector<PacedGroupReport> PacedPlayers::stop()
{
    running_ = false;
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        groups_[g].answered = answered_[g];
        groups_[g].lost = lost_[g];
    }
    return groups_;
}

void PacedPlayers::ask(const Member& member)
{
    pthread_setname_np(pthread_self(), "load-paced");
    const std::string request = "POST " + target_.basePath
        + "server_info_get HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    int fd = -1;
    for (auto next = Clock::now(); running_; next += every_) {
        std::this_thread::sleep_until(next);
        // A connection the server closed is opened again, as the arena's
        // HTTP client would; the request it was closed under is lost.
        if (fd < 0) fd = connectFrom(member.address, target_.port, true);
        if (fd < 0) continue;
        const bool sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL)
            == static_cast<ssize_t>(request.size());
        if (sent && readReply(fd, Clock::now() + kAnswerWithin)) {
            ++answered_[member.group];
            continue;
        }
        ++lost_[member.group];
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0) ::close(fd);
}

} // namespace ranking::load
