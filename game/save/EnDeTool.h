// The save files' cipher: AES-256 on each 16-byte block by itself (no
// chaining, no initialisation vector), with the plain bytes padded by zeros
// to whole blocks. The key is built from a key string: its first 8 bytes,
// then zeros up to 32. The files carry no length or checksum of their own;
// their contents say where the data ends.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class EnDeTool
{
public:
    static constexpr std::size_t kKeyBytes = 32;
    static constexpr std::size_t kBlockBytes = 16;
    // Only this many characters of the key string enter the key.
    static constexpr std::size_t kKeyStringBytes = 8;

    // A zero key until setKey.
    EnDeTool() = default;

    // The key: the string's first (at most 8) bytes, then zeros. A null
    // string leaves the key as it was.
    void setKey(const char* keyString);
    void setKey(std::string_view keyString);
    // All 32 key bytes at once (a key string fills only the first 8).
    void setRawKey(const std::array<std::uint8_t, kKeyBytes>& key) { _key = key; }
    const std::array<std::uint8_t, kKeyBytes>& key() const { return _key; }

    // The input padded with zeros to whole blocks (16 bytes at least) and
    // encrypted into `out`; returns the padded length. -1 for no input or a
    // length of 0 (or when the cipher fails), and `out` is left untouched.
    std::int32_t encrypt(const std::uint8_t* input, std::int32_t length, std::vector<std::uint8_t>& out) const;

    // The input with its whole blocks decrypted into `out` (a tail shorter
    // than a block is copied unchanged); returns the input length. -1 for
    // no input or fewer than 16 bytes (or when the cipher fails), and `out`
    // is left untouched. The zero padding is not removed.
    std::int32_t decrypt(const std::uint8_t* input, std::int32_t length, std::vector<std::uint8_t>& out) const;

private:
    // Runs the cipher over the whole blocks of `bytes` in place.
    bool crypt(std::vector<std::uint8_t>& bytes, std::size_t blockBytes, bool encrypting) const;

    std::array<std::uint8_t, kKeyBytes> _key{};
};
