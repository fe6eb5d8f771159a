/*
 * Converts between bytes and base64 text. Decoding maps characters to 6-bit values through a table
 * built at compile time, packs four of them into three bytes, and treats a shorter last group
 * according to the padding. The public decoder allocates the buffer and hands it over only on
 * success. Encoding walks the input three bytes at a time and reads the same alphabet directly.
 */
#include "ember/base/Base64.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ember {

namespace {

constexpr signed char kNotInAlphabet = -1;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> makeDecodeTable()
{
    std::array<signed char, 256> table{};
    for (auto& entry : table) entry = kNotInAlphabet;
    // Inverts the alphabet: 'A' gives 0, 'a' gives 26 and '/' gives 63.
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return table;
}

constexpr std::array<signed char, 256> kDecodeTable = makeDecodeTable();

// Decodes into `out`, which has room for `capacity` bytes. Returns false on
// malformed input; *outLength receives the bytes written.
bool base64DecodeRaw(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int capacity,
                     unsigned int* outLength)
{
    unsigned int written = 0;
    unsigned int pending = 0; // alphabet characters in the current group
    unsigned int bits = 0;    // their 6-bit values, packed
    bool padded = false;

    auto put = [&](unsigned int byte) {
        if (written >= capacity) return false;
        out[written++] = static_cast<unsigned char>(byte & 0xFF);
        return true;
    };

    for (unsigned int i = 0; i < inLength; ++i)
    {
        if (in[i] == '=')
        {
            padded = true;
            break;
        }
        const signed char value = kDecodeTable[in[i]];
        // Skipped characters don't count towards the group, so line breaks may fall anywhere.
        if (value == kNotInAlphabet) continue;

        bits = (bits << 6) | static_cast<unsigned int>(value);
        if (++pending == 4)
        {
            if (!put(bits >> 16) || !put(bits >> 8) || !put(bits)) return false;
            pending = 0;
            bits = 0;
        }
    }

    if (padded)
    {
        switch (pending)
        {
        // One character carries only 6 bits, too few for a byte.
        case 1:
            std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing\n");
            return false;
        case 2:
            // Two characters hold 12 bits, and the low 4 are filler: "TQ==" packs to 1232, and
            // 1232 >> 4 is 77, 'M'.
            if (!put(bits >> 4)) return false;
            break;
        case 3:
            // Three characters hold 18 bits, and the low 2 are filler: "TWE=" gives 'M' and 'a'.
            if (!put(bits >> 10) || !put(bits >> 2)) return false;
            break;
        default:
            break;
        }
    }
    // Without padding a trailing partial group is dropped.

    *outLength = written;
    return true;
}

} // namespace

unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out)
{
    if (out == nullptr) return 0;
    *out = nullptr;
    if (in == nullptr && inLength > 0)
    {
        std::printf("Base64Utils: error decoding\n");
        return 0;
    }

    // The extra byte makes room for a short group closed by a single "=": "TQ=" has length 3, so 3
    // / 4 * 3 + 1 = 1. It also keeps the allocation non-zero for empty input, which succeeds with
    // length 0.
    const unsigned int capacity = inLength / 4 * 3 + 1;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (buffer == nullptr) return 0;

    unsigned int decodedLength = 0;
    if (!base64DecodeRaw(in, inLength, buffer, capacity, &decodedLength))
    {
        std::printf("Base64Utils: error decoding\n");
        std::free(buffer);
        return 0;
    }

    *out = buffer;
    return decodedLength;
}

std::string base64Encode(const unsigned char* in, size_t length)
{
    std::string text;
    if (in == nullptr) return text;
    text.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const size_t count = std::min<size_t>(3, length - i);
        unsigned int bits = static_cast<unsigned int>(in[i]) << 16;
        if (count > 1) bits |= static_cast<unsigned int>(in[i + 1]) << 8;
        if (count > 2) bits |= in[i + 2];
        for (size_t k = 0; k < 4; ++k) {
            // A group of count bytes fills count + 1 characters and the rest become "=": the
            // single byte 'M' gives "TQ==".
            text.push_back(k <= count ? kAlphabet[(bits >> (18 - 6 * k)) & 0x3F] : '=');
        }
    }
    return text;
}

} // namespace ember
