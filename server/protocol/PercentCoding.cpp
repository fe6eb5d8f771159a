/*
 * Percent-encodes text byte by byte and decodes it again, without regard to characters, so a UTF-8
 * letter of two bytes becomes two escapes.
 */
#include "server/protocol/PercentCoding.h"

namespace ranking {

namespace {

bool isUnreserved(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
        || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

} // namespace

std::string urlEncode(std::string_view text)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        // Unsigned, because shifting a negative char would give a negative index into kHexDigits;
        // byte 0xC3 yields 12 and 3, so "c3".
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0xF];
        }
    }
    return encoded;
}

bool urlDecode(std::string_view text, std::string& out)
{
    // Cleared first, so text must not be a view of out. On failure out keeps what was decoded
    // before the bad escape.
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (text.size() - i < 3) return false;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        // Together with the loop's ++i this steps over all three characters of the escape.
        i += 2;
    }
    return true;
}

} // namespace ranking
