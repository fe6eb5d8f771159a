/*
 * Tests unpacking of zlib and gzip streams and of the EMZ container, which is a 16-byte header
 * followed by a zlib stream. Helpers build the inputs in memory with zlib itself, so a test can
 * cut, corrupt or mislabel them precisely. Unpacked buffers belong to the caller and are released
 * with free. The protection key is shared static state, so the fixture clears it around the tests,
 * and a key must be set before protected data is made or read.
 */
#include "ember/base/ZipUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using ember::ZipUtils;

namespace {

using Bytes = std::vector<unsigned char>;

// The unpacked buffers must go back through free; the default deleter of unique_ptr would use
// delete.
struct FreeDeleter
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using Unpacked = std::unique_ptr<unsigned char, FreeDeleter>;

// 15 selects zlib's largest window, 32 KiB. Adding 16 asks deflateInit2 for a gzip wrapper instead
// of a zlib one.
constexpr int kZlibWindowBits = 15;
constexpr int kGzipWindowBits = 15 + 16;

Bytes deflateBytes(const Bytes& data, int windowBits)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // the stream.
    Bytes packed(deflateBound(&stream, uLong(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = packed.data();
    stream.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // The packed size must be read before deflateEnd tears the stream down; the spare room is cut
    // off.
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

// Compressible, but not so much that the stream is trivial.
Bytes textLikeData(size_t size)
{
    Bytes data(size);
    // Letters advance by 7 within the alphabet, and i / 13 shifts the pattern by one every 13
    // bytes. So index 0 gives 'a', index 1 'h' and index 13 'o'.
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>('a' + (i * 7 + i / 13) % 26);
    return data;
}

Bytes randomBytes(size_t size, unsigned seed)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 engine(seed);
    Bytes data(size);
    for (auto& byte : data)
        byte = static_cast<unsigned char>(engine());
    return data;
}

// Builds the header in front of the stream, with numbers in big-endian order: type at offset 4,
// version at 6, four zero bytes at 8, length at 12. A length of 3000 is stored as 00 00 0B B8. The
// length comes from the caller and isn't checked against the stream, so tests can state a wrong
// one.
Bytes makeEMZ(char variant, uint16_t type, uint16_t version, uint32_t length, const Bytes& stream)
{
    Bytes file = {'C', 'C', 'Z', static_cast<unsigned char>(variant),
                  static_cast<unsigned char>(type >> 8), static_cast<unsigned char>(type),
                  static_cast<unsigned char>(version >> 8), static_cast<unsigned char>(version),
                  0, 0, 0, 0,
                  static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
                  static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// Protects a plain container in the way the packer does: the words from
// offset 12 on go through the keystream.
void protect(Bytes& file)
{
    file[3] = 'p';
    // Starts at the length field, so that is covered as well as the stream. Only whole words are
    // transformed: a 31-byte file has 19 bytes from offset 12, giving four words and three bytes
    // left plain.
    std::vector<uint32_t> words((file.size() - 12) / 4);
    std::memcpy(words.data(), file.data() + 12, words.size() * 4);
    // Applying the keystream twice restores the data, so the decoder also serves to encode. It
    // needs a key set beforehand and takes a count of words, not bytes. On failure the assertion
    // leaves only this helper, not the calling test.
    ASSERT_TRUE(ZipUtils::decodeProtectedEMZ(words.data(), ssize_t(words.size())));
    std::memcpy(file.data() + 12, words.data(), words.size() * 4);
}

Bytes unpackedBytes(const unsigned char* data, ssize_t length)
{
    return Bytes(data, data + length);
}

// Clears the key before and after a test, because it is set through static calls and would
// otherwise carry over into the next one.
class ZipUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override { ZipUtils::clearEMZProtectionKey(); }
    void TearDown() override { ZipUtils::clearEMZProtectionKey(); }
};

TEST_F(ZipUtilsTest, GzipAndZlibOfSameDataUnpackAlike)
{
    const Bytes data = textLikeData(100'000);
    // The same call handles both wrappers without being told which one it gets.
    for (int windowBits : {kZlibWindowBits, kGzipWindowBits}) {
        const Bytes packed = deflateBytes(data, windowBits);
        unsigned char* out = nullptr;
        const ssize_t length = ZipUtils::inflateMemory(packed.data(), ssize_t(packed.size()), &out);
        // Takes ownership before the assertions, since a failed ASSERT returns early and would
        // leak the buffer.
        Unpacked owner(out);
        ASSERT_NE(out, nullptr) << "window bits " << windowBits;
        EXPECT_EQ(unpackedBytes(out, length), data) << "window bits " << windowBits;
    }
    EXPECT_TRUE(ZipUtils::isGZipBuffer(deflateBytes(data, kGzipWindowBits).data(), 2));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(deflateBytes(data, kZlibWindowBits).data(), 2));
    const unsigned char gzipMagic[] = {0x1F, 0x8B};
    // One byte is too short to hold the two-byte gzip mark, even though more of it lies behind the
    // pointer.
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gzipMagic, 1));
}

TEST_F(ZipUtilsTest, LargeResultGrowsBufferByDoubling)
{
    const Bytes data = textLikeData(600 * 1024);
    const Bytes packed = deflateBytes(data, kZlibWindowBits);
    unsigned char* out = nullptr;
    const ssize_t length = ZipUtils::inflateMemory(packed.data(), ssize_t(packed.size()), &out);
    Unpacked owner(out);
    ASSERT_EQ(length, 600 * 1024);
    // 600 KiB lies between 512 KiB and 1 MiB, so a buffer that doubles ends at 1 MiB or more. The
    // block keeps that capacity and isn't trimmed to the returned length.
    EXPECT_GE(malloc_usable_size(out), size_t(1024 * 1024));
    EXPECT_EQ(unpackedBytes(out, length), data);
}

TEST_F(ZipUtilsTest, TinyOrMissingHintStillUnpacks)
{
    const Bytes data = textLikeData(5000);
    const Bytes packed = deflateBytes(data, kGzipWindowBits);
    // The hint affects only the starting size. -1 and 0 are no usable sizes, 1 forces repeated
    // growth, 4999 is one byte short and 5000 fits exactly.
    for (ssize_t hint : {ssize_t(-1), ssize_t(0), ssize_t(1), ssize_t(4999), ssize_t(5000)}) {
        unsigned char* out = nullptr;
        const ssize_t length = ZipUtils::inflateMemoryWithHint(packed.data(), ssize_t(packed.size()), &out, hint);
        Unpacked owner(out);
        ASSERT_NE(out, nullptr) << "hint " << hint;
        EXPECT_EQ(unpackedBytes(out, length), data) << "hint " << hint;
    }
}

TEST_F(ZipUtilsTest, RandomBytesGiveDataError)
{
    const Bytes noise = randomBytes(4096, 7);
    // The outputs start with values that can't be results, so the checks show that a failure
    // resets both. The pointer must never be dereferenced or freed.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    ssize_t length = -1;
    EXPECT_EQ(ZipUtils::inflateWithHint(noise.data(), ssize_t(noise.size()), &out, &length, 1024), Z_DATA_ERROR);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);

    out = nullptr;
    EXPECT_EQ(ZipUtils::inflateMemory(noise.data(), ssize_t(noise.size()), &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ZipUtilsTest, EmptyOrNullInputFails)
{
    const unsigned char byte = 0x78;
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateMemory(nullptr, 10, &out), 0);
    EXPECT_EQ(ZipUtils::inflateMemory(&byte, 0, &out), 0);
    EXPECT_EQ(ZipUtils::inflateMemory(&byte, -5, &out), 0);
    EXPECT_EQ(out, nullptr);
    // With no place to store the result, the call reports 0 like the other failures.
    EXPECT_EQ(ZipUtils::inflateMemory(&byte, 1, nullptr), 0);
}

// Without the no-progress check, a stream missing its end would double the
// buffer until allocation fails; here each cut must fail at once.
TEST_F(ZipUtilsTest, TruncatedStreamFailsWithoutGrowing)
{
    const Bytes data = randomBytes(1024 * 1024, 3); // incompressible: the stream is about as long
    for (int windowBits : {kZlibWindowBits, kGzipWindowBits}) {
        const Bytes packed = deflateBytes(data, windowBits);
        // Cuts of 1 and 2 bytes end inside the header area, and half the stream ends amid the
        // data. Without its last byte, only the trailer is incomplete, yet the stream must still
        // count as unfinished.
        for (size_t cut : {size_t(1), size_t(2), packed.size() / 2, packed.size() - 1}) {
            unsigned char* out = nullptr;
            ssize_t length = -1;
            const int status = ZipUtils::inflateWithHint(packed.data(), ssize_t(cut), &out, &length, 1024);
            EXPECT_EQ(status, Z_BUF_ERROR) << "window bits " << windowBits << ", cut " << cut;
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(length, 0);
        }
    }
}

TEST_F(ZipUtilsTest, EMZHeaderIsChecked)
{
    const Bytes data = textLikeData(3000);
    const Bytes stream = deflateBytes(data, kZlibWindowBits);
    // Flips two bytes in the middle, so the header and the stated length stay valid and only the
    // unpacking can notice.
    Bytes corruptStream = stream;
    corruptStream[stream.size() / 2] ^= 0xFF;
    corruptStream[stream.size() / 2 + 1] ^= 0xFF;

    struct Case
    {
        const char* name;
        Bytes file;
        int32_t expected;
    };
    Bytes fifteenBytes = makeEMZ('!', 0, 0, 3000, stream);
    fifteenBytes.resize(15);
    // The stated length must match the unpacked size exactly, so 3001 and 2999 both fail. Deflate
    // can expand by roughly 1032 to 1 at most, so a stream of about 3000 bytes can't reach 200
    // million. Versions 0 and 2 pass here and 3 doesn't. A header with no stream fails even when
    // it states length 0.
    const Case cases[] = {
        {"valid version 0", makeEMZ('!', 0, 0, 3000, stream), 3000},
        {"valid version 2", makeEMZ('!', 0, 2, 3000, stream), 3000},
        {"version 3", makeEMZ('!', 0, 3, 3000, stream), -1},
        {"compression type 1", makeEMZ('!', 1, 0, 3000, stream), -1},
        {"15 bytes", fifteenBytes, -1},
        {"header only", makeEMZ('!', 0, 0, 0, {}), -1},
        {"length larger than the stream holds", makeEMZ('!', 0, 0, 3001, stream), -1},
        {"length smaller than the stream holds", makeEMZ('!', 0, 0, 2999, stream), -1},
        {"absurd length", makeEMZ('!', 0, 0, 0xFFFFFFFFu, stream), -1},
        {"length beyond deflate's ratio", makeEMZ('!', 0, 0, 200'000'000, stream), -1},
        {"corrupt stream", makeEMZ('!', 0, 0, 3000, corruptStream), -1},
        {"unknown signature", makeEMZ('x', 0, 0, 3000, stream), -1},
        {"protected without a key", makeEMZ('p', 0, 0, 3000, stream), -1},
    };
    for (const Case& c : cases) {
        // Works on a copy, because the function takes a writable buffer and the table must stay
        // unchanged.
        Bytes file = c.file;
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        const int32_t length = ZipUtils::inflateEMZBuffer(file.data(), ssize_t(file.size()), &out);
        // Takes ownership only on success. After a failure the pointer might still be the dummy
        // value 1, which must not be passed to free.
        Unpacked owner(length >= 0 ? out : nullptr);
        EXPECT_EQ(length, c.expected) << c.name;
        if (c.expected < 0) {
            EXPECT_EQ(out, nullptr) << c.name;
        } else {
            ASSERT_NE(out, nullptr) << c.name;
            EXPECT_EQ(unpackedBytes(out, length), data) << c.name;
        }
    }
    // 15 bytes are one short of a full header, so the signature alone isn't enough.
    EXPECT_FALSE(ZipUtils::isEMZBuffer(fifteenBytes.data(), 15));
    EXPECT_TRUE(ZipUtils::isEMZBuffer(cases[0].file.data(), 16));
}

TEST_F(ZipUtilsTest, ProtectedEMZRoundTripNeedsTheKey)
{
    // Incompressible data makes the stream long enough to reach the sparse
    // part of the transform (past word 512).
    const Bytes data = randomBytes(64 * 1024, 11);
    Bytes file = makeEMZ('!', 0, 0, uint32_t(data.size()), deflateBytes(data, kZlibWindowBits));
    // The key has to be in place before protect(), which uses it to generate the keystream.
    ZipUtils::setEMZProtectionKey(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
    protect(file);

    ZipUtils::clearEMZProtectionKey();
    Bytes attempt = file;
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateEMZBuffer(attempt.data(), ssize_t(attempt.size()), &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(attempt, file) << "a failed attempt without a key must leave the buffer alone";

    ZipUtils::setEMZProtectionKey(1, 2, 3, 4);
    // With a wrong key the stated length and the stream both decode to nonsense, so the call must
    // end in an error without a buffer.
    EXPECT_EQ(ZipUtils::inflateEMZBuffer(attempt.data(), ssize_t(attempt.size()), &out), -1);
    EXPECT_EQ(out, nullptr);

    ZipUtils::setEMZProtectionKey(0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210);
    // Starts from a fresh copy, because decoding works in place and the wrong key may already have
    // altered the previous one.
    attempt = file;
    const int32_t length = ZipUtils::inflateEMZBuffer(attempt.data(), ssize_t(attempt.size()), &out);
    Unpacked owner(out);
    ASSERT_EQ(length, int32_t(data.size()));
    EXPECT_EQ(unpackedBytes(out, length), data);

    // The protected variant accepts only version 0.
    Bytes versioned = file;
    // Offset 7 is the low byte of the version. It lies before offset 12, so it is stored
    // unprotected and can be changed directly.
    versioned[7] = 1;
    unsigned char* rejected = nullptr;
    EXPECT_EQ(ZipUtils::inflateEMZBuffer(versioned.data(), ssize_t(versioned.size()), &rejected), -1);
    EXPECT_EQ(rejected, nullptr);
}

TEST_F(ZipUtilsTest, KeystreamCoversDenseHeadThenEverySixtyFourthWord)
{
    // Sized for one full turn of a 1024-word keystream: 512 words in the dense head, 512 more at
    // every 64th position, and one extra word at index 33280 where the keystream starts over.
    std::vector<uint32_t> words(512 + 64 * 512 + 1, 0);
    // Without a key the call refuses and must leave the words unchanged.
    EXPECT_FALSE(ZipUtils::decodeProtectedEMZ(words.data(), ssize_t(words.size())));
    ASSERT_EQ(words, std::vector<uint32_t>(words.size(), 0));

    ZipUtils::setEMZProtectionKey(0xDEADBEEF, 0, 42, 7);
    ASSERT_TRUE(ZipUtils::decodeProtectedEMZ(words.data(), ssize_t(words.size())));

    // On zeros the transform writes out the keystream itself.
    size_t nonZeroHead = 0;
    for (size_t i = 0; i < 512; ++i)
        nonZeroHead += words[i] != 0;
    // Allows a few zeros, since a keystream word may happen to be zero.
    EXPECT_GT(nonZeroHead, 500u);
    for (size_t i = 512; i < words.size(); ++i) {
        // Words between the 64-word steps are not transformed, so they keep their initial zero.
        if ((i - 512) % 64 != 0) {
            ASSERT_EQ(words[i], 0u) << "word " << i;
        }
    }
    EXPECT_NE(words[512], 0u);
    EXPECT_NE(words[576], words[512]);
    // The 1025th keystream word used is the first again.
    EXPECT_EQ(words[512 + 64 * 512], words[0]);

    // A second pass undoes the first.
    ASSERT_TRUE(ZipUtils::decodeProtectedEMZ(words.data(), ssize_t(words.size())));
    EXPECT_EQ(words, std::vector<uint32_t>(words.size(), 0));

    // A new key gives a new keystream.
    std::vector<uint32_t> other(4, 0);
    ZipUtils::setEMZProtectionKey(0xDEADBEEF, 0, 42, 8);
    ASSERT_TRUE(ZipUtils::decodeProtectedEMZ(other.data(), 4));
    ZipUtils::setEMZProtectionKey(0xDEADBEEF, 0, 42, 7);
    std::vector<uint32_t> again(4, 0);
    ASSERT_TRUE(ZipUtils::decodeProtectedEMZ(again.data(), 4));
    // The two keys differ only in their last part. Equal output would mean that part is ignored or
    // that a keystream from an earlier key is still in use.
    EXPECT_NE(other, again);
}

} // namespace
