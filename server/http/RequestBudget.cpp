#include "server/http/RequestBudget.h"

#include <algorithm>
#include <array>

namespace ranking::server {

namespace {

// Budgets held before the first look for full ones to forget.
constexpr std::size_t kFirstSweep = 4096;
bool limited(const BudgetRate& rate)
{
    return rate.perSecond > 0;
}

} // namespace

RequestBudget::RequestBudget(const RequestBudgets& rates, Clock milliseconds)
    : rates_(rates), now_(std::move(milliseconds)), sweepAt_(kFirstSweep)
{}

TokenBucket RequestBudget::connectionBudget() const
{
    return TokenBucket(rates_.connection, now_());
}

RequestBudget::Held& RequestBudget::heldFor(const std::string& key, const BudgetRate& rate, std::int64_t now)
{
    return held_.try_emplace(key, Held {TokenBucket(rate, now), &rate}).first->second;
}

void RequestBudget::forgetFull(std::int64_t now)
{
    for (auto held = held_.begin(); held != held_.end();) {
        if (held->second.bucket.level(*held->second.rate, now) >= held->second.rate->burst) {
            held = held_.erase(held);
        } else {
            ++held;
        }
    }
    sweepAt_ = std::max(kFirstSweep, 2 * held_.size());
}

double RequestBudget::countWrite(const ClientOrigin& origin)
{
    if (!limited(rates_.writes)) return 1;
    const std::int64_t now = now_();
    std::lock_guard lock(mutex_);
    if (held_.size() >= sweepAt_) forgetFull(now);
    // Kept apart from the address's request budget.
    TokenBucket& written = heldFor("w " + origin.address, rates_.writes, now).bucket;
    written.take(rates_.writes, now);
    return written.level(rates_.writes, now) / rates_.writes.burst;
}

RequestBudget::Verdict RequestBudget::charge(TokenBucket& connection, const ClientOrigin& origin)
{
    const std::int64_t now = now_();
    std::lock_guard lock(mutex_);
    // Before any budget is looked up: forgetting ones moves none that
    // stay, but those looked up must stay for this request.
    if (held_.size() >= sweepAt_) forgetFull(now);
    // The connection's own, then its origin's circles, widest last.
    std::array<std::pair<TokenBucket*, const BudgetRate*>, 4> drawn {};
    std::size_t count = 0;
    if (limited(rates_.connection)) drawn[count++] = {&connection, &rates_.connection};
    const std::pair<const std::string*, const BudgetRate*> circles[] = {
        {&origin.address, &rates_.address}, {&origin.network, &rates_.network}, {&origin.site, &rates_.site}};
    for (const auto& [key, rate] : circles) {
        if (!key->empty() && limited(*rate)) drawn[count++] = {&heldFor(*key, *rate, now).bucket, rate};
    }

    Verdict verdict;
    for (std::size_t i = 0; i < count; ++i) {
        auto& [bucket, rate] = drawn[i];
        const double level = bucket->level(*rate, now);
        if (level < 1) {
            verdict.allowed = false;
            verdict.retryAfter = std::max(verdict.retryAfter, bucket->untilNext(*rate, now));
        }
        verdict.light = verdict.light && level - 1 >= rate->burst / 2;
    }
    if (!verdict.allowed) {
        verdict.light = false;
        return verdict;
    }
    for (std::size_t i = 0; i < count; ++i) drawn[i].first->take(*drawn[i].second, now);
    return verdict;
}

} // namespace ranking::server
