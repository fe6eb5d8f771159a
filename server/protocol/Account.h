// The identifiers that the arena splices into request URLs and bodies
// without escaping; each is checked where it is first accepted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ranking {

// An account identifier as the server hands it out: 1 to 64 characters of
// [0-9A-Za-z_-], so it goes into a JSON string as it stands.
class Account
{
public:
    static constexpr std::size_t kMaxLength = 64;

    static std::optional<Account> parse(std::string_view text);

    const std::string& text() const { return text_; }

private:
    explicit Account(std::string text) : text_(std::move(text)) {}

    std::string text_;
};

// A base address for the server's commands: "http://" or "https://", a host,
// and a path that ends in "/" (the command name is appended directly).
bool isValidBaseAddress(std::string_view address);

} // namespace ranking
