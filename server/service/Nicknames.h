// What the server accepts as a nickname.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ranking::server {

// The nickname as the server keeps it (NFC), or none when it is refused:
// empty, not well-formed UTF-8, longer than the arena's own cut (12 or 16
// UTF-16 units), or not shown as it reads: holding a control, a format
// character (bidi overrides, zero-width spaces and joiners), a line or
// paragraph separator, a private-use or unassigned character, a character
// that is ignored when drawn (variation selectors, the Hangul fillers), the
// blank Braille pattern; starting or ending with white space (so also made
// of it alone); or starting with a combining mark. So every nickname the
// server holds is one the arena could have sent and every player sees whole.
std::optional<std::string> keptNickname(std::string_view decoded);

} // namespace ranking::server
