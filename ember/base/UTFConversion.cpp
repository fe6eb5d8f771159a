/*
 * Converts between UTF-8 and UTF-16 one code point at a time, rejecting malformed input instead of
 * substituting a replacement character. Each converter works on local copies of the caller's
 * pointers, checks a sequence completely, writes its units, and only then moves on. Any failure
 * leaves the loop with both positions at a sequence boundary, and the shared exit stores them
 * back, so the output written before the failure remains usable.
 */
#include "ember/base/UTFConversion.h"

#include <cstdint>

namespace ember {
namespace StringUtils {

namespace {

constexpr char32_t kHighSurrogateStart = 0xD800;
constexpr char32_t kHighSurrogateEnd = 0xDBFF;
constexpr char32_t kLowSurrogateStart = 0xDC00;
constexpr char32_t kLowSurrogateEnd = 0xDFFF;
constexpr char32_t kMaxBmp = 0xFFFF;
constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Trailing bytes announced by a lead byte. Leads of 0xF8 and above announce
// 4 or 5 trailing bytes; such sequences are never legal but still tell how far
// the sequence reaches for the source-exhausted check.
std::size_t trailingBytesFor(unsigned char lead)
{
    // A stray continuation byte (0x80 to 0xBF) counts as a sequence of one here; the legality
    // check then rejects it as a lead.
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    if (lead < 0xFC) return 4;
    return 5;
}

std::size_t utf8LengthOf(char32_t codePoint)
{
    if (codePoint < 0x80) return 1;
    if (codePoint < 0x800) return 2;
    if (codePoint < 0x10000) return 3;
    return 4;
}

} // namespace

bool isLegalUTF8Sequence(const unsigned char* source, std::size_t length)
{
    if (source == nullptr || length < 1 || length > 4) return false;

    // The caller must guarantee that `length` bytes are readable and that the length fits the lead
    // byte, as neither is checked here.
    for (std::size_t i = 1; i < length; ++i)
    {
        if (source[i] < 0x80 || source[i] > 0xBF) return false;
    }

    const unsigned char lead = source[0];
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms of ASCII,
    // and leads from 0xF5 up would pass U+10FFFF.
    if ((lead >= 0x80 && lead <= 0xC1) || lead >= 0xF5) return false;

    if (length >= 2)
    {
        const unsigned char second = source[1];
        switch (lead)
        {
        // For these leads the second byte decides: too low after 0xE0 or 0xF0 is an overlong form,
        // above 0x9F after 0xED is a surrogate, and above 0x8F after 0xF4 exceeds U+10FFFF.
        case 0xE0: if (second < 0xA0) return false; break;
        case 0xED: if (second > 0x9F) return false; break;
        case 0xF0: if (second < 0x90) return false; break;
        case 0xF4: if (second > 0x8F) return false; break;
        default: break;
        }
    }
    return true;
}

ConversionResult convertUTF8ToUTF16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd)
{
    ConversionResult result = ConversionResult::ok;
    const unsigned char* source = *sourceStart;
    char16_t* target = *targetStart;

    while (source < sourceEnd)
    {
        const std::size_t sequenceLength = trailingBytesFor(*source) + 1;
        // Has to precede the legality check, which reads the whole sequence. A cut-off sequence is
        // therefore reported as exhausted even if the bytes present are already malformed.
        if (static_cast<std::size_t>(sourceEnd - source) < sequenceLength)
        {
            result = ConversionResult::sourceExhausted;
            break;
        }
        if (!isLegalUTF8Sequence(source, sequenceLength))
        {
            result = ConversionResult::sourceIllegal;
            break;
        }

        // A legal sequence has 1 to 4 bytes; the lead carries 7, 5, 4 or 3 bits.
        static constexpr unsigned char kLeadMask[] = {0x7F, 0x1F, 0x0F, 0x07};
        char32_t codePoint = source[0] & kLeadMask[sequenceLength - 1];
        for (std::size_t i = 1; i < sequenceLength; ++i)
        {
            // Each trailing byte adds six bits: for E2 82 AC the value goes from 0x2 to 0x82 to
            // 0x20AC.
            codePoint = (codePoint << 6) | (source[i] & 0x3F);
        }

        if (codePoint > kMaxCodePoint || (codePoint >= kHighSurrogateStart && codePoint <= kLowSurrogateEnd))
        {
            result = ConversionResult::sourceIllegal;
            break;
        }

        if (codePoint <= kMaxBmp)
        {
            if (target >= targetEnd)
            {
                result = ConversionResult::targetExhausted;
                break;
            }
            *target++ = static_cast<char16_t>(codePoint);
        }
        else
        {
            if (targetEnd - target < 2)
            {
                result = ConversionResult::targetExhausted;
                break;
            }
            // U+1F600 gives offset 0xF600, whose upper ten bits are 0x3D and lower ten 0x200,
            // hence the pair D83D DE00.
            const char32_t offset = codePoint - 0x10000;
            *target++ = static_cast<char16_t>(kHighSurrogateStart + (offset >> 10));
            *target++ = static_cast<char16_t>(kLowSurrogateStart + (offset & 0x3FF));
        }
        // Advancing only after the units are written keeps the source at the start of a sequence
        // that failed.
        source += sequenceLength;
    }

    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult convertUTF16ToUTF8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                    unsigned char** targetStart, unsigned char* targetEnd)
{
    ConversionResult result = ConversionResult::ok;
    const char16_t* source = *sourceStart;
    unsigned char* target = *targetStart;

    while (source < sourceEnd)
    {
        const char16_t* sequenceStart = source;
        char32_t codePoint = *source++;

        if (codePoint >= kHighSurrogateStart && codePoint <= kHighSurrogateEnd)
        {
            if (source >= sourceEnd)
            {
                source = sequenceStart;
                result = ConversionResult::sourceExhausted;
                break;
            }
            // The second unit is only peeked at until it proves to be a low surrogate.
            const char32_t low = *source;
            if (low < kLowSurrogateStart || low > kLowSurrogateEnd)
            {
                source = sequenceStart;
                result = ConversionResult::sourceIllegal;
                break;
            }
            // Reverses the split into a pair: D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600.
            codePoint = ((codePoint - kHighSurrogateStart) << 10) + (low - kLowSurrogateStart) + 0x10000;
            ++source;
        }
        else if (codePoint >= kLowSurrogateStart && codePoint <= kLowSurrogateEnd)
        {
            source = sequenceStart;
            result = ConversionResult::sourceIllegal;
            break;
        }

        const std::size_t length = utf8LengthOf(codePoint);
        if (static_cast<std::size_t>(targetEnd - target) < length)
        {
            source = sequenceStart;
            result = ConversionResult::targetExhausted;
            break;
        }

        static constexpr unsigned char kFirstByteMark[] = {0x00, 0xC0, 0xE0, 0xF0};
        // Fills from the last byte backwards, taking six bits each time. For 0x20AC it stores AC,
        // then 82, and the remaining 0x2 joins the 0xE0 mark as E2.
        for (std::size_t i = length - 1; i > 0; --i)
        {
            target[i] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
            codePoint >>= 6;
        }
        target[0] = static_cast<unsigned char>(kFirstByteMark[length - 1] | codePoint);
        target += length;
    }

    *sourceStart = source;
    *targetStart = target;
    return result;
}

} // namespace StringUtils
} // namespace ember
