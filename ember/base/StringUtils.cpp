/*
 * Offers printf-style formatting through a heap buffer, whole-string conversion between UTF-8 and
 * UTF-16 by handing a strict range converter to the utfConvert template, and range tests that sort
 * characters for text layout, with no state kept between calls.
 */
#include "ember/base/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

namespace ember {
namespace StringUtils {

std::string format(const char* format, ...)
{
    std::string result;
    if (format == nullptr) return result;

    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFormatBufferSize]);
    if (!buffer) return result;

    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer.get(), kFormatBufferSize, format, args);
    va_end(args);

    // vsnprintf returns the length the full text would need, so a value beyond the buffer size
    // still means a terminated, shortened text; only a negative value signals an error.
    if (written >= 0) result.assign(buffer.get());
    return result;
}

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16)
{
    return utfConvert(utf8, outUtf16, &convertUTF8ToUTF16);
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8)
{
    return utfConvert(utf16, outUtf8, &convertUTF16ToUTF8);
}

bool isUnicodeSpace(char32_t ch)
{
    return (ch >= 9 && ch <= 13) || ch == 32 || ch == 133 || ch == 160 || ch == 5760 ||
           (ch >= 8192 && ch <= 8202) || ch == 8232 || ch == 8233 || ch == 8239 || ch == 8287 ||
           ch == 12288;
}

bool isCJKUnicode(char16_t ch)
{
    return (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x2FF0 && ch <= 0x30FF) || (ch >= 0x3100 && ch <= 0x31BF) ||
           (ch >= 0x31C0 && ch <= 0x4DFF) || (ch >= 0x4E00 && ch <= 0x9FBF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F);
}

} // namespace StringUtils
} // namespace ember
