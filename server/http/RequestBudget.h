// The request budgets: each connection, each client address and each of its
// networks (an IPv4 /24; an IPv6 /64 and /48) may send a burst of requests
// at once and then so many a second. A request past any of them is refused
// at once (429, with when to try again), before its body is read and
// without a command running. The budgets outlive connections, so a client
// that closes and reconnects finds its address's and networks' budgets as
// it left them.
//
// A network's budget is shared among its addresses (a site's among its
// networks): the lower half of it is kept for those that have asked for
// less than half their own lately, refused requests included. So an address flooding at its own budget spends its
// own share and the network's upper half, and the other addresses of its
// network, asking as players do, still find the rest.
//
// The budgets are kept in many tables, each with a lock of its own, chosen
// by the circle's name: requests from different clients seldom wait for
// each other, and never for one lock of the whole server.
#pragma once

#include <array>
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
        // Requests asked for at the same rate, refused ones included: how
        // hard the circle presses on the one around it. A refusal takes
        // nothing from the budget, so a flood refused lately would find its
        // budget full again; what it asked for stays spent here.
        TokenBucket asked;
    };
    // One table of budgets and its lock.
    struct Table
    {
        std::mutex mutex;
        std::unordered_map<std::string, Held> held;
        std::size_t sweepAt;
    };
    static constexpr std::size_t kTables = 64;

    Table& tableOf(const std::string& key);
    // The budget of `key`, full when first seen (its table locked).
    Held& heldFor(Table& table, const std::string& key, const BudgetRate& rate, std::int64_t now);
    // Forgets the budgets of a table that have filled up again: they are as
    // new (locked). Done as the table doubles, so each costs little.
    void forgetFull(Table& table, std::int64_t now);

    const RequestBudgets rates_;
    const Clock now_;
    std::array<Table, kTables> tables_;
};

} // namespace ranking::server
