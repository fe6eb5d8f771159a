// UTF-8 checks and the cuts by UTF-16 units that the arena applies to the
// texts a player types (nickname, comment).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ranking {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// True for the UTF-16 units that count as CJK characters (Han, kana, Hangul
// and their punctuation blocks).
bool isCjkUnit(char16_t unit);

// The first `maxUnits` UTF-16 units of `text`, as UTF-8. A character that
// needs a surrogate pair is kept whole or left out whole. Invalid UTF-8 gives
// an empty text.
std::string cutToUtf16Units(std::string_view text, std::size_t maxUnits);

// How many UTF-16 units a nickname may hold: 12 when its first unit is a CJK
// character, 16 otherwise.
std::size_t nicknameUnitLimit(std::string_view nickname);

// The nickname as the arena sends it: cut to nicknameUnitLimit units.
std::string cutNickname(std::string_view nickname);

inline constexpr std::size_t kCommentUnitLimit = 70;

} // namespace ranking
