// What the server accepts as a nickname.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ranking::server {

// The nickname as the server keeps it (NFC), or none when it is refused:
// empty, not well-formed UTF-8, holding a character that is a control, a
// format character (bidi overrides, zero-width spaces and joiners), a line
// or paragraph separator, private-use or unassigned, or longer than the
// arena's own cut (12 or 16 UTF-16 units), so that every nickname the server
// holds is one the arena could have sent and every player can see.
std::optional<std::string> keptNickname(std::string_view decoded);

} // namespace ranking::server
