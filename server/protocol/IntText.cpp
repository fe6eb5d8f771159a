/*
 * Turns integer lists into text and back, and reads single reply integers. Both readers go through
 * scanInt32, which moves a position forward and reports a number, no number or one outside int32;
 * each reader then decides what that means for its output. No number counts as 0, while a number
 * out of range is a failure.
 */
#include "server/protocol/IntText.h"

#include <limits>

namespace ranking {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

enum class Scan
{
    Number,
    NoNumber,
    OutOfRange
};

// Reads [white space][sign]digits from `pos`, leaving `pos` after the last
// digit. Digits are accumulated with a bound so that no run of them overflows.
Scan scanInt32(std::string_view text, std::size_t& pos, std::int32_t& value)
{
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size() || !isDigit(text[pos])) return Scan::NoNumber;

    // One past the int32 maximum, so that the magnitude of -2147483648 still passes; a positive
    // 2147483648 is refused by the check on the signed value below.
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t magnitude = 0;
    bool outOfRange = false;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > kLimit) {
            outOfRange = true;
            // Held at kLimit + 1, the next step gives at most 21474836499, far inside int64, while
            // pos still runs on to the last digit.
            magnitude = kLimit + 1;
        }
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (outOfRange || signedValue > std::numeric_limits<std::int32_t>::max()
        || signedValue < std::numeric_limits<std::int32_t>::min()) {
        return Scan::OutOfRange;
    }
    value = static_cast<std::int32_t>(signedValue);
    return Scan::Number;
}

} // namespace

std::string intsToString(const IntList& values)
{
    std::string text;
    text.reserve(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ' ';
        text += std::to_string(values[i]);
    }
    return text;
}

bool stringToInts(std::string_view text, IntList& out)
{
    std::size_t pos = 0;
    for (;;) {
        std::int32_t value = 0;
        switch (scanInt32(text, pos, value)) {
        case Scan::OutOfRange:
            return false;
        case Scan::NoNumber:
            out.push_back(0);
            return true;
        case Scan::Number:
            break;
        }
        out.push_back(value);
        // The end is tested only after a number, so "12-3" gives 12, then -3, then stops, while a
        // trailing space leads to one more scan and its 0.
        if (pos >= text.size()) return true;
    }
}

bool readInt32(std::string_view text, std::int32_t& out)
{
    std::size_t pos = 0;
    std::int32_t value = 0;
    switch (scanInt32(text, pos, value)) {
    case Scan::OutOfRange:
        return false;
    case Scan::NoNumber:
        out = 0;
        return true;
    case Scan::Number:
        out = value;
        return true;
    }
    return false;
}

} // namespace ranking
