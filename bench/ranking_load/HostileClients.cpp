#include "HostileClients.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace ranking::load {

namespace {

using namespace std::chrono_literals;

// Connections per source address: well within the server's share.
constexpr int kPerAddress = 4;
// A trickling connection sends one header byte this often.
constexpr auto kTrickle = 200ms;

int connectFrom(const std::string& from, int port, bool blocking)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    sockaddr_in local {};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote {};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    const int connected = ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote);
    if (connected != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string sourceAddress(int index)
{
    const int address = index / kPerAddress;
    return "127.0." + std::to_string(1 + address / 250) + "." + std::to_string(1 + address % 250);
}

struct SlowConnection
{
    int fd = -1;
    bool trickles = false; // else idle
    std::size_t sent = 0;
};

// Sends everything (blocking socket); false when the peer stopped taking it.
bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const auto n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether a reply has come, and whether it was a 413.
bool replied(int fd, bool& refused)
{
    pollfd ready {fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) return false;
    char head[64] = {};
    const auto n = ::recv(fd, head, sizeof head - 1, 0);
    refused = n > 12 && std::string(head, 12) == "HTTP/1.1 413";
    return true;
}

} // namespace

HostileClients::HostileClients(int port, std::string basePath, int connections)
    : port_(port), basePath_(std::move(basePath)), connections_(connections)
{}

HostileClients::~HostileClients()
{
    stop();
}

void HostileClients::start()
{
    running_ = true;
    threads_.emplace_back([this] { runSlow(); });
    threads_.emplace_back([this] { runOversized(); });
}

HostileReport HostileClients::stop()
{
    running_ = false;
    for (auto& thread : threads_) thread.join();
    threads_.clear();
    return {held_, reopened_, oversizedSent_, oversizedRefused_};
}

void HostileClients::runSlow()
{
    const std::string head = "POST " + basePath_ + "rank_list HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 31\r\n\r\n";
    std::vector<SlowConnection> slow(static_cast<std::size_t>(connections_));
    for (std::size_t i = 0; i < slow.size(); ++i) {
        slow[i].trickles = i % 2 == 0;
        slow[i].fd = connectFrom(sourceAddress(static_cast<int>(i)), port_, false);
    }
    std::vector<pollfd> ready(slow.size());
    while (running_) {
        std::this_thread::sleep_for(kTrickle);
        for (std::size_t i = 0; i < slow.size(); ++i) ready[i] = {slow[i].fd, POLLIN, 0};
        ::poll(ready.data(), ready.size(), 0);
        long held = 0;
        for (std::size_t i = 0; i < slow.size(); ++i) {
            auto& connection = slow[i];
            char scratch[512];
            const bool closed = connection.fd < 0
                || ((ready[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0
                    && ::recv(connection.fd, scratch, sizeof scratch, 0) <= 0);
            if (closed) {
                if (connection.fd >= 0) ::close(connection.fd);
                connection = {connectFrom(sourceAddress(static_cast<int>(i)), port_, false), connection.trickles, 0};
                ++reopened_;
                continue;
            }
            ++held;
            // Never the header's last byte: the request is never whole.
            if (connection.trickles && connection.sent + 1 < head.size()
                && ::send(connection.fd, head.data() + connection.sent, 1, MSG_NOSIGNAL) == 1) {
                ++connection.sent;
            }
        }
        held_ = held;
    }
    for (auto& connection : slow) {
        if (connection.fd >= 0) ::close(connection.fd);
    }
}

void HostileClients::runOversized()
{
    // A JSON body padded past any limit: 1 MiB announced by its length, or
    // 50 MiB in chunks of 64 KiB, sent until the server answers.
    const std::string piece(64 * 1024, 'A');
    char chunkHead[32];
    std::snprintf(chunkHead, sizeof chunkHead, "%zx\r\n", piece.size());
    for (long attempt = 0; running_; ++attempt) {
        const int fd = connectFrom("127.0.200.1", port_, true);
        if (fd < 0) continue;
        timeval wait {2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        const bool chunked = attempt % 2 == 1;
        const std::size_t total = chunked ? 50u * 1024 * 1024 : 1024u * 1024;
        std::string head = "POST " + basePath_ + "rank_list HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + (chunked ? std::string("Transfer-Encoding: chunked\r\n")
                       : "Content-Length: " + std::to_string(total + 34) + "\r\n")
            + "\r\n";
        const std::string opening = R"({"first_rank":"1","count":"20","x":")";
        bool refused = false;
        bool answered = false;
        if (sendAll(fd, head.data(), head.size())) {
            std::snprintf(chunkHead, sizeof chunkHead, "%zx\r\n", opening.size());
            const std::string first = chunked ? chunkHead + opening + "\r\n" : opening;
            sendAll(fd, first.data(), first.size());
            for (std::size_t sent = 0; sent < total && running_ && !answered; sent += piece.size()) {
                answered = replied(fd, refused);
                if (answered) break;
                std::snprintf(chunkHead, sizeof chunkHead, "%zx\r\n", piece.size());
                const std::string framed = chunked ? chunkHead + piece + "\r\n" : piece;
                if (!sendAll(fd, framed.data(), framed.size())) break;
            }
            // The answer may follow the last bytes the server took.
            for (int i = 0; i < 100 && !answered; ++i) {
                std::this_thread::sleep_for(10ms);
                answered = replied(fd, refused);
            }
        }
        // An attempt cut short by the end of the run counts for nothing.
        if (answered || running_) ++oversizedSent_;
        if (refused) ++oversizedRefused_;
        ::close(fd);
    }
}

} // namespace ranking::load
