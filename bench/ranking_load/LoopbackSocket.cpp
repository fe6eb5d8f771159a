/*
 * Opens TCP connections to a loopback port from a chosen local address, so that one machine can
 * appear as many clients.
 */
#include "LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace ranking::load {

socklen_t socketAddress(const std::string& text, int port, sockaddr_storage& address)
{
    // Zeroed first, as a failed IPv6 parse leaves it untouched for the IPv4 attempt.
    address = {};
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    if (inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<std::uint16_t>(port));
        return sizeof v6;
    }
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    inet_pton(AF_INET, text.c_str(), &v4.sin_addr);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<std::uint16_t>(port));
    return sizeof v4;
}

int connectFrom(const std::string& from, int port, bool blocking)
{
    sockaddr_storage local {};
    sockaddr_storage remote {};
    // Port 0 lets the system pick the local port.
    const socklen_t length = socketAddress(from, 0, local);
    // The remote end follows the local family, so one `length` fits both calls below.
    socketAddress(local.ss_family == AF_INET6 ? "::1" : "127.0.0.1", port, remote);
    const int fd = ::socket(local.ss_family, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    // A non-blocking connect normally reports EINPROGRESS; the descriptor is then returned before
    // the outcome is known, and the caller must close it.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0
        || (::connect(fd, reinterpret_cast<sockaddr*>(&remote), length) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace ranking::load
