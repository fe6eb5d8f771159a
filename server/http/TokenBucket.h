// A budget of requests refilled in time: it holds at most `burst` tokens,
// gains `perSecond` of them a second, and a request takes one. A client may
// send a burst at once and then keep to the rate; past that it waits.
// Times are milliseconds on a clock that never steps back.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ranking::server {

struct BudgetRate
{
    double burst = 0;
    double perSecond = 0;
};

class TokenBucket
{
public:
    // Full at `now`.
    TokenBucket(const BudgetRate& rate, std::int64_t now) : tokens_(rate.burst), updated_(now) {}

    // Takes a token when one is there.
    bool take(const BudgetRate& rate, std::int64_t now)
    {
        refill(rate, now);
        if (tokens_ < 1) return false;
        tokens_ -= 1;
        return true;
    }

    // Tokens held at `now`.
    double level(const BudgetRate& rate, std::int64_t now)
    {
        refill(rate, now);
        return tokens_;
    }

    // Milliseconds from `now` until a token is there (0 when one is).
    std::int64_t untilNext(const BudgetRate& rate, std::int64_t now)
    {
        refill(rate, now);
        if (tokens_ >= 1 || rate.perSecond <= 0) return 0;
        return static_cast<std::int64_t>((1 - tokens_) * 1000 / rate.perSecond) + 1;
    }

private:
    void refill(const BudgetRate& rate, std::int64_t now)
    {
        if (now <= updated_) return;
        tokens_ = std::min(rate.burst, tokens_ + static_cast<double>(now - updated_) * rate.perSecond / 1000);
        updated_ = now;
    }

    double tokens_;
    std::int64_t updated_;
};

} // namespace ranking::server
