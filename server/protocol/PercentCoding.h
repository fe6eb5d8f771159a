// Percent coding of nicknames inside request bodies.
#pragma once

#include <string>
#include <string_view>

namespace ranking {

// Copies 0-9, A-Z, a-z, "-", ".", "_" and "~"; every other byte becomes "%"
// and two lower-case hex digits ("é" -> "%c3%a9"). The result needs no JSON
// escaping.
std::string urlEncode(std::string_view text);

// Reverses urlEncode: "%" and two hex digits of either case give one byte;
// other bytes are copied. False on a "%" without two hex digits after it.
bool urlDecode(std::string_view text, std::string& out);

} // namespace ranking
