/*
 * Fills the %d and %s marks of a text with values in order; numbers are turned into strings first,
 * so both overloads share one pass.
 */
#include "game/model/TextFill.h"

#include <span>
#include <vector>

namespace {

std::string fill(const std::string& pattern, std::span<const std::string> values)
{
    std::string out;
    out.reserve(pattern.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char following = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // Tested before the marks, so "%%d" gives a literal "%d" and uses up no value.
        if (c == '%' && following == '%') {
            out += '%';
            ++i;
        } else if (c == '%' && (following == 'd' || following == 's') && next < values.size()) {
            // Both marks take the next value whatever its kind. Marks beyond the last value stay
            // as written, and surplus values are dropped.
            out += values[next++];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string fillText(const std::string& pattern, std::initializer_list<std::string> values)
{
    return fill(pattern, std::span<const std::string>(values.begin(), values.size()));
}

std::string fillText(const std::string& pattern, std::initializer_list<long long> numbers)
{
    std::vector<std::string> texts;
    texts.reserve(numbers.size());
    for (const long long number : numbers) texts.push_back(std::to_string(number));
    return fill(pattern, texts);
}
