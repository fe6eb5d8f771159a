// Where the characters a reader sees begin and end in UTF-16 text: a letter
// with its accents, a surrogate pair, an emoji sequence or a Hangul
// syllable of jamo is one character (an extended grapheme cluster), so that
// carets, deletions, masks and length limits never cut one apart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ember::ui::text_boundaries {

// The offsets at which characters start, followed by the text's length;
// {0} for an empty text.
std::vector<std::size_t> characterBoundaries(const std::u16string& text);

// The number of characters.
std::size_t countCharacters(const std::u16string& text);

// The longest leading part of `text` that ends on a character boundary and
// is at most `units` UTF-16 units long: its length in units.
std::size_t fittingPrefix(const std::u16string& text, std::size_t units);

// Every character of `text` as one mask "●" (U+25CF), line breaks kept:
// how a password shows.
std::u16string masked(const std::u16string& text);

} // namespace ember::ui::text_boundaries
