// What the server accepts as a nickname.
#pragma once

#include <string_view>

namespace ranking::server {

// Not empty, well-formed UTF-8 without control characters, and no longer
// than the arena's own cut (12 or 16 UTF-16 units), so every nickname the
// server holds is one the arena could have sent.
bool isAcceptableNickname(std::string_view nickname);

} // namespace ranking::server
