// The hostile side of a load run: many connections that sit idle or trickle
// a header a byte at a time (each reopened when the server closes it), and
// a client that keeps sending bodies past the server's limit, framed by a
// length or in chunks. They run beside the normal clients until stopped.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ranking::load {

struct HostileReport
{
    long held = 0; // slow or idle connections open at the end
    long reopened = 0; // closed by the server and opened again
    long oversizedSent = 0;
    long oversizedRefused = 0; // answered 413
};

class HostileClients
{
public:
    // `connections` slow or idle connections to 127.0.0.1:port, spread over
    // loopback addresses of their own (127.0.1.x, 127.0.2.x, ...), a few on
    // each, as many machines would open them.
    HostileClients(int port, std::string basePath, int connections);
    ~HostileClients();

    void start();
    HostileReport stop();

private:
    void runSlow();
    void runOversized();

    int port_;
    std::string basePath_;
    int connections_;
    std::atomic<bool> running_ {false};
    std::atomic<long> held_ {0};
    std::atomic<long> reopened_ {0};
    std::atomic<long> oversizedSent_ {0};
    std::atomic<long> oversizedRefused_ {0};
    std::vector<std::thread> threads_;
};

} // namespace ranking::load
