// Sockets of the load run's own clients: each bound to a loopback address
// of its own choosing, so that the server counts it as the machine, home or
// network the run means it to be.
#pragma once

#include <sys/socket.h>

#include <string>

namespace ranking::load {

// The socket address of `text` (IPv4 or IPv6) and `port`; its length.
socklen_t socketAddress(const std::string& text, int port, sockaddr_storage& address);

// A connection from `from` to the server on loopback at `port` (over IPv6
// when `from` is an IPv6 address); -1 when it cannot be made. Non-blocking
// ones may still be connecting.
int connectFrom(const std::string& from, int port, bool blocking);

} // namespace ranking::load
