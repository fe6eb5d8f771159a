// The arithmetic rules shared by unit and item statistics and gold: sums
// and products are capped at 2,000,000,000 (the largest amount any
// statistic, price or gold sum may reach) before they become 32-bit
// integers, so no value overflows however large a level or a table value.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kMaxAmount = 2'000'000'000;

// The value limited to [-kMaxAmount, kMaxAmount].
std::int32_t capAmount(std::int64_t value);

// The value limited to [-kMaxAmount, kMaxAmount] and truncated toward zero;
// not-a-number gives 0.
std::int32_t truncateCapped(double value);

// How strongly a defence value resists: ln(x) / ln(50000), so 50000 gives 1.
// Values below 1 (a defence of 0 included) count as 1 and give 0: the
// logarithm never sees zero or a negative number. The battle halves it for
// its damage reduction; the unit panels show 50 times it. The logarithm is
// the portable one: the same bits on every machine.
double defenceCurve(double defence);
