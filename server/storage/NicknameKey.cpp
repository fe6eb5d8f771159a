#include "server/storage/NicknameKey.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace ranking::server {

std::string nicknameKey(std::string_view nickname)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString text
        = icu::UnicodeString::fromUTF8(icu::StringPiece(nickname.data(), static_cast<int32_t>(nickname.size())));
    if (U_SUCCESS(status)) text = nfc->normalize(text, status);
    text.foldCase(U_FOLD_CASE_DEFAULT);
    if (U_SUCCESS(status)) text = nfc->normalize(text, status);
    std::string key;
    return text.toUTF8String(key);
}

} // namespace ranking::server
