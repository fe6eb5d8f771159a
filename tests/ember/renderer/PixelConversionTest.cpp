/*
 * Converts small pixel buffers between formats and checks the returned format, the bytes and who
 * owns the result. A table supplies one test per row, and two separate tests cover a buffer of
 * several pixels and a target that cannot be produced. The output pointer has two meanings: it is
 * the input itself when nothing was converted, or a new buffer that the caller must free. The
 * tests tell the two apart by comparing pointers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ember/renderer/PixelConversion.h"
#include "ember/renderer/Texture2D.h"

using namespace ember;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 16-bit word as the converter stores it: native byte order.
Bytes word(std::uint16_t value)
{
    // Copying the value as it lies in memory keeps the expectation right on either byte order. On
    // a little-endian machine 0x8C51 becomes the bytes 0x51, 0x8C.
    Bytes bytes(2);
    std::memcpy(bytes.data(), &value, 2);
    return bytes;
}

// The expected format is kept apart from the target because a conversion that is not supported
// reports the source format instead.
struct ConversionCase
{
    const char* name;
    PixelFormat source;
    Bytes input;
    PixelFormat target;
    PixelFormat expectedFormat;
    Bytes expected;
};

// Grey 0x88, grey-alpha (0x88, 0x40), colour (10, 20, 30) whose luminance is
// (2990 + 11740 + 3420 + 500) / 1000 = 18, and colour with alpha 128.
const std::vector<ConversionCase>& cases()
{
    using P = PixelFormat;
    // Channels are cut to their top bits and packed from red downwards. Grey 0x88 as RGB565 gives
    // 17, 34 and 17, so 0x8800 + 0x0440 + 0x0011 = 0x8C51. In RGB5A1 the last bit is the top bit
    // of alpha: 128 sets it and 127 does not, hence 0x0887 against 0x0886. Luminance is rounded,
    // so (200, 100, 50) gives (59800 + 58700 + 5700 + 500) / 1000 = 124.
    static const std::vector<ConversionCase> table = {
        {"I8_RGBA8888", P::I8, {0x88}, P::RGBA8888, P::RGBA8888, {0x88, 0x88, 0x88, 255}},
        {"I8_RGB888", P::I8, {0x88}, P::RGB888, P::RGB888, {0x88, 0x88, 0x88}},
        {"I8_RGB565", P::I8, {0x88}, P::RGB565, P::RGB565, word(0x8C51)},
        {"I8_AI88", P::I8, {0x88}, P::AI88, P::AI88, {0x88, 255}},
        {"I8_RGBA4444", P::I8, {0x88}, P::RGBA4444, P::RGBA4444, word(0x888F)},
        {"I8_RGB5A1", P::I8, {0x88}, P::RGB5A1, P::RGB5A1, word(0x8C63)},
        {"I8_A8_StaysGrey", P::I8, {0x88}, P::A8, P::I8, {0x88}},
        {"AI88_RGBA8888", P::AI88, {0x88, 0x40}, P::RGBA8888, P::RGBA8888, {0x88, 0x88, 0x88, 0x40}},
        {"AI88_RGB888", P::AI88, {0x88, 0x40}, P::RGB888, P::RGB888, {0x88, 0x88, 0x88}},
        {"AI88_RGB565", P::AI88, {0x88, 0x40}, P::RGB565, P::RGB565, word(0x8C51)},
        {"AI88_A8_TakesAlpha", P::AI88, {0x88, 0x40}, P::A8, P::A8, {0x40}},
        {"AI88_I8", P::AI88, {0x88, 0x40}, P::I8, P::I8, {0x88}},
        {"AI88_RGBA4444", P::AI88, {0x88, 0x40}, P::RGBA4444, P::RGBA4444, word(0x8884)},
        {"AI88_RGB5A1_LowAlpha", P::AI88, {0x88, 0x40}, P::RGB5A1, P::RGB5A1, word(0x8C62)},
        {"RGB888_RGBA8888", P::RGB888, {10, 20, 30}, P::RGBA8888, P::RGBA8888, {10, 20, 30, 255}},
        {"RGB888_RGB565", P::RGB888, {10, 20, 30}, P::RGB565, P::RGB565, word(0x08A3)},
        {"RGB888_A8_IsLuminance", P::RGB888, {10, 20, 30}, P::A8, P::A8, {18}},
        {"RGB888_I8", P::RGB888, {10, 20, 30}, P::I8, P::I8, {18}},
        {"RGB888_AI88", P::RGB888, {10, 20, 30}, P::AI88, P::AI88, {18, 255}},
        {"RGB888_RGBA4444", P::RGB888, {10, 20, 30}, P::RGBA4444, P::RGBA4444, word(0x011F)},
        {"RGB888_RGB5A1", P::RGB888, {10, 20, 30}, P::RGB5A1, P::RGB5A1, word(0x0887)},
        {"RGBA8888_RGB888", P::RGBA8888, {10, 20, 30, 128}, P::RGB888, P::RGB888, {10, 20, 30}},
        {"RGBA8888_RGB565", P::RGBA8888, {200, 100, 50, 128}, P::RGB565, P::RGB565, word(0xCB26)},
        {"RGBA8888_A8", P::RGBA8888, {10, 20, 30, 128}, P::A8, P::A8, {128}},
        {"RGBA8888_I8", P::RGBA8888, {200, 100, 50, 128}, P::I8, P::I8, {124}},
        {"RGBA8888_AI88", P::RGBA8888, {10, 20, 30, 128}, P::AI88, P::AI88, {18, 128}},
        {"RGBA8888_RGBA4444", P::RGBA8888, {200, 100, 50, 128}, P::RGBA4444, P::RGBA4444, word(0xC638)},
        {"RGBA8888_RGB5A1_Alpha128", P::RGBA8888, {10, 20, 30, 128}, P::RGB5A1, P::RGB5A1, word(0x0887)},
        {"RGBA8888_RGB5A1_Alpha127", P::RGBA8888, {10, 20, 30, 127}, P::RGB5A1, P::RGB5A1, word(0x0886)},
        // No conversion: same format, AUTO, unsupported source or target.
        {"SameFormat", P::RGB888, {10, 20, 30}, P::RGB888, P::RGB888, {10, 20, 30}},
        {"AutoTarget", P::RGBA8888, {1, 2, 3, 4}, P::AUTO, P::RGBA8888, {1, 2, 3, 4}},
        {"RGB565Source", P::RGB565, {1, 2}, P::RGBA8888, P::RGB565, {1, 2}},
        {"BGRA8888Target", P::RGBA8888, {1, 2, 3, 4}, P::BGRA8888, P::RGBA8888, {1, 2, 3, 4}},
        {"CompressedTarget", P::RGB888, {1, 2, 3}, P::PVRTC4, P::RGB888, {1, 2, 3}},
        // Only whole source pixels are converted.
        {"PartialPixelDropped", P::RGB888, {10, 20, 30, 10, 20, 30, 99}, P::I8, P::I8, {18, 18}},
    };
    return table;
}

class PixelConversionTest : public testing::TestWithParam<ConversionCase>
{
};

} // namespace

TEST_P(PixelConversionTest, ConvertsEachPixel)
{
    const ConversionCase& c = GetParam();
    unsigned char* out = nullptr;
    ssize_t outLen = -1;
    const PixelFormat format =
        Texture2D::convertDataToFormat(c.input.data(), ssize_t(c.input.size()), c.source, c.target, &out, &outLen);
    EXPECT_EQ(format, c.expectedFormat);
    // Stops the test on null, since the next check reads through the pointer.
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(out, out + outLen), c.expected);
    // A different address means that a new buffer was made. Matching bytes alone would not show
    // this, because an unconverted result has the same content as the input.
    const bool converted = out != c.input.data();
    // A buffer of its own exactly when the format changed.
    EXPECT_EQ(converted, c.expectedFormat != c.source);
    // An unconverted result points into the vector of the table row, and freeing that would
    // corrupt the heap.
    if (converted) std::free(out);
}

// The row name becomes part of the test name, so a new row needs a unique one made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PixelConversionTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(PixelConversion, ConvertsEveryPixelOfABuffer)
{
    // Three RGBA pixels to RGBA4444: each one a word of its own.
    const Bytes input = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};
    unsigned char* out = nullptr;
    std::size_t outLen = 0;
    // Calls the conversion function directly, with an unsigned length, where the table tests go
    // through Texture2D.
    ASSERT_EQ(convertPixels(input.data(), input.size(), PixelFormat::RGBA8888, PixelFormat::RGBA4444, &out, &outLen),
              PixelFormat::RGBA4444);
    // Each channel keeps its top four bits, in the order red, green, blue, alpha. Opaque red
    // becomes 0xF00F, and green with alpha 128 becomes 0x0F08, since 128 >> 4 is 8.
    Bytes expected = word(0xF00F);
    for (std::uint16_t w : {std::uint16_t(0x0F08), std::uint16_t(0x00F0)}) {
        const Bytes next = word(w);
        expected.insert(expected.end(), next.begin(), next.end());
    }
    // The length is checked as well: 12 input bytes are three pixels and must give 6 output bytes.
    EXPECT_EQ(Bytes(out, out + outLen), expected);
    std::free(out);
}

TEST(PixelConversion, ConvertRGBA8888ToFormatLeavesUnproducibleTargets)
{
    const Bytes input = {1, 2, 3, 4};
    unsigned char* out = nullptr;
    ssize_t outLen = 0;
    // A compressed target is turned down by returning the source format with the input pointer and
    // length, so there is nothing to free here.
    EXPECT_EQ(Texture2D::convertRGBA8888ToFormat(input.data(), 4, PixelFormat::PVRTC2A, &out, &outLen),
              PixelFormat::RGBA8888);
    EXPECT_EQ(out, input.data());
    EXPECT_EQ(outLen, 4);
}
