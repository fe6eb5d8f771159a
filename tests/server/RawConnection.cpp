/*
 * Opens a TCP client socket and gathers all the peer sends into one growing buffer. The
 * constructor leaves either a connected descriptor or -1; sending and reading test for -1, so a
 * failed connection shows as false or empty results. readUntil and waitForClose both loop over
 * readSome, which alone fills the buffer and sets closed_.
 */
#include "RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace ranking::server::test {

RawConnection::RawConnection(int port, const std::string& fromAddress)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    // The port stays 0, so the system picks a free one and only the source address is fixed.
    sockaddr_in local {};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr);
    sockaddr_in remote {};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
        || ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection()
{
    if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and by default
        // end the test process.
        const auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

bool RawConnection::readSome(std::chrono::milliseconds wait)
{
    if (fd_ < 0 || closed_) return false;
    pollfd ready {fd_, POLLIN, 0};
    // Silence counts as still open, which keeps the callers looping until their own deadline.
    if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return true;
    char buffer[16384];
    const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    received_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

const std::string& RawConnection::readUntil(const std::string& until, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    // Searching the whole buffer finds text split across two reads.
    while (received_.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
        if (!readSome(std::chrono::milliseconds(50))) break;
    }
    return received_;
}

bool RawConnection::waitForClose(std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (!readSome(std::chrono::milliseconds(50))) return closed_;
    }
    return closed_;
}

int RawConnection::status() const
{
    // "HTTP/1.1 200" (or 1.0, in answer to an HTTP/1.0 request).
    constexpr std::string_view kStart = "HTTP/1.";
    if (received_.size() < kStart.size() + 2 || received_.compare(0, kStart.size(), kStart) != 0) return 0;
    // In "HTTP/1.1 200" this skips nine characters, to the "2"; atoi stops after the digits.
    return std::atoi(received_.c_str() + kStart.size() + 2);
}

} // namespace ranking::server::test
