// Integers as text: the space-separated integer lists that carry a party,
// and the decimal strings that every reply scalar is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ranking {

using IntList = std::vector<std::int32_t>;

// The values in decimal, separated by single spaces ({12, -3, 0} -> "12 -3 0");
// an empty list gives an empty text.
std::string intsToString(const IntList& values);

// Appends the integers of `text` as a stream read would: each read skips
// white space and takes an optional sign and digits; a read that finds no
// number appends 0 and ends the list, and so does reaching the end of the
// text. So "" appends {0}, "1 " appends {1, 0} and "5 x 6" appends {5, 0}
// (readers count on the single 0 of an empty text). False when a number lies
// outside int32: the caller must then drop the whole text.
bool stringToInts(std::string_view text, IntList& out);

// A reply's integer member: leading white space, an optional sign, then the
// digits up to the first non-digit; no digits at all reads as 0. False when
// the number lies outside int32.
bool readInt32(std::string_view text, std::int32_t& out);

} // namespace ranking
