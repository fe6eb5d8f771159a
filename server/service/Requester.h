// Whom a request comes from, as the registration limits count it. Over
// HTTP it is made from the client's address (requesterOf); each limit
// counts a wider circle of addresses than the last.
#pragma once

#include <string>

namespace ranking::server {

struct Requester
{
    // What one household is handed: an IPv4 address, an IPv6 /64.
    std::string subscriber;
    // The most one customer is handed: an IPv6 /48 (a whole site); for
    // IPv4 the address again.
    std::string site;
    // A neighbourhood of addresses that may all be one party's: an IPv4
    // /24, an IPv6 /48. It takes at most a share of the server's
    // registrations a second.
    std::string network;
};

} // namespace ranking::server
