#include "game/model/TextFormat.h"

#include <vector>

std::string formatText(const std::string& format, std::initializer_list<TextArgument> arguments)
{
    const std::vector<TextArgument> values(arguments);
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
        if (kind == '%') {
            out += '%';
            ++i;
            continue;
        }
        if ((kind != 'd' && kind != 's') || next >= values.size()) {
            out += c;
            continue;
        }
        const TextArgument& value = values[next++];
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            out += std::to_string(*number);
        } else {
            out += std::get<std::string>(value);
        }
        ++i;
    }
    return out;
}
