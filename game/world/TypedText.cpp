/*
 * Works out how far a typed text has got and converts that much of it to UTF-8. Both functions
 * keep no state, so the caller carries the length from one step to the next.
 */
#include "game/world/TypedText.h"

#include <algorithm>

#include "ember/base/StringUtils.h"

namespace {

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::size_t nextTypedLength(const std::u16string& full, std::size_t shown)
{
    if (shown >= full.size()) return full.size();
    const bool pair = isHighSurrogate(full[shown]) && shown + 1 < full.size() && isLowSurrogate(full[shown + 1]);
    return shown + (pair ? 2 : 1);
}

std::string typedPrefix(const std::u16string& full, std::size_t length)
{
    length = std::min(length, full.size());
    // A cut between the halves of a pair moves back one unit: for "a" followed by a pair, a length
    // of 2 becomes 1 and only the "a" is returned.
    if (length > 0 && length < full.size() && isHighSurrogate(full[length - 1]) && isLowSurrogate(full[length])) {
        --length;
    }
    std::u16string prefix;
    prefix.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t unit = full[i];
        if (isHighSurrogate(unit)) {
            if (i + 1 < length && isLowSurrogate(full[i + 1])) {
                prefix.push_back(unit);
                prefix.push_back(full[++i]);
            }
        } else if (!isLowSurrogate(unit)) {
            prefix.push_back(unit);
        }
    }
    std::string utf8;
    ember::StringUtils::UTF16ToUTF8(prefix, utf8);
    return utf8;
}
