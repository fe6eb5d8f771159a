#include "server/protocol/Account.h"

#include <algorithm>

namespace ranking {

namespace {

bool isAccountCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

// Printable ASCII other than space, quote, backslash and the angle brackets:
// what a URL needs, and nothing that could end a JSON string or a header.
bool isAddressCharacter(char c)
{
    return c > ' ' && c < 0x7F && c != '"' && c != '\\' && c != '<' && c != '>';
}

} // namespace

std::optional<Account> Account::parse(std::string_view text)
{
    if (text.empty() || text.size() > kMaxLength) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), isAccountCharacter)) return std::nullopt;
    return Account(std::string(text));
}

bool isValidBaseAddress(std::string_view address)
{
    std::string_view rest;
    if (address.starts_with("http://")) {
        rest = address.substr(7);
    } else if (address.starts_with("https://")) {
        rest = address.substr(8);
    } else {
        return false;
    }
    const auto slash = rest.find('/');
    // A host before the path, nothing that would change the URL's meaning
    // (user info, query, fragment), and the closing slash.
    if (slash == 0 || slash == std::string_view::npos || !address.ends_with('/')) return false;
    return std::all_of(rest.begin(), rest.end(),
                       [](char c) { return isAddressCharacter(c) && c != '@' && c != '?' && c != '#'; });
}

} // namespace ranking
