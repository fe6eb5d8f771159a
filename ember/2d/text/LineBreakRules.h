// Where a label may break a line between two letters. Words end at spaces;
// Chinese characters and kana, written without spaces, may also break
// between any two letters, while Hangul words, spaced like Latin ones, hold
// together. In every script a closing mark never starts a line and an
// opening mark never ends one.
#pragma once

namespace ember::line_break {

// Closing punctuation and brackets: they stay with the letter before them.
bool isClosingMark(char16_t c);

// Opening brackets and quotes: they stay with the letter after them.
bool isOpeningMark(char16_t c);

// Whether a line may break between `before` and `after`, two letters that
// are neither spaces nor line breaks.
bool mayBreakBetween(char16_t before, char16_t after);

} // namespace ember::line_break
