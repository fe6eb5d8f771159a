// Strict UTF-8 <-> UTF-16 conversion over pointer ranges.
#pragma once

#include <cstddef>

namespace ember {
namespace StringUtils {

// Outcome of a range conversion. On anything but `ok` both the source and the
// target pointer are left at the start of the offending sequence.
enum class ConversionResult : int
{
    ok = 0,              // the whole source was converted
    sourceExhausted = 1, // a sequence runs past the end of the source
    targetExhausted = 2, // no room left in the target
    sourceIllegal = 3    // malformed or out-of-range input
};

// True when the `length` bytes at `source` form one well-formed UTF-8
// sequence: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isLegalUTF8Sequence(const unsigned char* source, std::size_t length);

ConversionResult convertUTF8ToUTF16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd);

ConversionResult convertUTF16ToUTF8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                    unsigned char** targetStart, unsigned char* targetEnd);

} // namespace StringUtils
} // namespace ember
