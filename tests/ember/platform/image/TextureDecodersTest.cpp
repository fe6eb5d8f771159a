#include <gtest/gtest.h>

#include "ember/platform/image/ATITC.h"
#include "ember/platform/image/ETC1.h"
#include "ember/platform/image/PVRTC.h"
#include "ember/platform/image/S3TC.h"
#include "ImageTestSupport.h"

namespace ember {
namespace {

using namespace test;

Bytes pixelAt(const Bytes& out, int index)
{
    return Bytes(out.begin() + index * 4, out.begin() + index * 4 + 4);
}

TEST(S3TCTest, DXT1ThreeColourModeWhenEndPointsAreEqual)
{
    // c0 = c1 = pure blue (0x001F); pixels use indices 0, 1, 2, 3 in turn.
    const Bytes block = {0x1F, 0x00, 0x1F, 0x00, 0b11100100, 0b11100100, 0b11100100, 0b11100100};
    Bytes out(4 * 4 * 4, 0);
    decodeS3TC(block.data(), out.data(), 4, 4, S3TCKind::DXT1);
    EXPECT_EQ(pixelAt(out, 0), (Bytes{0, 0, 248, 255}));
    EXPECT_EQ(pixelAt(out, 1), (Bytes{0, 0, 248, 255}));
    EXPECT_EQ(pixelAt(out, 2), (Bytes{0, 0, 248, 255})); // (c0 + c1) / 2
    EXPECT_EQ(pixelAt(out, 3), (Bytes{0, 0, 0, 0}));     // transparent black
}

TEST(S3TCTest, DXT1FourColourMode)
{
    // c0 = white (0xFFFF) > c1 = black: thirds at ((2a + b) x 21) >> 6.
    const Bytes block = {0xFF, 0xFF, 0x00, 0x00, 0b11100100, 0, 0, 0};
    Bytes out(4 * 4 * 4, 0);
    decodeS3TC(block.data(), out.data(), 4, 4, S3TCKind::DXT1);
    EXPECT_EQ(pixelAt(out, 0), (Bytes{248, 255, 248, 255}));
    EXPECT_EQ(pixelAt(out, 2), (Bytes{(2 * 248 * 21) >> 6, (2 * 255 * 21) >> 6, (2 * 248 * 21) >> 6, 255}));
    EXPECT_EQ(pixelAt(out, 3), (Bytes{(248 * 21) >> 6, (255 * 21) >> 6, (248 * 21) >> 6, 255}));
}

TEST(S3TCTest, DXT3AndDXT5Alpha)
{
    // DXT3: first nibble 0xF, second 0x8.
    Bytes dxt3 = {0x8F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes out(64, 0);
    decodeS3TC(dxt3.data(), out.data(), 4, 4, S3TCKind::DXT3);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[7], 136);
    EXPECT_EQ(out[11], 0);

    // DXT5 with a0 = a1 = 100: all eight indices give 100.
    Bytes dxt5 = {100, 100, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int index = 0; index < 8; ++index) {
        // Every pixel uses `index`.
        std::uint64_t bits = 0;
        for (int i = 0; i < 16; ++i)
            bits |= std::uint64_t(index) << (3 * i);
        for (int b = 0; b < 6; ++b)
            dxt5[2 + b] = static_cast<unsigned char>(bits >> (8 * b));
        decodeS3TC(dxt5.data(), out.data(), 4, 4, S3TCKind::DXT5);
        EXPECT_EQ(out[3], 100) << index;
        EXPECT_EQ(out[63], 100) << index;
    }
    // a0 < a1: six-step ramp with 0 and 255 at the ends.
    dxt5 = {10, 20, 0b11010110, 0b00000001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    decodeS3TC(dxt5.data(), out.data(), 4, 4, S3TCKind::DXT5);
    EXPECT_EQ(out[3], 0);    // index 6
    EXPECT_EQ(out[7], 12);   // index 2: (4 x 10 + 20) / 5
    EXPECT_EQ(out[11], 255); // index 7
}

TEST(S3TCTest, OnlyWholeBlocksAreDecoded)
{
    // 6 x 6: two blocks per row and column in the data, one of them whole.
    Bytes blocks;
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    Bytes out(6 * 6 * 4, 0);
    decodeS3TC(blocks.data(), out.data(), 6, 6, S3TCKind::DXT1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(out[std::size_t(y * 6 + x) * 4 + 3], (x < 4 && y < 4) ? 255 : 0) << x << "," << y;

    // 8 x 4 with 6 x 4 decoded... narrower than 4: nothing.
    Bytes small(2 * 2 * 4, 0);
    decodeS3TC(blocks.data(), small.data(), 2, 2, S3TCKind::DXT1);
    EXPECT_EQ(small, Bytes(16, 0));
}

TEST(ATITCTest, PaletteModes)
{
    // Bit 15 of c0 clear: c0, two blends, c1.
    const Bytes block = {31, 0, 0, 0, 0b11100100, 0, 0, 0};
    Bytes out(64, 0);
    decodeATITC(block.data(), out.data(), 4, 4, ATITCKind::RGB);
    EXPECT_EQ(pixelAt(out, 0), (Bytes{248, 4, 0, 255}));
    EXPECT_EQ(pixelAt(out, 3), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 1), (Bytes{(2 * 248 * 21) >> 6, (2 * 4 * 21) >> 6, 0, 255}));

    // Bit 15 set: index 0 is all zero, index 2 is c0, 3 is c1.
    const Bytes punch = {31, 0x80, 0, 0, 0b11100100, 0, 0, 0};
    decodeATITC(punch.data(), out.data(), 4, 4, ATITCKind::RGB);
    EXPECT_EQ(pixelAt(out, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(out, 2), (Bytes{248, 4, 0, 255}));
    EXPECT_EQ(pixelAt(out, 1), (Bytes{248, 4, 0, 255}));
}

TEST(ETC1Test, BlockModes)
{
    unsigned char pixels[48];
    // Individual mode, flip off: left half base 0x11, right half 0xEE; every
    // index 1 (low bits set), so table 0 adds 8.
    const Bytes individual = {0x1E, 0x1E, 0x1E, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    decodeETC1Block(individual.data(), pixels);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixels[(y * 4 + x) * 3], x < 2 ? 0x11 + 8 : 0xEE + 8) << x << "," << y;

    // Differential mode, flip on: top base 5-bit 16 (132), bottom 16 - 1 (123); modifiers +2.
    const Bytes differential = {0x87, 0x87, 0x87, 0x03, 0, 0, 0, 0};
    decodeETC1Block(differential.data(), pixels);
    EXPECT_EQ(pixels[0], 134);
    EXPECT_EQ(pixels[3 * 15], 125);
}

TEST(ETC1Test, ImageSizesAndPixelSizes)
{
    Bytes blocks;
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), {0x88, 0x88, 0x88, 0, 0, 0, 0, 0});
    EXPECT_EQ(etc1ImageBytes(5, 5), 32);

    // 5 x 5 into a stride of 16 bytes: only 15 bytes of each row written.
    Bytes out(5 * 16, 0xAA);
    EXPECT_EQ(decodeETC1Image(blocks.data(), out.data(), 5, 5, 3, 16), 0);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(out[std::size_t(y) * 16 + 14], 138);
        EXPECT_EQ(out[std::size_t(y) * 16 + 15], 0xAA);
    }

