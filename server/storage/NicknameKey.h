// How nicknames are told apart: two nicknames are one when their keys are.
// The key folds case and compatibility forms ("Alice", "ALICE" and the
// fullwidth "Ａｌｉｃｅ" are one; so are "Straße" and "STRASSE") and maps
// look-alike characters to one of them by the confusable skeleton of
// Unicode's security mechanisms (a Cyrillic "а" reads as a Latin "a", a
// "0" as an "o"), so no one can register a name that passes for another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ranking::server {

// NFKC case folding, the confusable skeleton of that, and NFKC case folding
// again (the skeleton writes some characters as capitals: "0" as "O").
// `nickname` must be valid UTF-8.
std::string nicknameKey(std::string_view nickname);

// Which rule and which Unicode tables made the keys: stored keys made under
// another are made again (the skeleton's tables change with ICU's).
std::int64_t nicknameKeyRule();

} // namespace ranking::server
