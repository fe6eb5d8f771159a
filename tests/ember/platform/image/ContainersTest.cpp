/*
 * Builds small PVR, PKM, DDS and KTX files byte by byte and checks what Image makes of them. Each
 * builder fills in a fixed-size header by offset and appends the payload as given, so a test can
 * make the two disagree. The tests load the bytes into an ImageHolder and look at the render
 * format, the mipmap lengths and addresses, and the decoded pixels. Capabilities set through
 * ScopedCapabilities before the load decide whether compressed data is kept or decoded. Tables of
 * malformed files check that a refused load leaves getData() null.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ImageTestSupport.h"

namespace ember {
namespace {

using namespace test;

// A negative declaredLength writes the payload's real size into the header. Any other value is
// written as it is: 64 with a 40-byte payload gives a file that claims more than it holds.
Bytes pvr2(std::uint32_t width, std::uint32_t height, std::uint8_t code, const Bytes& payload,
           std::int64_t declaredLength = -1)
{
    Bytes file(52, 0);
    putLE32(file, 0, 52);
    putLE32(file, 4, height);
    putLE32(file, 8, width);
    putLE32(file, 16, code);
    putLE32(file, 20, std::uint32_t(declaredLength < 0 ? std::int64_t(payload.size()) : declaredLength));
    std::memcpy(file.data() + 44, "PVR!", 4);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

// The payload starts at 52 + metadata. Nothing compares levels with the payload size, so a caller
// can ask for two levels and supply bytes for fewer.
Bytes pvr3(std::uint32_t width, std::uint32_t height, std::uint64_t code, std::uint32_t levels, const Bytes& payload,
           std::uint32_t flags = 0, std::uint32_t metadata = 0)
{
    // Metadata keeps the 0xEE fill while the header is zeroed, so a loader that took metadata for
    // pixels would return 0xEE instead of the payload's value.
    Bytes file(52 + metadata, 0xEE);
    std::fill(file.begin(), file.begin() + 52, 0);
    putLE32(file, 0, 0x03525650);
    putLE32(file, 4, flags);
    // The 64-bit format code is stored low word first, at offsets 8 and 12.
    putLE32(file, 8, std::uint32_t(code));
    putLE32(file, 12, std::uint32_t(code >> 32));
    putLE32(file, 24, height);
    putLE32(file, 28, width);
    putLE32(file, 44, levels);
    putLE32(file, 48, metadata);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

// One PVRTC word whose two colours are both opaque pure red: every pixel it
// touches decodes to (255, 0, 0, 255) whatever the weights.
Bytes redPVRTCWords(int count)
{
    Bytes words;
    for (int i = 0; i < count; ++i) {
        // Red sits in bits 10-14 of the first colour and bits 26-30 of the second, and 31 is its
        // 5-bit maximum. Bits 15 and 31 mark the colours opaque. Together they make 0xFC00FC00,
        // stored after four zero bytes of weights.
        const std::uint32_t colourA = 0x8000u | (31u << 10);
        const std::uint32_t colourB = 0x80000000u | (31u << 26);
        Bytes word(8, 0);
        putLE32(word, 4, colourA | colourB);
        words.insert(words.end(), word.begin(), word.end());
    }
    return words;
}

// An ETC1 block whose every pixel is (138, 138, 138): base 0x88, modifier +2.
Bytes greyETC1Blocks(int count)
{
    Bytes blocks;
    for (int i = 0; i < count; ++i)
        blocks.insert(blocks.end(), {0x88, 0x88, 0x88, 0, 0, 0, 0, 0});
    return blocks;
}

// The low half spells the channel order in stored byte order, and the high half gives 8 bits to
// each channel.
constexpr std::uint64_t kRGBA8888Code = 0x0808080861626772ull;
constexpr std::uint64_t kBGRA8888Code = 0x0808080861726762ull;

TEST(PVRTest, Version2FormatOutsideTheMapIsRefusedTwice)
{
    ImageHolder image;
    // 116 is the 52-byte header plus 64 bytes of payload. The direct call and the general load
    // must both refuse the format code.
    EXPECT_FALSE(image->initWithPVRv2Data(pvr2(4, 4, 0x14, Bytes(64)).data(), 116));
    EXPECT_FALSE(load(image, pvr2(4, 4, 0x14, Bytes(64))));
    EXPECT_EQ(image->getData(), nullptr);
}

TEST(PVRTest, Version2UncompressedChain)
{
    // RGBA levels of 4 x 4, 2 x 2 and 1 x 1 take 64, 16 and 4 bytes. Each byte holds its own
    // index, so a level's contents show where it was read from: the last one starts at 80.
    Bytes payload(64 + 16 + 4);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<unsigned char>(i);
    // This setting is static, shared by every Image, so it is put back once the load has used it.
    Image::setPVRImagesHavePremultipliedAlpha(true);
    ImageHolder image;
    ASSERT_TRUE(load(image, pvr2(4, 4, 0x12, payload)));
    Image::setPVRImagesHavePremultipliedAlpha(false);
    EXPECT_EQ(image->getFileType(), Image::Format::PVR);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    const int lengths[] = {64, 16, 4};
    // Levels must lie back to back in the image's buffer, at offsets 0, 64 and 80.
    int offset = 0;
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(image->getMipmaps()[level].len, lengths[level]);
        EXPECT_EQ(image->getMipmaps()[level].address, image->getData() + offset);
        offset += lengths[level];
    }
    EXPECT_EQ(levelBytes(image.image, 2), (Bytes{80, 81, 82, 83}));
}

TEST(PVRTest, Version2Refusals)
{
    struct Case
    {
        const char* name;
        Bytes file;
        ImageCapabilities caps;
    };
    ImageCapabilities none;
    ImageCapabilities npot;
    npot.supportsNPOT = true;
    // Payload sizes are picked to isolate the fault: 3 x 4 pixels get their full 48 bytes, and 17
    // * 16 bytes are more than 16 levels of 1 x 1 can use up. Size zero runs with NPOT support, so
    // the power-of-two rule is not what refuses it. The 8 x 8 PVRTC image needs 32 bytes to decode
    // and has 20.
    const Case cases[] = {
        {"not a power of two", pvr2(3, 4, 0x12, Bytes(48)), none},
        {"BGRA8888 unsupported", pvr2(2, 2, 0x1A, Bytes(16)), none},
        {"level past the data", pvr2(4, 4, 0x12, Bytes(40), 64), none},
        {"header longer than the file", pvr2(4, 4, 0x12, Bytes(63), 64), none},
        {"more than 16 levels", pvr2(1, 1, 0x12, Bytes(17 * 16)), none},
        {"no level data", pvr2(4, 4, 0x12, Bytes(), 0), none},
        {"size zero", pvr2(0, 4, 0x12, Bytes(64)), npot},
        {"software PVRTC past the data", pvr2(8, 8, 0x19, Bytes(20)), none},
    };
    for (const Case& c : cases) {
        // Must come before the load, which depends on the capabilities in force.
        ScopedCapabilities scope(c.caps);
        ImageHolder image;
        EXPECT_FALSE(load(image, c.file)) << c.name;
        EXPECT_EQ(image->getData(), nullptr) << c.name;
    }
    // The 3 x 4 file refused in the table loads once NPOT is supported, so the refusal hangs on
    // that capability alone.
    ScopedCapabilities scope(npot);
    ImageHolder image;
    EXPECT_TRUE(load(image, pvr2(3, 4, 0x12, Bytes(48))));
}

TEST(PVRTest, PVRTCKeptWhenSupportedElseDecoded)
{
    {
        // The braces limit PVRTC support to the loads that expect compressed data; the loop after
        // them expects decoding.
        ImageCapabilities caps;
        caps.supportsPVRTC = true;
        ScopedCapabilities scope(caps);
        ImageHolder full;
        // A 2 x 2 image still occupies 2 x 2 blocks of 8 bytes, hence four words and a length of
        // 32.
        ASSERT_TRUE(load(full, pvr2(2, 2, 0x19, redPVRTCWords(4))));
        EXPECT_EQ(full->getRenderFormat(), PixelFormat::PVRTC4A);
        EXPECT_TRUE(full->isCompressed());
        ASSERT_EQ(full->getNumberOfMipmaps(), 1);
        EXPECT_EQ(full->getMipmaps()[0].len, 32);
        // Less payload than the level's 2 x 2 blocks: the length is capped.
        ImageHolder capped;
        ASSERT_TRUE(load(capped, pvr2(2, 2, 0x19, Bytes(20))));
        EXPECT_EQ(capped->getMipmaps()[0].len, 20);
    }
    // 0x19 uses 4 bits per pixel and 0x18 uses 2, so 16 x 8 pixels need 64 bytes (8 words) or 32
    // bytes (4 words).
    for (std::uint8_t code : {std::uint8_t(0x19), std::uint8_t(0x18)}) {
        SCOPED_TRACE(int(code));
        ImageHolder decoded;
        ASSERT_TRUE(load(decoded, pvr2(16, 8, code, redPVRTCWords(code == 0x19 ? 8 : 4))));
        EXPECT_EQ(decoded->getRenderFormat(), PixelFormat::RGBA8888);
        EXPECT_FALSE(decoded->isCompressed());
        EXPECT_EQ(decoded->getDataLen(), 16 * 8 * 4);
        EXPECT_EQ(decoded->getData(), decoded->getMipmaps()[0].address);
        for (int i = 0; i < 16 * 8; ++i)
            ASSERT_EQ(Bytes(decoded->getData() + i * 4, decoded->getData() + i * 4 + 4), (Bytes{255, 0, 0, 255}))
                << i;
    }
}

TEST(PVRTest, Version3LevelsMetadataAndFlags)
{
    ImageHolder image;
    // Flags value 2 is what makes the image premultiplied. Each 1 x 1 level is given 16 bytes
    // although one pixel needs 4, and the 12 metadata bytes do not count towards the data length.
    ASSERT_TRUE(load(image, pvr3(1, 1, kRGBA8888Code, 2, Bytes(32, 7), 2, 12)));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(image->getMipmaps()[0].len, 16);
    EXPECT_EQ(image->getMipmaps()[1].len, 16);
    EXPECT_EQ(image->getDataLen(), 32);
    EXPECT_EQ(image->getData()[0], 7); // metadata skipped

    ImageHolder shortTail;
    // The first level takes 16 of the 20 bytes and the second is cut to the remaining 4, still
    // enough for its one pixel. With 19 bytes the refusal test expects failure.
    ASSERT_TRUE(load(shortTail, pvr3(1, 1, kRGBA8888Code, 2, Bytes(20))));
    EXPECT_FALSE(shortTail->hasPremultipliedAlpha());
    EXPECT_EQ(shortTail->getMipmaps()[1].len, 4);

    ImageHolder etc;
    // One ETC block covers 4 x 4 pixels and decodes to 16 * 3 = 48 bytes.
    ASSERT_TRUE(load(etc, pvr3(4, 4, 6, 1, greyETC1Blocks(1))));
    EXPECT_EQ(etc->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(pixelsOf(etc.image), Bytes(48, 138));
}

TEST(PVRTest, Version3Refusals)
{
    ImageCapabilities none;
    ImageCapabilities s3tc;
    s3tc.supportsS3TC = true;
    struct Case
    {
        const char* name;
        Bytes file;
    };
    // The 17-level file carries 16 bytes for every level, so only its count is at fault. An 8 x 8
    // ETC image needs four blocks and gets three.
    const Case cases[] = {
        {"unknown format", pvr3(4, 4, 4, 1, Bytes(64))},
        {"DXT1 has no mapping", pvr3(4, 4, 7, 1, Bytes(64))},
        {"BGRA8888 unsupported", pvr3(1, 1, kBGRA8888Code, 1, Bytes(16))},
        {"17 levels", pvr3(1, 1, kRGBA8888Code, 17, Bytes(17 * 16))},
        {"no levels", pvr3(1, 1, kRGBA8888Code, 0, Bytes(16))},
        {"level past the data", pvr3(1, 1, kRGBA8888Code, 2, Bytes(19))},
        {"metadata past the end", pvr3(1, 1, kRGBA8888Code, 1, Bytes(), 0, 0) /* patched below */},
        {"ETC blocks missing", pvr3(8, 8, 6, 1, greyETC1Blocks(3))},
    };
    for (const Case& c : cases) {
        Bytes file = c.file;
        // Cases are picked out by name here and in the capability choice below, so renaming one
        // means changing both places. The patched header claims 1000 metadata bytes in a 52-byte
        // file.
        if (std::string(c.name) == "metadata past the end")
            putLE32(file, 48, 1000);
        // S3TC support is switched on for DXT1 so that the refusal comes from the missing mapping,
        // not from a missing capability.
        ScopedCapabilities scope(std::string(c.name) == "DXT1 has no mapping" ? s3tc : none);
        ImageHolder image;
        EXPECT_FALSE(load(image, file)) << c.name;
        EXPECT_EQ(image->getData(), nullptr) << c.name;
    }
}

