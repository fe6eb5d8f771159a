/*
 * Checks how Image recognises, decodes and refuses picture data, from bare signatures to whole
 * PNG, JPEG, TIFF and WebP files. The tests build input in memory, pass it through load() into an
 * Image kept by an ImageHolder, then compare format, size and the bytes copied out by pixelsOf().
 * Damaged input is made by cutting or patching a good file, so it differs from loadable data in
 * one known way. The last suite goes through a real file and the shared FileUtils, which it
 * destroys afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include "ember/platform/FileUtils.h"
#include "ember/platform/Image.h"
#include "image/ImageFixtures.h"

namespace ember {
namespace {

using test::Bytes;

// Images are Refs; tests own theirs outright.
struct ImageHolder
{
    // The destructor drops this reference, so an ASSERT that leaves a test early still releases
    // the Image. Pass holders by reference: a copy would release the same Image a second time.
    Image* image = new Image();
    ~ImageHolder() { image->release(); }
    Image* operator->() const { return image; }
};

bool load(ImageHolder& holder, const Bytes& bytes)
{
    return holder->initWithImageData(bytes.data(), ssize_t(bytes.size()));
}

Bytes pixelsOf(const Image* image)
{
    return Bytes(image->getData(), image->getData() + image->getDataLen());
}

// Several formats appear twice: once with enough bytes, and once cut one byte short, which must
// give UNKNOWN although the signature is intact or nearly so.
TEST(ImageDetectTest, SignaturesAndMinimumLengths)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        Image::Format expected;
    };
    Bytes png8 = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes png9 = png8;
    png9.push_back(0);
    // The version 2 tag ends at byte 48, so the 51-byte copy still holds all of it and is refused
    // for its length alone.
    Bytes pvr2(52, 0);
    std::memcpy(pvr2.data() + 44, "PVR!", 4);
    Bytes pvr2Short(pvr2.begin(), pvr2.end() - 1);
    Bytes pvr3(52, 0);
    std::memcpy(pvr3.data(), "PVR\x03", 4);
    Bytes pkm(16, 0);
    std::memcpy(pkm.data(), "PKM 10", 6);
    // A PKM header stores big-endian sizes: padded width and height at 8 and 10, real ones at 12
    // and 14. Blocks are 4 pixels wide, so 5 rounds up to 8, a padding of 3. A padded width of 9
    // makes it 4, which rounding cannot produce.
    test::putBE16(pkm, 8, 8);
    test::putBE16(pkm, 10, 8);
    test::putBE16(pkm, 12, 5);
    test::putBE16(pkm, 14, 5);
    Bytes pkmBadPadding = pkm;
    test::putBE16(pkmBadPadding, 8, 9);
    Bytes webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0};
    Bytes webpShort(webp.begin(), webp.end() - 1);

    const Case cases[] = {
        {"png 9 bytes", png9, Image::Format::PNG},
        {"png signature only", png8, Image::Format::UNKNOWN},
        {"jpeg 5 bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, Image::Format::JPG},
        {"jpeg 4 bytes", {0xFF, 0xD8, 0xFF, 0xE0}, Image::Format::UNKNOWN},
        {"tiff little-endian", {'I', 'I', 0x2A, 0x00, 0}, Image::Format::TIFF},
        {"tiff big-endian", {'M', 'M', 0x00, 0x2A, 0}, Image::Format::TIFF},
        {"tiff MM with swapped magic", {'M', 'M', 0x2A, 0x00, 0}, Image::Format::UNKNOWN},
        {"webp", webp, Image::Format::WEBP},
        {"webp 12 bytes", webpShort, Image::Format::UNKNOWN},
        {"pvr v2", pvr2, Image::Format::PVR},
        {"pvr v2 51 bytes", pvr2Short, Image::Format::UNKNOWN},
        {"pvr v3", pvr3, Image::Format::PVR},
        {"pkm", pkm, Image::Format::ETC},
        {"pkm padded by 4", pkmBadPadding, Image::Format::UNKNOWN},
        {"dds", {'D', 'D', 'S'}, Image::Format::S3TC},
        {"ktx", {0xAB, 'K', 'T', 'X'}, Image::Format::ATITC},
        {"ktx 3 bytes", {0xAB, 'K', 'T'}, Image::Format::UNKNOWN},
        {"anything else", {1, 2, 3, 4, 5, 6}, Image::Format::UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), ssize_t(c.bytes.size())), c.expected) << c.name;
    EXPECT_EQ(Image::detectFormat(nullptr, 10), Image::Format::UNKNOWN);
}

TEST(ImageTest, FreshImageIsEmpty)
{
    ImageHolder image;
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getDataLen(), 0);
    EXPECT_EQ(image->getFileType(), Image::Format::UNKNOWN);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::NONE);
    EXPECT_EQ(image->getNumberOfMipmaps(), 0);
    EXPECT_FALSE(image->hasPremultipliedAlpha());
    EXPECT_FALSE(image->isCompressed());
}

TEST(ImageTest, EmptyOrNullDataFails)
{
    ImageHolder image;
    const unsigned char byte = 0;
    EXPECT_FALSE(image->initWithImageData(nullptr, 10));
    EXPECT_FALSE(image->initWithImageData(&byte, 0));
    // An 8-byte PNG signature is no PNG and no TGA either.
    const Bytes signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_FALSE(load(image, signature));
}

TEST(ImageTest, RawData)
{
    ImageHolder image;
    const Bytes white(2 * 2 * 4, 0xFF);
    ASSERT_TRUE(image->initWithRawData(white.data(), ssize_t(white.size()), 2, 2, 8, true));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->getDataLen(), 16);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(pixelsOf(image.image), white);

    ImageHolder zero;
    EXPECT_FALSE(zero->initWithRawData(white.data(), 16, 0, 2, 8));
    EXPECT_FALSE(zero->initWithRawData(white.data(), 16, 2, 0, 8));
}

TEST(ImageTest, PremultiplyRule)
{
    ImageHolder image;
    // Each colour becomes about colour * alpha / 255: 200 * 128 / 255 is 100.4, stored as 100.
    // Zero alpha wipes the colour of the second pixel; full alpha leaves the third unchanged.
    const Bytes pixel = {200, 100, 50, 128, 255, 255, 255, 0, 10, 20, 30, 255};
    ASSERT_TRUE(image->initWithRawData(pixel.data(), 12, 3, 1, 8));
    image->premultipliedAlpha();
    EXPECT_EQ(pixelsOf(image.image), (Bytes{100, 50, 25, 128, 0, 0, 0, 0, 10, 20, 30, 255}));
    EXPECT_TRUE(image->hasPremultipliedAlpha());
}

TEST(ImagePNGTest, ColourTypesAndTransparency)
{
    struct Case
    {
        const char* name;
        test::PngRecipe recipe;
        PixelFormat format;
        Bytes pixels;
        bool premultiplied;
    };
    // The recipe gives width, height, colour type, bit depth, packed rows, palette, palette alpha
    // and a transparent grey level, where -1 means none.
    test::PngRecipe rgba{2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {200, 100, 50, 128, 1, 2, 3, 255}, {}, {}, -1};
    test::PngRecipe rgb{1, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, {}, {}, -1};
    test::PngRecipe grey{2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9}, {}, {}, -1};
    test::PngRecipe greyAlpha{1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {40, 100}, {}, {}, -1};
    // Two-bit grey with tRNS: expanded to 8 bits, then to grey with alpha.
    test::PngRecipe greyTrns{2, 1, PNG_COLOR_TYPE_GRAY, 2, {0b01110000}, {}, {}, 3};
    // Only entry 0 gets an alpha, 128. Entries beyond the tRNS list count as opaque, hence the 255
    // in the second pixel.
    test::PngRecipe palette{2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {200, 100, 50, 10, 20, 30}, {128}, -1};
    // Pixels are packed high nibble first, so 0x10 means entry 1 and then entry 0.
    test::PngRecipe palette4{2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x10}, {1, 2, 3, 4, 5, 6}, {}, -1};
    // PNG samples are big-endian, so stripping to 8 bits keeps the first byte of each pair: 0x1234
    // becomes 0x12.
    test::PngRecipe rgb16{1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {}, {}, -1};
    // The two-bit grey row starts with 01 and 11, which widen to 0x55 and 0xFF; level 3 is the
    // transparent one, so the second pixel gets alpha 0. Grey with alpha is not premultiplied: 40
    // at alpha 100 stays 40.
    const Case cases[] = {
        {"rgba premultiplied", rgba, PixelFormat::RGBA8888, {100, 50, 25, 128, 1, 2, 3, 255}, true},
        {"rgb", rgb, PixelFormat::RGB888, {1, 2, 3, 4, 5, 6}, false},
        {"grey", grey, PixelFormat::I8, {7, 9}, false},
        {"grey alpha not premultiplied", greyAlpha, PixelFormat::AI88, {40, 100}, false},
        {"grey with tRNS", greyTrns, PixelFormat::AI88, {0x55, 255, 0xFF, 0}, false},
        {"palette with tRNS", palette, PixelFormat::RGBA8888, {100, 50, 25, 128, 10, 20, 30, 255}, true},
        {"4-bit palette", palette4, PixelFormat::RGB888, {4, 5, 6, 1, 2, 3}, false},
        {"16-bit stripped", rgb16, PixelFormat::RGB888, {0x12, 0x56, 0x9A}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = test::encodePNG(c.recipe);
        ASSERT_FALSE(file.empty());
        ImageHolder image;
        ASSERT_TRUE(load(image, file));
        EXPECT_EQ(image->getFileType(), Image::Format::PNG);
        EXPECT_EQ(image->getRenderFormat(), c.format);
        EXPECT_EQ(image->getWidth(), c.recipe.width);
        EXPECT_EQ(image->getHeight(), c.recipe.height);
        EXPECT_EQ(pixelsOf(image.image), c.pixels);
        EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied);
    }
}

TEST(ImagePNGTest, GzipWrappedDecodes)
{
    test::PngRecipe rgb{1, 1, PNG_COLOR_TYPE_RGB, 8, {9, 8, 7}, {}, {}, -1};
    ImageHolder image;
    ASSERT_TRUE(load(image, test::gzip(test::encodePNG(rgb))));
    EXPECT_EQ(image->getFileType(), Image::Format::PNG);
    EXPECT_EQ(pixelsOf(image.image), (Bytes{9, 8, 7}));

    // Only one level is unwrapped.
    ImageHolder twice;
    EXPECT_FALSE(load(twice, test::gzip(test::gzip(test::encodePNG(rgb)))));
}

TEST(ImagePNGTest, TruncatedAndCorruptFilesFail)
{
    test::PngRecipe rgb{4, 4, PNG_COLOR_TYPE_RGB, 8, Bytes(48, 77), {}, {}, -1};
    const Bytes file = test::encodePNG(rgb);
    // Nine bytes are enough for detection but hold no header, 20 ends inside the IHDR data, and 33
    // ends right after that chunk (8 signature bytes plus 25). Dropping 13 bytes removes the
    // 12-byte IEND chunk and the last checksum byte of the chunk before it.
    for (std::size_t length : {std::size_t(9), std::size_t(20), std::size_t(33), file.size() / 2, file.size() - 13}) {
        ImageHolder image;
        const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(length));
        EXPECT_FALSE(load(image, cut)) << length;
        EXPECT_EQ(image->getData(), nullptr);
    }
    // A forged header claiming a 1,000,000 x 1,000,000 image in a few bytes
    // (with a valid checksum) is refused before anything is allocated.
    Bytes forged = file;
    for (std::size_t at : {std::size_t(16), std::size_t(20)}) {
        forged[at] = 0x00;
        forged[at + 1] = 0x0F;
        forged[at + 2] = 0x42;
        forged[at + 3] = 0x40;
    }
    // The checksum covers the chunk type and its 13 data bytes, 17 from offset 12, and is stored
    // big-endian at 29. With the old checksum the file could be refused as corrupt before its size
    // matters.
    const uLong crc = crc32(0, forged.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        forged[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    ImageHolder image;
    EXPECT_FALSE(load(image, forged));
    EXPECT_EQ(image->getData(), nullptr);
}

TEST(ImageJPEGTest, RGBAndGrey)
{
    Bytes rgb(8 * 8 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 40;
        rgb[i + 2] = 90;
    }
    ImageHolder colour;
    ASSERT_TRUE(load(colour, test::encodeJPEG(8, 8, 3, rgb)));
    EXPECT_EQ(colour->getFileType(), Image::Format::JPG);
    EXPECT_EQ(colour->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(colour->getWidth(), 8);
    EXPECT_EQ(colour->getDataLen(), 8 * 8 * 3);
    EXPECT_NEAR(colour->getData()[0], 200, 4);
    EXPECT_NEAR(colour->getData()[1], 40, 4);
    EXPECT_NEAR(colour->getData()[2], 90, 4);

    ImageHolder grey;
    // Neither 5 nor 3 is a multiple of the 8-pixel JPEG block, so a length of 15 shows that rows
    // carry no padding and byte 14 is the last pixel.
    ASSERT_TRUE(load(grey, test::encodeJPEG(5, 3, 1, Bytes(15, 123))));
    EXPECT_EQ(grey->getRenderFormat(), PixelFormat::I8);
    EXPECT_EQ(grey->getDataLen(), 15);
    EXPECT_NEAR(grey->getData()[14], 123, 2);
}

TEST(ImageJPEGTest, TruncatedFileFails)
{
    const Bytes file = test::encodeJPEG(16, 16, 3, Bytes(16 * 16 * 3, 99));
    // Five bytes just pass detection. The last length drops only the two-byte end marker; libjpeg
    // by default warns about that and carries on, so the loader has to turn it into a failure.
    for (std::size_t length : {std::size_t(5), std::size_t(40), file.size() / 2, file.size() - 2}) {
        ImageHolder image;
        EXPECT_FALSE(load(image, Bytes(file.begin(), file.begin() + std::ptrdiff_t(length)))) << length;
    }
}

TEST(ImageTIFFTest, BothByteOrders)
{
    // The second pixel is already multiplied by its alpha and must come back unchanged:
    // multiplying again would turn its green from 128 into 64.
    const Bytes rgba = {255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255};
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        ImageHolder image;
        ASSERT_TRUE(load(image, test::encodeTIFF(2, 2, rgba, bigEndian)));
        EXPECT_EQ(image->getFileType(), Image::Format::TIFF);
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_TRUE(image->hasPremultipliedAlpha());
        EXPECT_EQ(pixelsOf(image.image), rgba);
    }
}

TEST(ImageTIFFTest, MissingPixelsFail)
{
    const Bytes file = test::encodeTIFF(4, 4, Bytes(64, 200), false);
    // Point the strip past the end of the file: the directory still opens,
    // but there are no pixels to read.
    Bytes broken = file;
    // A little-endian TIFF keeps the offset of its first directory in bytes 4 to 7. The last byte
    // is made unsigned before the shift, since as an int it could reach the sign bit.
    const std::uint32_t directory = broken[4] | (broken[5] << 8) | (broken[6] << 16) | (std::uint32_t(broken[7]) << 24);
    const int entries = broken[directory] | (broken[directory + 1] << 8);
    bool patched = false;
    for (int i = 0; i < entries; ++i) {
        // The two-byte count is followed by 12-byte entries, each with its tag in bytes 0 and 1
        // and its value in bytes 8 to 11.
        const std::size_t entry = directory + 2 + std::size_t(i) * 12;
        if ((broken[entry] | (broken[entry + 1] << 8)) == 273) { // StripOffsets
            test::putLE32(broken, entry + 8, 0x7FFFFFF0u);
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    ImageHolder image;
    EXPECT_FALSE(load(image, broken));
    EXPECT_EQ(image->getData(), nullptr);

    ImageHolder cut;
    EXPECT_FALSE(load(cut, Bytes(file.begin(), file.begin() + 30)));
}

TEST(ImageWebPTest, WithAndWithoutAlpha)
{
    ImageHolder opaque;
    ASSERT_TRUE(load(opaque, test::encodeWebP(2, 1, 3, {1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(opaque->getFileType(), Image::Format::WEBP);
    EXPECT_EQ(opaque->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(opaque->hasPremultipliedAlpha());
    EXPECT_EQ(pixelsOf(opaque.image), (Bytes{1, 2, 3, 4, 5, 6}));

    ImageHolder alpha;
    ASSERT_TRUE(load(alpha, test::encodeWebP(1, 1, 4, {200, 100, 50, 128})));
    EXPECT_EQ(alpha->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(alpha->hasPremultipliedAlpha());
    // 200 * 128 / 255 is 100.4, and the tolerance allows for how the decoder rounds. Alpha itself
    // is not multiplied, so it is compared exactly.
    EXPECT_NEAR(alpha->getData()[0], 100, 1);
    EXPECT_EQ(alpha->getData()[3], 128);

    const Bytes file = test::encodeWebP(8, 8, 3, Bytes(192, 31));
    ImageHolder cut;
    EXPECT_FALSE(load(cut, Bytes(file.begin(), file.end() - 5)));
}

class ImageFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _dir = std::filesystem::temp_directory_path() / ("ember_image_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override
    {
        // FileUtils is shared by the whole process, so the root path set by a test would otherwise
        // carry over to later ones.
        FileUtils::destroyInstance();
        std::filesystem::remove_all(_dir);
    }
    std::filesystem::path _dir;
};

TEST_F(ImageFileTest, LoadsThroughFileUtils)
{
    test::PngRecipe grey{1, 1, PNG_COLOR_TYPE_GRAY, 8, {42}, {}, {}, -1};
    const Bytes file = test::encodePNG(grey);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the load starts.
    std::ofstream(_dir / "dot.png", std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                             std::streamsize(file.size()));
    FileUtils* files = FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    files->setDefaultResourceRootPath(_dir.string() + "/");

    ImageHolder image;
    ASSERT_TRUE(image->initWithImageFile("dot.png"));
    EXPECT_EQ(image->getFilePath(), (_dir / "dot.png").string());
    // Braces make this a single byte of value 42, not 42 bytes.
    EXPECT_EQ(pixelsOf(image.image), Bytes{42});

    ImageHolder direct;
    ASSERT_TRUE(direct->initWithImageFileThreadSafe((_dir / "dot.png").string()));

    ImageHolder missing;
    EXPECT_FALSE(missing->initWithImageFile("nothing.png"));
}

} // namespace
} // namespace ember
