/*
 * Decides from two neighbouring UTF-16 units whether a line may break between them. The two mark
 * tables are asked first and can forbid the break; after that, a break needs a letter of an
 * unspaced script on at least one side.
 */
#include "ember/2d/text/LineBreakRules.h"

#include <string_view>

#include "ember/base/StringUtils.h"

namespace ember::line_break {

namespace {

constexpr std::u16string_view kClosingMarks =
    u".,!?:;)]}%"
    u"\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u3017\u3019\u301B" // 、。〉》」』】〕〗〙〛
    u"\u2019\u201D\u2026\u2025\u30FB\u3005\u309D\u309E\u30FD\u30FE"       // ’”…‥・々ゝゞヽヾ
    u"\uFF01\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF61\uFF63\uFF64"; // ！），．：；？］｝｡｣､
constexpr std::u16string_view kOpeningMarks =
    u"([{"
    u"\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301A" // 〈《「『【〔〖〘〚
    u"\u2018\u201C\uFF08\uFF3B\uFF5B\uFF62";                    // ‘“（［｛｢

bool isHangul(char16_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF);
}

// Letters of scripts written without spaces between words.
bool isUnspaced(char16_t c)
{
    return StringUtils::isCJKUnicode(c) && !isHangul(c);
}

} // namespace

bool isClosingMark(char16_t c)
{
    return kClosingMarks.find(c) != std::u16string_view::npos;
}

bool isOpeningMark(char16_t c)
{
    return kOpeningMarks.find(c) != std::u16string_view::npos;
}

// Two kanji may part, and so may a kanji and a Latin letter. Two Latin or two Hangul letters may
// not, nor a kanji and the full stop after it.
bool mayBreakBetween(char16_t before, char16_t after)
{
    if (isClosingMark(after) || isOpeningMark(before)) return false;
    return isUnspaced(before) || isUnspaced(after);
}

} // namespace ember::line_break
