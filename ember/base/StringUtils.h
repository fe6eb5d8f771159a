// printf-style formatting, UTF-8/UTF-16 conversion and character classes.
#pragma once

#include <string>

#include "ember/base/UTFConversion.h"

namespace ember {
namespace StringUtils {

// Formats into a 100 KiB scratch buffer; longer output is cut to 102,399
// characters. A failed allocation or a formatting error gives an empty string.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline constexpr std::size_t kFormatBufferSize = 100 * 1024;

// Worst-case target units produced per source unit.
template <typename ToUnit> struct UtfExpansion;
template <> struct UtfExpansion<char16_t> { static constexpr std::size_t perSourceUnit = 2; };
template <> struct UtfExpansion<unsigned char> { static constexpr std::size_t perSourceUnit = 4; };

// Runs a strict range converter over a whole string. The output is only
// touched on success; an empty input clears it and succeeds.
template <typename FromChar, typename ToChar, typename FromUnit, typename ToUnit>
bool utfConvert(const std::basic_string<FromChar>& from, std::basic_string<ToChar>& to,
                ConversionResult (*converter)(const FromUnit**, const FromUnit*, ToUnit**, ToUnit*))
{
    static_assert(sizeof(FromChar) == sizeof(FromUnit) && sizeof(ToChar) == sizeof(ToUnit));
    if (from.empty())
    {
        to.clear();
        return true;
    }

    // Sized for the worst case so that the target can never run out.
    std::basic_string<ToChar> working(from.size() * UtfExpansion<ToUnit>::perSourceUnit, ToChar{});
    auto* source = reinterpret_cast<const FromUnit*>(from.data());
    auto* sourceEnd = source + from.size();
    auto* targetBegin = reinterpret_cast<ToUnit*>(working.data());
    ToUnit* target = targetBegin;
    ToUnit* targetEnd = targetBegin + working.size();
    if (converter(&source, sourceEnd, &target, targetEnd) != ConversionResult::ok) return false;

    working.resize(static_cast<std::size_t>(target - targetBegin));
    to = std::move(working);
    return true;
}

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);
bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8);

// Whitespace as text layout breaks on it (takes a UTF-16 unit or a code point).
bool isUnicodeSpace(char32_t ch);
// The CJK blocks in which a line may break between any two characters.
bool isCJKUnicode(char16_t ch);

} // namespace StringUtils
} // namespace ember
