/*
 * Builds TGA files in memory and checks what the loader makes of them. Good files go through the
 * whole image load, where format and pixels are compared; bad ones go first to the record loader
 * for their exact status and then to the image, which must refuse them and hold no data.
 */
#include <gtest/gtest.h>

#include "ember/platform/image/TGA.h"
#include "ImageTestSupport.h"

namespace ember {
namespace {

using namespace test;

// Fields not set here stay zero in the 18-byte header. The ID bytes sit between header and pixels
// and are filled with 'i' (105), so a loader that did not skip them would return wrong pixels.
Bytes tga(int type, int width, int height, int depth, int descriptor, const Bytes& pixels, int idLength = 0)
{
    Bytes file(18, 0);
    file[0] = static_cast<unsigned char>(idLength);
    file[2] = static_cast<unsigned char>(type);
    putLE16(file, 12, std::uint32_t(width));
    putLE16(file, 14, std::uint32_t(height));
    file[16] = static_cast<unsigned char>(depth);
    file[17] = static_cast<unsigned char>(descriptor);
    file.insert(file.end(), std::size_t(idLength), 'i');
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

struct RecordHolder
{
    TGARecord* record;
    explicit RecordHolder(const Bytes& file) : record(tgaLoadBuffer(file.data(), ssize_t(file.size()))) {}
    ~RecordHolder() { tgaDestroy(record); }
};

TEST(TGATest, ImagesByTypeAndDepth)
{
    struct Case
    {
        const char* name;
        Bytes file;
        PixelFormat format;
        Bytes pixels;
    };
    // In a packet byte the top bit marks a run and the low seven bits hold the count less one:
    // 0x83 is a run of 4, 0x00 a single raw pixel and 0x81 a run of 2.
    const Case cases[] = {
        {"24-bit BGR becomes RGB", tga(2, 2, 1, 24, 0, {1, 2, 3, 4, 5, 6}), PixelFormat::RGB888, {3, 2, 1, 6, 5, 4}},
        {"32-bit BGRA becomes RGBA", tga(2, 1, 1, 32, 0, {1, 2, 3, 4}), PixelFormat::RGBA8888, {3, 2, 1, 4}},
        {"16-bit kept as stored", tga(2, 1, 1, 16, 0, {0x12, 0x34}), PixelFormat::RGB5A1, {0x12, 0x34}},
        {"8-bit greyscale", tga(3, 2, 1, 8, 0, {9, 8}), PixelFormat::I8, {9, 8}},
        {"run packet 0x83 repeats one pixel", tga(10, 4, 1, 24, 0, {0x83, 1, 2, 3}), PixelFormat::RGB888,
         {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1}},
        {"raw packet then run", tga(10, 3, 1, 24, 0, {0x00, 1, 2, 3, 0x81, 4, 5, 6}), PixelFormat::RGB888,
         {3, 2, 1, 6, 5, 4, 6, 5, 4}},
        {"descriptor 0x20 reverses rows", tga(3, 1, 3, 8, 0x20, {1, 2, 3}), PixelFormat::I8, {3, 2, 1}},
        {"descriptor 0 keeps rows", tga(3, 1, 3, 8, 0, {1, 2, 3}), PixelFormat::I8, {1, 2, 3}},
        {"image ID is skipped", tga(3, 2, 1, 8, 0, {7, 8}, 5), PixelFormat::I8, {7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageHolder image;
        ASSERT_TRUE(load(image, c.file));
        EXPECT_EQ(image->getFileType(), Image::Format::TGA);
        EXPECT_EQ(image->getRenderFormat(), c.format);
        EXPECT_EQ(pixelsOf(image.image), c.pixels);
    }
}

TEST(TGATest, RecordStatuses)
{
    struct Case
    {
        const char* name;
        Bytes file;
        std::int32_t status;
    };
    // Short data misses narrowly: 2 x 2 at 24 bits needs 12 bytes and gets 11, and 0x82 yields 3
    // of 4 pixels. A width of 0xFFFF reads as -1 in signed 16 bits. The huge claim asks for 3.6
    // billion bytes from a packet of 128 pixels.
    const Case cases[] = {
        {"header too short", Bytes(17, 0), TGARecord::BAD_HEADER_OR_MEMORY},
        {"colour-mapped", tga(1, 1, 1, 8, 0, {0}), TGARecord::COLOUR_MAPPED},
        {"unsupported type", tga(9, 1, 1, 8, 0, {0}), TGARecord::UNSUPPORTED},
        {"pixels short", tga(2, 2, 2, 24, 0, Bytes(11)), TGARecord::READ_SHORT},
        {"run-length stream short", tga(10, 4, 1, 24, 0, {0x82, 1, 2, 3}), TGARecord::READ_SHORT},
        {"run-length pixel cut", tga(10, 4, 1, 24, 0, {0x83, 1, 2}), TGARecord::READ_SHORT},
        {"huge run-length claim", tga(10, 30000, 30000, 32, 0, {0xFF, 1, 2, 3, 4}), TGARecord::READ_SHORT},
        {"negative width", tga(2, 0xFFFF, 1, 8, 0, Bytes(8)), TGARecord::BAD_HEADER_OR_MEMORY},
        {"zero height", tga(2, 1, 0, 8, 0, {}), TGARecord::BAD_HEADER_OR_MEMORY},
        {"depth above 32 bits", tga(10, 1, 1, 40, 0, Bytes(6)), TGARecord::UNSUPPORTED},
        {"8-bit true colour loads as a record", tga(2, 1, 1, 8, 0, {5}), TGARecord::OK},
    };
    for (const Case& c : cases) {
        RecordHolder holder(c.file);
        ASSERT_NE(holder.record, nullptr) << c.name;
        EXPECT_EQ(holder.record->status, c.status) << c.name;
        // Every failure is a failed image load.
        ImageHolder image;
        // The last row is refused too, although its status is OK: the record loader takes 8-bit
        // true colour but the image does not.
        EXPECT_FALSE(load(image, c.file)) << c.name;
        EXPECT_EQ(image->getData(), nullptr) << c.name;
    }
    // Null data gives no record at all, while a buffer that is too short still gives one with a
    // status.
    EXPECT_EQ(tgaLoadBuffer(nullptr, 10), nullptr);
}

} // namespace
} // namespace ember
