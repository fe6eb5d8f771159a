/*
 * Walks the text once from left to right, copying plain characters and swapping each place for the
 * next value when the kinds match. The overload for a braced list only wraps its values in a span
 * and hands them to that loop.
 */
#include "game/model/TextFormat.h"

std::string formatText(const std::string& format, std::span<const TextValue> values)
{
    std::size_t next = 0;
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const char kind = format[i + 1];
        const TextValue* value = next < values.size() ? &values[next] : nullptr;
        if (kind == '%') {
            out += '%';
            ++i;
        } else if (kind == 'd' && value && std::holds_alternative<std::int64_t>(*value)) {
            out += std::to_string(std::get<std::int64_t>(*value));
            ++next;
            ++i;
        } else if (kind == 's' && value && std::holds_alternative<std::string>(*value)) {
            out += std::get<std::string>(*value);
            ++next;
            ++i;
        } else {
            // Only the percent sign is copied; its letter follows on the next pass and the value
            // stays unused, so "%s %d" with the single number 5 gives "%s 5".
            out += c;
        }
    }
    return out;
}

std::string formatText(const std::string& format, std::initializer_list<TextValue> values)
{
    return formatText(format, std::span<const TextValue>(values.begin(), values.size()));
}
