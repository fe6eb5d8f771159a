/*
 * Walks UTF-8 text one code point at a time to check it or to cut it at a length counted in UTF-16
 * units. Checking and cutting share one strict decoder, so they agree on what is malformed. For a
 * nickname, the first character picks the limit and the general cut then applies it.
 */
#include "server/protocol/Utf8Text.h"

#include <cstdint>

namespace ranking {

namespace {

// Decodes the code point at `pos` and moves past it; false on a malformed
// sequence.
bool nextCodePoint(std::string_view text, std::size_t& pos, char32_t& codePoint)
{
    // Reads without a bounds check: callers make sure pos is inside the text.
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        ++pos;
        return true;
    }
    // C0 and C1 could only begin overlong forms, and leads above F4 only values past U+10FFFF, so
    // neither is accepted.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    // Cannot wrap, as pos is below the size here.
    if (text.size() - pos < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below the minimum of 0x800,
    // and ED A0 80 to the surrogate D800.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return false;
    }
    pos += length;
    return true;
}

std::size_t utf16Units(char32_t codePoint)
{
    return codePoint >= 0x10000 ? 2 : 1;
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    std::size_t pos = 0;
    char32_t codePoint = 0;
    while (pos < text.size()) {
        if (!nextCodePoint(text, pos, codePoint)) return false;
    }
    return true;
}

bool isCjkUnit(char16_t unit)
{
    // Ranges are inclusive; 2FE0 to 2FEF falls between the first two and does not count.
    return (unit >= 0x2E80 && unit <= 0x2FDF) || (unit >= 0x2FF0 && unit <= 0x30FF)
        || (unit >= 0x3100 && unit <= 0x31BF) || (unit >= 0x31C0 && unit <= 0x4DFF)
        || (unit >= 0x4E00 && unit <= 0x9FBF) || (unit >= 0xAC00 && unit <= 0xD7AF)
        || (unit >= 0xF900 && unit <= 0xFAFF) || (unit >= 0xFE30 && unit <= 0xFE4F);
}

std::string cutToUtf16Units(std::string_view text, std::size_t maxUnits)
{
    std::size_t pos = 0;
    std::size_t end = 0;
    std::size_t units = 0;
    char32_t codePoint = 0;
    while (pos < text.size()) {
        if (!nextCodePoint(text, pos, codePoint)) return {};
        units += utf16Units(codePoint);
        if (units > maxUnits) break;
        // end trails pos and moves only once a character fits: with maxUnits 3, two letters and a
        // surrogate pair count 1, 2, 4, so the cut stays after the letters.
        end = pos;
    }
    // The rest must be well-formed too: a cut never turns bad input into good.
    while (pos < text.size()) {
        if (!nextCodePoint(text, pos, codePoint)) return {};
    }
    return std::string(text.substr(0, end));
}

std::size_t nicknameUnitLimit(std::string_view nickname)
{
    std::size_t pos = 0;
    char32_t first = 0;
    // Malformed text gets the longer limit, which does no harm in cutNickname because the cut then
    // returns an empty string.
    if (nickname.empty() || !nextCodePoint(nickname, pos, first)) return 16;
    // A character beyond the basic plane starts with a high surrogate, which
    // is no CJK unit.
    const bool cjk = first < 0x10000 && isCjkUnit(static_cast<char16_t>(first));
    return cjk ? 12 : 16;
}

std::string cutNickname(std::string_view nickname)
{
    return cutToUtf16Units(nickname, nicknameUnitLimit(nickname));
}

} // namespace ranking
