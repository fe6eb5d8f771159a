/*
 * Reduces a nickname to a key under which names that look alike compare equal: ICU folds case and
 * compatibility forms, replaces lookalike characters by a common skeleton, then folds again. Keys
 * depend on these steps and on ICU's data, which nicknameKeyRule sums up as one number.
 */
#include "server/storage/NicknameKey.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/uvernum.h>

namespace ranking::server {

namespace {

// Made once; the skeleton may be asked of one checker from many threads.
const USpoofChecker* spoofChecker()
{
    static const USpoofChecker* const checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* made = uspoof_open(&status);
        // ICU calls do nothing on a failed status, so a failed open passes through to the null
        // below.
        uspoof_setChecks(made, USPOOF_CONFUSABLE, &status);
        return U_SUCCESS(status) ? made : nullptr;
    }();
    return checker;
}

} // namespace

std::string nicknameKey(std::string_view nickname)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(nickname.data(), static_cast<int32_t>(nickname.size())));
    icu::UnicodeString key;
    if (U_SUCCESS(status)) key = fold->normalize(text, status);
    if (const USpoofChecker* checker = spoofChecker(); checker != nullptr && U_SUCCESS(status)) {
        icu::UnicodeString skeleton;
        uspoof_getSkeletonUnicodeString(checker, 0, key, skeleton, &status);
        // The skeleton's characters need not be folded themselves. Without a skeleton the first
        // fold stands.
        if (U_SUCCESS(status)) key = fold->normalize(skeleton, status);
    }
    std::string out;
    return key.toUTF8String(out);
}

std::int64_t nicknameKeyRule()
{
    // Raise this when the steps of nicknameKey change; the ICU major version fills the digits
    // below the thousands.
    constexpr std::int64_t kRule = 2;
    return kRule * 1000 + U_ICU_VERSION_MAJOR_NUM;
}

} // namespace ranking::server
