// What one client connection may take of the server: bytes, time, requests
// and, per address, connections; and what all of them may take together.
// See server/README.md for the numbers and why.
#pragma once

#include <chrono>
#include <cstddef>

#include "server/http/TokenBucket.h"

namespace ranking::server {

// Requests each circle of clients may send (see RequestBudget): a
// connection, an address, a network (an IPv4 /24, an IPv6 /64) and an
// IPv6 site (a /48). A rate of 0 a second is no budget. `writes` is no
// budget but a measure: the writes an address has asked for lately,
// refused ones included; one whose measure is less than half full is not
// given the places kept for clients that asked little.
struct RequestBudgets
{
    BudgetRate connection;
    BudgetRate address;
    BudgetRate network;
    BudgetRate site;
    BudgetRate writes;
};

// The budgets for `perAddress` requests a second from one address: a
// connection a quarter of it, a network four times, an IPv6 site eight
// times; each may spend four seconds' worth at once. Writes are measured
// at a sixty-fourth of it, eight at once (the arena sends two or three on a
// visit, one more at a match's start and end, a match lasting more than
// eight seconds). 0: no budget.
constexpr RequestBudgets budgetsFor(double perAddress)
{
    constexpr double kBurstSeconds = 4;
    const auto rate = [](double perSecond) { return BudgetRate {perSecond * kBurstSeconds, perSecond}; };
    return {rate(perAddress / 4), rate(perAddress), rate(perAddress * 4), rate(perAddress * 8),
            {perAddress / 4, perAddress / 64}};
}

struct ConnectionLimits
{
    // A request's header (request line and fields) and its body, however
    // the body is framed (a length or chunks). Far above the largest upload
    // a party makes (two texts of at most 64 KiB).
    std::size_t headerBytes = 8 * 1024;
    std::size_t bodyBytes = 160 * 1024;
    // Fields in a header: each is stored apart, so their number bounds
    // what an unfinished header holds. The arena sends a handful.
    std::size_t headerFields = 100;
    // Waiting for a request's first byte (a new or a kept-alive connection),
    // then for the rest of its header, then for its whole body; sending a
    // reply. Each is a deadline for the whole step, not for each read, so a
    // client that trickles bytes gains nothing.
    std::chrono::milliseconds idle {5000};
    std::chrono::milliseconds header {5000};
    std::chrono::milliseconds body {10000};
    std::chrono::milliseconds write {10000};
    // Open connections from one address, from one network (an IPv4 /24,
    // an IPv6 /64), and in all. The total is lowered to what the process
    // may open (fitToFiles); when it is reached a newcomer takes the place
    // of a connection the server can spare.
    std::size_t perAddress = 64;
    std::size_t perNetwork = 256;
    std::size_t total = 10000;
    // Connections that have not had a command run yet, from one address
    // or from one network, past which they are taken for a flood: a full
    // server makes room from them first. Players' commands run, so a
    // household, an office or a campus behind one address or network holds
    // at most a few such connections at once (its newcomers).
    std::size_t floodPerAddress = 4;
    std::size_t floodPerNetwork = 32;
    // A connection with no command run for this long has stalled (or once
    // half the places have been given out since, if that comes first): a
    // full server makes room from stalled connections first, those that
    // ran fewest commands first. Counted in time, so how fast a flood
    // reconnects does not decide how long a paused player keeps its place.
    std::chrono::milliseconds stallAfter {1000};
    // Requests a connection, an address and its networks may send (see
    // RequestBudget). None by default: the executable sets them
    // (--requests-per-second); servers inside tests and tools ask freely.
    RequestBudgets budget;
    // Writes waiting for the writing thread at once, at most, and no more
    // than a sixteenth of the places (fitQueuedWrites); past that a write
    // is refused at once (503) and its connection closed, so no write waits
    // behind more than these, and a flood that keeps a write waiting on
    // every connection it holds is refused on nearly all of them, which
    // then make room first.
    std::size_t queuedWrites = 256;
    // More places beside those, kept for quiet clients (one that waits for
    // each reply before it asks again, every budget of its at least half
    // full, and an address that has asked for few writes lately), so that
    // a flood holding the rest does not refuse a player's write. Not
    // lowered with the places: quiet clients are few by their own measure.
    std::size_t quietWrites = 64;
    // Bytes of request bodies held at once in all, from a body's header to
    // its reply: past it a body is refused (503) before it is read.
    std::size_t bodyMemory = 64 * 1024 * 1024;
    // Connections asked to go to make room that have not closed yet, at
    // most: they still hold their descriptors. Past this the server accepts
    // no one until some have closed; newcomers wait in the system's queue.
    // Set by fitToFiles.
    std::size_t leaving = 256;
};

// Fits the connections to a process that may open `fileLimit` descriptors,
// of which its database takes 4 for each of its `databaseConnections` (its
// file, log, shared-memory index and a spare) and the server 32 (the
// listener, the event loop, the log, ...). Connections leaving may hold
// what the total leaves, and at least a sixteenth of it.
constexpr void fitToFiles(ConnectionLimits& limits, std::size_t fileLimit, std::size_t databaseConnections)
{
    const std::size_t reserved = 32 + 4 * databaseConnections;
    const std::size_t room = fileLimit > reserved + 2 ? fileLimit - reserved : 2;
    const std::size_t sixteenth = room / 16 > 0 ? room / 16 : 1;
    limits.leaving = room > limits.total + sixteenth ? room - limits.total : sixteenth;
    if (limits.total > room - limits.leaving) limits.total = room - limits.leaving;
}

// No more writes waiting than a sixteenth of the places.
constexpr void fitQueuedWrites(ConnectionLimits& limits)
{
    const std::size_t sixteenth = limits.total / 16 > 0 ? limits.total / 16 : 1;
    if (limits.queuedWrites > sixteenth) limits.queuedWrites = sixteenth;
}

} // namespace ranking::server
