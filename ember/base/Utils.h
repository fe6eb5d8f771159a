// Small numeric and time helpers.
#pragma once

#include <cstdint>

namespace ember {

// Smallest power of two >= x; 0 gives 0 and values above 2^31 wrap to 0.
std::uint32_t emNextPOT(std::uint32_t x);

namespace utils {

// Decimal text to double with the fraction cut to 7 digits (an exponent after
// the fraction is kept). Null gives 0.0.
double atof(const char* text);

// Wall-clock time in milliseconds since the epoch.
std::int64_t getTimeInMilliseconds();

} // namespace utils
} // namespace ember
