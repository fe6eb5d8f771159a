// Text typed out a letter at a time, by UTF-16 units as the labels count
// them, where a letter outside the basic plane (two units) always comes
// whole: a label is never handed half of a surrogate pair.
#pragma once

#include <cstddef>
#include <string>

// How many units of `full` show after one more letter when `shown` show
// now: one more, or two when the next unit starts a surrogate pair; never
// more than the whole text.
std::size_t nextTypedLength(const std::u16string& full, std::size_t shown);

// The first `length` units of `full` as UTF-8, the length moved back so as
// not to end inside a surrogate pair. Units that do not form a character
// (a lone surrogate in the text) are left out.
std::string typedPrefix(const std::u16string& full, std::size_t length);