// PKM fields are big-endian. The padded size, a multiple of 4, says how many blocks follow, while
// the real size says how many pixels to keep.
Bytes pkm(int width, int height, int paddedWidth, int paddedHeight, const Bytes& blocks)
{
    Bytes file(16, 0);
    std::memcpy(file.data(), "PKM 10", 6);
    putBE16(file, 8, std::uint32_t(paddedWidth));
    putBE16(file, 10, std::uint32_t(paddedHeight));
    putBE16(file, 12, std::uint32_t(width));
    putBE16(file, 14, std::uint32_t(height));
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

TEST(PKMTest, DecodesToRGB888)
{
    ImageHolder image;
    // A 5 x 5 image is padded to 8 x 8, so it needs four blocks, yet only 5 * 5 * 3 = 75 bytes
    // come out.
    ASSERT_TRUE(load(image, pkm(5, 5, 8, 8, greyETC1Blocks(4))));
    EXPECT_EQ(image->getFileType(), Image::Format::ETC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(image->getDataLen(), 75);
    EXPECT_EQ(pixelsOf(image.image), Bytes(75, 138));
}

TEST(PKMTest, MissingBlocksAreRefused)
{
    ImageHolder image;
    Bytes file = pkm(5, 5, 8, 8, greyETC1Blocks(4));
    file.pop_back();
    EXPECT_FALSE(load(image, file));
    // 15 bytes is one short of the PKM header.
    EXPECT_FALSE(image->initWithETCData(file.data(), 15));
    EXPECT_EQ(image->getData(), nullptr);
}

// The header stores height before width. fourCC must point to at least four characters; its
// terminator is not copied.
Bytes dds(std::uint32_t width, std::uint32_t height, std::uint32_t levels, const char* fourCC, const Bytes& payload)
{
    Bytes file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    putLE32(file, 12, height);
    putLE32(file, 16, width);
    putLE32(file, 28, levels);
    std::memcpy(file.data() + 84, fourCC, 4);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

// DXT5 blocks: alpha end points both 100, colours both pure red.
Bytes dxt5Blocks(int count)
{
    Bytes blocks;
    for (int i = 0; i < count; ++i)
        blocks.insert(blocks.end(), {100, 100, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0});
    return blocks;
}

// Rounds each side up to whole 4 x 4 blocks: 5 x 5 gives 2 * 2 = 4, and 1 x 1 still gives 1.
int blockCount(int width, int height)
{
    return ((width + 3) / 4) * ((height + 3) / 4);
}

TEST(DDSTest, DXT5ChainDecodesIntoOneBlock)
{
    // The nine levels need 4096 + 1024 + 256 + 64 + 16 + 4 + 1 + 1 + 1 = 5463 blocks.
    int blocks = 0;
    for (int size = 256; size >= 1; size /= 2)
        blocks += blockCount(size, size);
    ImageHolder image;
    ASSERT_TRUE(load(image, dds(256, 256, 9, "DXT5", dxt5Blocks(blocks))));
    EXPECT_EQ(image->getFileType(), Image::Format::S3TC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    // Four bytes for each of the 87381 pixels in the whole chain.
    EXPECT_EQ(image->getDataLen(), 349524);
    ASSERT_EQ(image->getNumberOfMipmaps(), 9);
    // The 5-bit red value 31 is expected as 31 * 8 = 248, not widened to 255.
    EXPECT_EQ(Bytes(image->getData(), image->getData() + 4), (Bytes{248, 0, 0, 100}));
    EXPECT_EQ(levelBytes(image.image, 6).size(), 4u * 4 * 4);
    EXPECT_EQ(Bytes(image->getMipmaps()[6].address, image->getMipmaps()[6].address + 4), (Bytes{248, 0, 0, 100}));
    // Levels 7 and 8 (2 x 2 and 1 x 1) are smaller than a block and are expected as zeros, though
    // the file holds a block for each. They still take up their space in the buffer.
    EXPECT_EQ(levelBytes(image.image, 7), Bytes(16, 0));
    EXPECT_EQ(levelBytes(image.image, 8), Bytes(4, 0));
    EXPECT_EQ(image->getMipmaps()[8].address + 4, image->getData() + image->getDataLen());
}

TEST(DDSTest, KeptWhenS3TCSupported)
{
    ImageCapabilities caps;
    caps.supportsS3TC = true;
    ScopedCapabilities scope(caps);
    ImageHolder image;
    // DXT1 blocks are 8 bytes: four for the 8 x 8 level and one for the 4 x 4 level.
    ASSERT_TRUE(load(image, dds(8, 8, 2, "DXT1", Bytes(4 * 8 + 8, 1))));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::S3TC_DXT1);
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(image->getMipmaps()[0].len, 32);
    EXPECT_EQ(image->getMipmaps()[1].len, 8);
    EXPECT_EQ(image->getMipmaps()[1].address, image->getData() + 32);
}

TEST(DDSTest, MalformedFilesAreRefused)
{
    struct Case
    {
        const char* name;
        Bytes file;
    };
    // An 8 x 8 DXT5 level needs four blocks and the 4 x 4 level after it a fifth. The 17-level
    // file has 20 blocks, enough for one per level, so its level count is the reason to refuse it.
    const Case cases[] = {
        {"shorter than the header", Bytes{'D', 'D', 'S', ' ', 0, 0}},
        {"unknown four-character code", dds(4, 4, 1, "ATI2", Bytes(16))},
        {"level past the data", dds(8, 8, 1, "DXT5", dxt5Blocks(3))},
        {"second level past the data", dds(8, 8, 2, "DXT5", dxt5Blocks(4))},
        {"17 levels", dds(4, 4, 17, "DXT5", dxt5Blocks(20))},
        {"size zero", dds(0, 4, 1, "DXT5", dxt5Blocks(1))},
        {"size beyond any GPU", dds(1u << 20, 4, 1, "DXT5", dxt5Blocks(1))},
    };
    for (const Case& c : cases) {
        ImageHolder image;
        EXPECT_FALSE(load(image, c.file)) << c.name;
        EXPECT_EQ(image->getData(), nullptr) << c.name;
    }
}

// Level data must already contain the 4-byte size word in front of each level; this builder adds
// none.
Bytes ktx(std::uint32_t internalFormat, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
          const Bytes& keyValue, const Bytes& levelData)
{
    Bytes file(64, 0);
    const unsigned char identifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    std::memcpy(file.data(), identifier, 12);
    // The byte-order mark, written little-endian like the fields after it.
    putLE32(file, 12, 0x04030201);
    putLE32(file, 28, internalFormat);
    putLE32(file, 36, width);
    putLE32(file, 40, height);
    putLE32(file, 56, levels);
    putLE32(file, 60, std::uint32_t(keyValue.size()));
    file.insert(file.end(), keyValue.begin(), keyValue.end());
    file.insert(file.end(), levelData.begin(), levelData.end());
    return file;
}

TEST(KTXTest, ATCChainDecodesSkippingSizeWords)
{
    // Colour 31 in bits 0-4 for both end points, all indices 0.
    const Bytes block = {31, 0, 31, 0, 0, 0, 0, 0};
    Bytes levels(4, 0xFF); // level 0's size word, never read
    for (int i = 0; i < 4; ++i)
        levels.insert(levels.end(), block.begin(), block.end());
    levels.insert(levels.end(), 4, 0xFF); // level 1's size word
    levels.insert(levels.end(), block.begin(), block.end());
    ImageHolder image;
    // The 8 key-value bytes of 0x55 must be skipped before the first size word is reached.
    ASSERT_TRUE(load(image, ktx(0x8C92, 8, 8, 2, Bytes(8, 0x55), levels)));
    EXPECT_EQ(image->getFileType(), Image::Format::ATITC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(image->getDataLen(), (64 + 16) * 4);
    const Bytes expected = {248, 4, 0, 255};
    EXPECT_EQ(Bytes(image->getData(), image->getData() + 4), expected);
    EXPECT_EQ(Bytes(image->getMipmaps()[1].address, image->getMipmaps()[1].address + 4), expected);

    ImageHolder truncated;
    // Cuts the last byte off level 1's only block, leaving level 0 whole.
    levels.pop_back();
    EXPECT_FALSE(load(truncated, ktx(0x8C92, 8, 8, 2, {}, levels)));
    ImageHolder unknown;
    EXPECT_FALSE(load(unknown, ktx(0x1234, 8, 8, 1, {}, Bytes(64))));
    ImageHolder keyValuePastEnd;
    Bytes file = ktx(0x8C92, 4, 4, 1, {}, Bytes(12));
    // In 32 bits, 64 + 0xFFFFFFF0 wraps to 48, which lies inside this 76-byte file, so a range
    // check done in that width would wrongly pass.
    putLE32(file, 60, 0xFFFFFFF0u);
    EXPECT_FALSE(load(keyValuePastEnd, file));
}

TEST(KTXTest, KeptWhenATCSupported)
{
    ImageCapabilities caps;
    caps.supportsATITC = true;
    ScopedCapabilities scope(caps);
    ImageHolder image;
    // The payload is a 4-byte size word and one 16-byte block; the level length must count the
    // block alone.
    ASSERT_TRUE(load(image, ktx(0x87EE, 4, 4, 1, {}, Bytes(4 + 16, 3))));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::ATC_INTERPOLATED_ALPHA);
    EXPECT_TRUE(!image->isCompressed()); // no texture row for ATC
    EXPECT_EQ(image->getMipmaps()[0].len, 16);
}

} // namespace
} // namespace ember
