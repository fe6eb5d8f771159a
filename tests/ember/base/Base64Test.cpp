/*
 * Tests base64Decode and base64Encode, mostly by way of the decode helper, which turns the C-style
 * result (a length plus a buffer to be freed) into a value that is easy to compare. Valid input
 * must give a buffer and print nothing. Failing input must return length 0 and a null buffer, with
 * messages on the standard streams.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "ember/base/Base64.h"

using namespace ember;

namespace {

// hasBuffer is kept apart from length because an empty input is a success with a buffer of length
// 0, while a failure gives length 0 and no buffer.
struct Decoded
{
    unsigned int length;
    bool hasBuffer;
    std::string bytes;
};

Decoded decode(const std::string& text)
{
    unsigned char* out = reinterpret_cast<unsigned char*>(1); // must be overwritten
    const unsigned int length =
        base64Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()), &out);
    // The bytes are copied with an explicit length, so decoded zeros survive, and the null check
    // keeps a failed decode from building a string out of a null pointer.
    Decoded result{length, out != nullptr, out ? std::string(reinterpret_cast<char*>(out), length) : std::string()};
    // The caller owns the buffer and releases it with free; after a failure the pointer is null,
    // which free accepts.
    std::free(out);
    return result;
}

} // namespace

TEST(Base64Decode, DecodesValidInput)
{
    struct Case
    {
        std::string text;
        std::string bytes;
    };
    // Four characters carry 24 bits, three bytes. "TWE=" has three characters, 18 bits, giving two
    // bytes with 2 bits left over. Line breaks are skipped, and whatever follows the first '=' is
    // not read.
    const Case cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWF", ""}, // a trailing partial group without padding is dropped
        {"TW\nFu\r\n", "Man"},
        {"aGVsbG8gd29ybGQ=", "hello world"},
        {"+/+/", "\xFB\xFF\xBF"},
        {"", ""},
        {"TWFu=ignored", "Man"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        testing::internal::CaptureStdout();
        const Decoded result = decode(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(result.hasBuffer);
        EXPECT_EQ(result.length, c.bytes.size());
        EXPECT_EQ(result.bytes, c.bytes);
    }
}

TEST(Base64Decode, SinglePendingCharacterBeforePaddingFails)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // "TWFu" is a complete group; the lone 'T' then brings 6 bits, 2 short of a byte, hence "at
    // least 2 bits missing" in the message. The bytes already decoded are not handed out.
    const Decoded result = decode("TWFuT=");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(result.length, 0u);
    EXPECT_FALSE(result.hasBuffer);
    EXPECT_NE(err.find("base64Decode: encoding incomplete: at least 2 bits missing"), std::string::npos);
    EXPECT_NE(out.find("Base64Utils: error decoding"), std::string::npos);
}

TEST(Base64Decode, NullInputIsAnErrorNotACrash)
{
    unsigned char* out = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(base64Decode(nullptr, 8, &out), 0u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Base64Utils: error decoding"), std::string::npos);
    EXPECT_EQ(out, nullptr);
    // A null output pointer is also answered with length 0, even though the text itself is valid.
    EXPECT_EQ(base64Decode(reinterpret_cast<const unsigned char*>("TWFu"), 4, nullptr), 0u);
}

TEST(Base64Test, EncodesTheStandardVectorsAndDecodesThemBack)
{
    // The lengths from 0 to 6 pass through each padding case twice. The last entry needs its
    // explicit length of 3 because it starts with a zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\x10", 3), "AP8Q"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), text) << text;
        EXPECT_EQ(decode(text).bytes, bytes) << text;
    }
}
