// Character classes of HTTP text, shared by the reply reader, the request
// header check and the cookie store.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace ember::network::http {

// A character of a token: what header names (and methods) consist of.
inline bool isTokenChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

inline bool isToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// A control character: nothing of the kind may stand in a header value
// (except the tab) or in a cookie field.
inline bool isControlChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < ' ' || byte == 0x7F;
}

inline bool isFieldValue(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c != '\t' && isControlChar(c); });
}

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace ember::network::http
