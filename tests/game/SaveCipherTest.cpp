// The save files' cipher: AES-256 on each block by itself, zero padding,
// and a key made from a key string.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/save/EnDeTool.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the save cipher on a published vector and on generated bytes. Small helpers parse hex, make
// test bytes and return a tool with its key already set. Both directions write to a caller's
// vector and return the number of bytes written, or -1 for input they refuse.
Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Byte i is i * 7 + 1 cut to eight bits: 1, 8, 15 and so on. The first zero comes at index 73
// (512), so in the short inputs used here a zero can only be padding.
Bytes counting(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

EnDeTool keyed(const std::string& keyString)
{
    EnDeTool tool;
    tool.setKey(keyString);
    return tool;
}

TEST(SaveCipher, AgreesWithTheStandardVector)
{
    // FIPS-197, appendix C.3.
    std::array<std::uint8_t, EnDeTool::kKeyBytes> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i);
    EnDeTool tool;
    // The raw key goes in as it is; a key string could not give it, since only eight characters of
    // one are used.
    tool.setRawKey(key);
    const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
    const Bytes cipher = fromHex("8ea2b7ca516745bfeafc49904b496089");

    Bytes out;
    ASSERT_EQ(tool.encrypt(plain.data(), 16, out), 16);
    EXPECT_EQ(out, cipher);
    Bytes back;
    ASSERT_EQ(tool.decrypt(cipher.data(), 16, back), 16);
    EXPECT_EQ(back, plain);
}

TEST(SaveCipher, PadsWithZerosToWholeBlocks)
{
    const EnDeTool tool = keyed("marbleswanquaydrum_volkatepiny");
    struct Case
    {
        int length, padded;
    };
    // Lengths round up to a multiple of 16, and a whole block gains nothing: 16 stays 16, 17
    // becomes 32. Decrypting returns the padded length, so the true length must be known from
    // elsewhere.
    for (const Case c : {Case{1, 16}, {15, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}}) {
        SCOPED_TRACE(c.length);
        const Bytes plain = counting(c.length);
        Bytes out;
        ASSERT_EQ(tool.encrypt(plain.data(), c.length, out), c.padded);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(c.padded));
        // Encrypt then decrypt gives the input followed by zeros.
        Bytes back;
        ASSERT_EQ(tool.decrypt(out.data(), c.padded, back), c.padded);
        Bytes expected = plain;
        expected.resize(c.padded, 0);
        EXPECT_EQ(back, expected);
    }
}

TEST(SaveCipher, EveryBlockStandsAlone)
{
    const EnDeTool tool = keyed("marbleswanquaydrum_volkatepiny");
    Bytes plain = counting(16);
    plain.insert(plain.end(), plain.begin(), plain.end());
    Bytes out;
    ASSERT_EQ(tool.encrypt(plain.data(), 32, out), 32);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 16, out.begin() + 16));
    // Without this, a tool that merely copied its input would pass the check above.
    EXPECT_NE(Bytes(out.begin(), out.begin() + 16), Bytes(plain.begin(), plain.begin() + 16));

    // A tail shorter than a block is left as it is.
    Bytes damaged(out.begin(), out.begin() + 31);
    Bytes back;
    // 31 bytes are one whole block, which decrypts, and 15 that are copied; the result counts
    // both.
    ASSERT_EQ(tool.decrypt(damaged.data(), 31, back), 31);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 16), Bytes(plain.begin(), plain.begin() + 16));
    EXPECT_EQ(Bytes(back.begin() + 16, back.end()), Bytes(damaged.begin() + 16, damaged.end()));
}

TEST(SaveCipher, RefusesNothingAndPartialBlocks)
{
    const EnDeTool tool = keyed("marbleswanquaydrum_volkatepiny");
    const Bytes plain = counting(15);
    // Preset bytes show at the end that refused calls leave the output alone.
    Bytes out{1, 2, 3};
    EXPECT_EQ(tool.encrypt(nullptr, 4, out), -1);
    EXPECT_EQ(tool.encrypt(plain.data(), 0, out), -1);
    EXPECT_EQ(tool.encrypt(plain.data(), -5, out), -1);
    EXPECT_EQ(tool.decrypt(nullptr, 16, out), -1);
    // Unlike the 31 bytes above, 15 hold no whole block, so they are refused.
    EXPECT_EQ(tool.decrypt(plain.data(), 15, out), -1);
    EXPECT_EQ(out, (Bytes{1, 2, 3}));
}

TEST(SaveCipher, KeyComesFromTheFirstEightCharacters)
{
    // The elements not listed are zero, which is what a short key string must leave behind it.
    std::array<std::uint8_t, EnDeTool::kKeyBytes> five{'s', 'w', 'a', 'n', 's'};
    EXPECT_EQ(keyed("swans").key(), five);
    EXPECT_EQ(keyed("marblesw").key(), keyed("marbleswanquaydrum_volkatepiny").key());
    // Index 7 takes the last character used; from index 8 on the key is zero.
    EXPECT_EQ(keyed("marblesw").key()[7], 'w');
    EXPECT_EQ(keyed("marblesw").key()[8], 0);
    EXPECT_NE(keyed("marblesX").key(), keyed("marblesw").key());

    // A null key string changes nothing.
    EnDeTool tool = keyed("swans");
    tool.setKey(static_cast<const char*>(nullptr));
    EXPECT_EQ(tool.key(), five);
}

} // namespace