    Bytes rgb565(4 * 4 * 2, 0);
    EXPECT_EQ(decodeETC1Image(blocks.data(), rgb565.data(), 4, 4, 2, 8), 0);
    const unsigned word = (138u >> 3) << 11 | (138u >> 2) << 5 | (138u >> 3);
    EXPECT_EQ(rgb565[0], word & 0xFF);
    EXPECT_EQ(rgb565[1], word >> 8);

    Bytes untouched(64, 0xAA);
    EXPECT_EQ(decodeETC1Image(blocks.data(), untouched.data(), 4, 4, 4, 16), -1);
    EXPECT_EQ(untouched, Bytes(64, 0xAA));
}

TEST(PVRTCTest, LevelSizesAndSmallLevels)
{
    EXPECT_EQ(pvrtcLevelBytes(2, 2, false), 32);
    EXPECT_EQ(pvrtcLevelBytes(16, 16, false), 128);
    EXPECT_EQ(pvrtcLevelBytes(16, 16, true), 64);
    EXPECT_EQ(pvrtcLevelBytes(1, 1, true), 32);

    // A 2 x 2 level decodes from a 2 x 2 word grid and writes 2 x 2 pixels.
    Bytes words;
    for (int i = 0; i < 4; ++i)
        words.insert(words.end(), {0, 0, 0, 0, 0x00, 0xFC, 0x00, 0xFC}); // opaque red both colours
    Bytes out(2 * 2 * 4 + 4, 0x11);
    decompressPVRTC(words.data(), 2, 2, out.data(), false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pixelAt(out, i), (Bytes{255, 0, 0, 255})) << i;
    EXPECT_EQ(pixelAt(out, 4), Bytes(4, 0x11));
}

} // namespace
} // namespace ember
