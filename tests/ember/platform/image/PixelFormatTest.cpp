/*
 * Pins the numbers of some pixel formats, the bits, compression and alpha looked up for them, and
 * the row alignment chosen for unpacking. The checks walk tables of cases and print the format's
 * number when a row fails. The tests share no state.
 */
#include <gtest/gtest.h>

#include "ember/platform/PixelFormat.h"

namespace ember {
namespace {

TEST(PixelFormatTest, NumberingAndTraits)
{
    EXPECT_EQ(int(PixelFormat::NONE), -1);
    EXPECT_EQ(int(PixelFormat::RGBA8888), 2);
    EXPECT_EQ(int(PixelFormat::ETC), 14);
    EXPECT_EQ(int(PixelFormat::ATC_INTERPOLATED_ALPHA), 20);

    struct Case
    {
        PixelFormat format;
        int bits;
        bool compressed;
    };
    const Case cases[] = {
        {PixelFormat::BGRA8888, 32, false}, {PixelFormat::RGB888, 24, false}, {PixelFormat::RGB565, 16, false},
        {PixelFormat::A8, 8, false},        {PixelFormat::AI88, 16, false},   {PixelFormat::PVRTC4A, 4, true},
        {PixelFormat::PVRTC2, 2, true},     {PixelFormat::ETC, 0, false},     {PixelFormat::S3TC_DXT5, 0, false},
        {PixelFormat::ATC_RGB, 0, false},   {PixelFormat::AUTO, 0, false},    {PixelFormat::NONE, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixelFormatBitsPerPixel(c.format), c.bits) << int(c.format);
        EXPECT_EQ(isCompressedPixelFormat(c.format), c.compressed) << int(c.format);
        // A null output pointer is accepted. The lookup succeeds just for rows with a non-zero bit
        // count, so ETC, S3TC and ATC report no traits.
        EXPECT_EQ(pixelFormatTraits(c.format, nullptr), c.bits != 0) << int(c.format);
    }
    PixelFormatTraits a8;
    ASSERT_TRUE(pixelFormatTraits(PixelFormat::A8, &a8));
    EXPECT_FALSE(a8.alpha);
}

TEST(PixelFormatTest, UnpackAlignment)
{
    struct Case
    {
        PixelFormat format;
        int width;
        int levels;
        int alignment;
    };
    // The alignment is the largest of 8, 4, 2 and 1 that divides the row: 12 divides by 4 but not
    // by 8. With two levels the same 12-byte row drops to 1.
    const Case cases[] = {
        {PixelFormat::RGBA8888, 3, 1, 4}, // 12-byte rows
        {PixelFormat::RGB888, 5, 1, 1},   // 15-byte rows
        {PixelFormat::RGB565, 3, 1, 2},   // 6-byte rows
        {PixelFormat::RGBA8888, 2, 1, 8}, // 8-byte rows
        {PixelFormat::RGBA8888, 3, 2, 1}, // several levels
        {PixelFormat::PVRTC4, 16, 1, 1},  // compressed
    };
    for (const Case& c : cases)
        EXPECT_EQ(unpackAlignmentFor(c.format, c.width, c.levels), c.alignment) << int(c.format) << " " << c.width;
}

} // namespace
} // namespace ember
