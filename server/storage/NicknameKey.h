// How nicknames are told apart: two nicknames are the same when their keys
// are, so "Alice" and "alice" (or an "é" written as one character or as "e"
// and an accent) name one player.
#pragma once

#include <string>
#include <string_view>

namespace ranking::server {

// NFC, case-folded, NFC again; the UTF-8 text `nickname` must be valid.
std::string nicknameKey(std::string_view nickname);

} // namespace ranking::server
