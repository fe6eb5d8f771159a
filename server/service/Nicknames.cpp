#include "server/service/Nicknames.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "server/protocol/Utf8Text.h"

namespace ranking::server {

namespace {

// Drawn as something a player can see and tell apart.
bool isShown(UChar32 c)
{
    // Drawn as nothing wherever they stand: the default-ignorable
    // characters (the Hangul fillers among them) and the blank Braille cell.
    constexpr UChar32 kBrailleBlank = 0x2800;
    if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || c == kBrailleBlank) return false;
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return false;
    default:
        return true;
    }
}

// Space at either end pads a name to pass for another; a combining mark
// first has nothing to sit on.
bool isWellEnded(const icu::UnicodeString& text)
{
    const UChar32 first = text.char32At(0);
    const UChar32 last = text.char32At(text.length() - 1);
    return !u_isUWhiteSpace(first) && !u_isUWhiteSpace(last) && (U_GET_GC_MASK(first) & U_GC_M_MASK) == 0;
}

} // namespace

std::optional<std::string> keptNickname(std::string_view decoded)
{
    if (decoded.empty() || !isValidUtf8(decoded)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::nullopt;
    const icu::UnicodeString text = nfc->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(decoded.data(), static_cast<int32_t>(decoded.size()))),
        status);
    if (U_FAILURE(status)) return std::nullopt;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        if (!isShown(c)) return std::nullopt;
        i += U16_LENGTH(c);
    }
    if (text.isEmpty() || !isWellEnded(text)) return std::nullopt;
    std::string kept;
    text.toUTF8String(kept);
    if (cutNickname(kept) != kept) return std::nullopt;
    return kept;
}

} // namespace ranking::server
