#include "server/http/RequestBudget.h"

#include <algorithm>
#include <vector>

namespace ranking::server {

namespace {

// Budgets held in a table before the first look for full ones to forget.
constexpr std::size_t kFirstSweep = 256;
bool limited(const BudgetRate& rate)
{
    return rate.perSecond > 0;
}

} // namespace

RequestBudget::RequestBudget(const RequestBudgets& rates, Clock milliseconds)
    : rates_(rates), now_(std::move(milliseconds))
{
    for (Table& table : tables_) table.sweepAt = kFirstSweep;
}

TokenBucket RequestBudget::connectionBudget() const
{
    return TokenBucket(rates_.connection, now_());
}

RequestBudget::Table& RequestBudget::tableOf(const std::string& key)
{
    return tables_[std::hash<std::string> {}(key) % kTables];
}

RequestBudget::Held& RequestBudget::heldFor(Table& table, const std::string& key, const BudgetRate& rate,
                                            std::int64_t now)
{
    return table.held.try_emplace(key, Held {TokenBucket(rate, now), &rate, TokenBucket(rate, now)}).first->second;
}

void RequestBudget::forgetFull(Table& table, std::int64_t now)
{
    for (auto held = table.held.begin(); held != table.held.end();) {
        const BudgetRate& rate = *held->second.rate;
        if (held->second.bucket.level(rate, now) >= rate.burst && held->second.asked.level(rate, now) >= rate.burst) {
            held = table.held.erase(held);
        } else {
            ++held;
        }
    }
    table.sweepAt = std::max(kFirstSweep, 2 * table.held.size());
}

double RequestBudget::countWrite(const ClientOrigin& origin)
{
    if (!limited(rates_.writes)) return 1;
    const std::int64_t now = now_();
    // Kept apart from the address's request budget.
    const std::string key = "w " + origin.address;
    Table& table = tableOf(key);
    std::lock_guard lock(table.mutex);
    if (table.held.size() >= table.sweepAt) forgetFull(table, now);
    TokenBucket& written = heldFor(table, key, rates_.writes, now).bucket;
    written.take(rates_.writes, now);
    return written.level(rates_.writes, now) / rates_.writes.burst;
}

RequestBudget::Verdict RequestBudget::charge(TokenBucket& connection, const ClientOrigin& origin)
{
    const std::int64_t now = now_();
    // The origin's circles, narrowest first: each shares its budget among
    // the one before.
    const std::pair<const std::string*, const BudgetRate*> circles[] = {
        {&origin.address, &rates_.address}, {&origin.network, &rates_.network}, {&origin.site, &rates_.site}};
    std::array<Table*, 3> tables {};
    std::size_t count = 0;
    for (const auto& [key, rate] : circles) {
        if (!key->empty() && limited(*rate)) tables[count++] = &tableOf(*key);
    }
    // Their tables locked in one order (so two requests never wait for each
    // other's), each once.
    std::array<Table*, 3> order = tables;
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count));
    const auto last = std::unique(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count));
    std::vector<std::unique_lock<std::mutex>> locks;
    for (auto table = order.begin(); table != last; ++table) {
        locks.emplace_back((*table)->mutex);
        // Before any budget is looked up: forgetting ones moves none that
        // stay, but those looked up must stay for this request.
        if ((*table)->held.size() >= (*table)->sweepAt) forgetFull(**table, now);
    }

    // The connection's own, then its origin's circles, widest last; each
    // of the origin's with what it asked for.
    struct Drawn
    {
        TokenBucket* bucket;
        const BudgetRate* rate;
        TokenBucket* asked;
    };
    std::array<Drawn, 4> drawn {};
    std::size_t drawnCount = 0;
    if (limited(rates_.connection)) drawn[drawnCount++] = {&connection, &rates_.connection, nullptr};
    std::size_t circle = 0;
    for (const auto& [key, rate] : circles) {
        if (key->empty() || !limited(*rate)) continue;
        Held& held = heldFor(*tables[circle++], *key, *rate, now);
        drawn[drawnCount++] = {&held.bucket, rate, &held.asked};
    }

    Verdict verdict;
    // Whether the circle drawn on before this one has asked for more than
    // half its own budget lately: then it may not draw this circle's lower
    // half, which is kept for the rest of the circle. The connection's own
    // budget shares nothing: the address's is the first shared.
    bool pressing = false;
    for (std::size_t i = 0; i < drawnCount; ++i) {
        const Drawn& circle = drawn[i];
        const double level = circle.bucket->level(*circle.rate, now);
        const bool shared = i > 0 && drawn[i - 1].asked != nullptr;
        const double kept = shared && pressing ? circle.rate->burst / 2 : 0;
        if (level - kept < 1) {
            verdict.allowed = false;
            const double missing = kept + 1 - level;
            verdict.retryAfter = std::max(verdict.retryAfter,
                                          static_cast<std::int64_t>(missing * 1000 / circle.rate->perSecond) + 1);
        }
        verdict.light = verdict.light && level - 1 >= circle.rate->burst / 2;
        if (circle.asked != nullptr) {
            circle.asked->take(*circle.rate, now);
            pressing = circle.asked->level(*circle.rate, now) < circle.rate->burst / 2;
        }
    }
    if (!verdict.allowed) {
        verdict.light = false;
        return verdict;
    }
    for (std::size_t i = 0; i < drawnCount; ++i) drawn[i].bucket->take(*drawn[i].rate, now);
    return verdict;
}

} // namespace ranking::server
