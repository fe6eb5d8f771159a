// The hostile side of a load run, beside the normal clients until stopped:
// - many connections spread over many addresses, each in a network (/24)
//   of its own, that sit idle, trickle a header a byte at a time, or send
//   a header of short fields that never ends (the mixed flood); or that
//   each send a header of 7.7 KB, inside every limit, and never end it (the
//   unfinished headers); or that each ask once, read the answer and then
//   wait in silence (answered once); or that each keep a pipeline of
//   sixteen cheap writes (the away figures of an account that does not
//   exist) topped up, so that a write of theirs is nearly always waiting
//   for the writing thread (writers); or that each send sixteen requests to
//   no command at once (`GET /`, answered 404), read the answers and then
//   wait (mimics: answers that cost the server nothing); or that each keep
//   two uploads of 150 KB in flight (bodies); or that each keep sixteen
//   `GET /` in flight, one more sent for each answered (pipelines: under
//   every budget when spread, and never idle); or that each announce a body
//   of 160 KiB and send none of it (slow bodies); or that each run
//   sixteen server_info_get at once and then one every four seconds
//   (cheap commands); each is opened
//   again as soon as the server closes it, at most so many a second when
//   asked;
// - optionally more of the same from the IPv6 loopback address, all in one
//   /64;
// - one client that keeps sending what the server must refuse: bodies past
//   the limit (by length and in chunks), a 200 KB header of short fields,
//   framings that would let a request hide in another's body, a request
//   without Host.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ranking::load {

// The loopback block of the held connections' addresses: 127.10.x.1 on,
// one /24 each.
inline constexpr int kHostileBlock = 10;

enum class HostileMix
{
    Mixed,
    UnfinishedHeaders,
    AnsweredOnce,
    Writers,
    Mimics,
    // Each keeping two uploads of 150 KB in flight (a party's texts at
    // their longest, of an account no one has).
    Bodies,
    // Each keeping sixteen requests to no command in flight, topped up as
    // they are answered.
    Pipelines,
    // Each announcing an upload of 163,839 bytes (just under the limit)
    // and sending none of it.
    SlowBodies,
    // Each running sixteen of the cheapest command (server_info_get) at
    // once, then one every four seconds.
    CheapCommands,
};

struct HostileOptions
{
    HostileMix mix = HostileMix::Mixed;
    int port = 0;
    std::string basePath = "/";
    int connections = 0;
    int addresses = 1;
    // The /24s those addresses are spread over, in turn; 0: each address
    // in a /24 of its own.
    int networks = 0;
    // From ::1; the server must listen on IPv6 too.
    int ipv6Connections = 0;
    // Whether the client sending what must be refused runs too.
    bool refusals = true;
    // Connections opened again a second, at most; 0: as fast as the server
    // closes them.
    int reopenRate = 0;
};

// One kind of request the server must refuse: how often it was sent, how
// often the server answered it with the expected status and closed the
// connection without answering anything sent after it, and how often it
// closed the connection with no answer at all (a full server makes room
// from connections that have not completed a request, this sender's too).
struct RefusalCount
{
    std::string what;
    int expected = 0;
    long sent = 0;
    long refused = 0;
    long unanswered = 0;
    std::string firstOther; // the first other answer
};

struct HostileReport
{
    long reopened = 0; // closed by the server and opened again
    long writesAnswered = 0; // the writers' and pipelines' requests answered (any status)
    std::vector<RefusalCount> refusals;
};

class HostileClients
{
public:
    explicit HostileClients(HostileOptions options);
    ~HostileClients();

    void start();
    // Connections open now (one still waiting to be accepted counts): one
    // the server does not admit is closed at once, and on a full server
    // each reopened one makes another go.
    long held() const { return held_; }
    HostileReport stop();

private:
    void holdConnections();
    void sendRefused();

    const HostileOptions options_;
    std::atomic<bool> running_ {false};
    std::atomic<long> held_ {0};
    std::atomic<long> reopened_ {0};
    std::atomic<long> writesAnswered_ {0};
    std::vector<RefusalCount> refusals_;
    std::vector<std::thread> threads_;
};

} // namespace ranking::load
