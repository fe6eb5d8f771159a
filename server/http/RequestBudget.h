// The request budgets: each connection, each client address and each of its
// networks (an IPv4 /24; an IPv6 /64 and /48) may send a burst of requests
// at once and then so many a second. A request past any of them is refused
// at once (429, with when to try again), before its body is read and
// without a command running. The budgets outlive connections, so a client
// that closes and reconnects finds its address's and networks' budgets as
// it left them.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/http/ConnectionLimits.h"
#include "server/http/ConnectionRegistry.h"
#include "server/http/TokenBucket.h"

namespace ranking::server {

class RequestBudget
{
public:
    using Clock = std::function<std::int64_t()>;

    RequestBudget(const RequestBudgets& rates, Clock milliseconds);

    // A new connection's own budget, full.
    TokenBucket connectionBudget() const;

    struct Verdict
    {
        bool allowed = true;
        // When refused: milliseconds until the budget holds a request.
        std::int64_t retryAfter = 0;
        // Whether every budget it drew on is still at least half full: a
        // client that has asked little lately.
        bool light = true;
    };
    // Takes one request from the connection's budget and from its
    // origin's; from none of them when any is spent.
    Verdict charge(TokenBucket& connection, const ClientOrigin& origin);
    // Counts a write `origin` asks for, whatever becomes of it: how much
    // of its address's measure of writes is left after it, as a share of
    // the whole (1 when writes are not measured).
    double countWrite(const ClientOrigin& origin);

private:
    struct Held
    {
        TokenBucket bucket;
        const BudgetRate* rate;
    };
    // The budget of `key`, full when first seen (locked).
    Held& heldFor(const std::string& key, const BudgetRate& rate, std::int64_t now);
    // Forgets the budgets that have filled up again: they are as new
    // (locked). Done as the table doubles, so each costs little.
    void forgetFull(std::int64_t now);

    const RequestBudgets rates_;
    const Clock now_;
    std::mutex mutex_;
    std::unordered_map<std::string, Held> held_;
    std::size_t sweepAt_;
};

} // namespace ranking::server
