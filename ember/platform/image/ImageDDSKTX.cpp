// DDS (S3TC) and KTX (ATC) containers: 4 x 4 blocks per level, kept for
// the GPU when it takes them, otherwise decoded into one RGBA8888 block.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ember/base/Log.h"
#include "ember/platform/Image.h"
#include "ember/platform/image/ATITC.h"
#include "ember/platform/image/Containers.h"
#include "ember/platform/image/ImageCapabilities.h"
#include "ember/platform/image/S3TC.h"

namespace ember {

namespace {

// Counts the 4-byte magic as well, so the field offsets below are from the start of the file.
constexpr ssize_t kDDSHeaderSize = 128;
constexpr ssize_t kKTXHeaderSize = 64;

constexpr std::uint32_t kGLATCRGB = 0x8C92;
constexpr std::uint32_t kGLATCExplicitAlpha = 0x8C93;
constexpr std::uint32_t kGLATCInterpolatedAlpha = 0x87EE;

} // namespace

// What the DDS and KTX readers hand to loadBlockLevels once the header is parsed. It borrows the
// caller's file data, so it must not outlive the call.
struct Image::BlockLevels
{
    const char* container = "";
    const unsigned char* payload = nullptr;
    std::int64_t payloadLength = 0;
    int levelCount = 1;
    int blockBytes = 0;
    // Bytes between levels (KTX's image-size words).
    int levelGap = 0;
    // GPU format when kept; NONE to decode.
    PixelFormat gpuFormat = PixelFormat::NONE;
    // Software decode of one level.
    void (*decodeLevel)(const unsigned char* blocks, unsigned char* out, int width, int height, int kind) = nullptr;
    // The S3TCKind or ATITCKind as an int, so that one function pointer type serves both decoders.
    int kind = 0;
};

// Works in two passes: the first measures every level and fails before any pixel memory is
// requested, the second copies or decodes. Expects _width and _height to be set already. In both
// outcomes _data is a single buffer and the _mipmaps entries point into it.
bool Image::loadBlockLevels(const BlockLevels& levels)
{
    // First pass: where each level's blocks lie, checked against the data.
    struct Level
    {
        int width, height;
        std::int64_t offset, compressedSize;
    };
    Level walk[kMaxMipmaps];
    int count = 0;
    std::int64_t offset = 0;
    std::int64_t decodedTotal = 0;
    int width = _width, height = _height;
    // Stops at the declared count or once both sides have shrunk to zero, so a 4 x 4 image that
    // declares 10 levels yields three: 4, 2 and 1.
    for (int i = 0; i < levels.levelCount && (width || height); ++i) {
        if (count == kMaxMipmaps) {
            log("Image: %s: more than %d levels", levels.container, kMaxMipmaps);
            return false;
        }
        // The shorter side reaches zero first: 8 x 2 goes on as 4 x 1, 2 x 0 and 1 x 0, and the
        // last two count as 2 x 1 and 1 x 1.
        const int w = std::max(width, 1), h = std::max(height, 1);
        // Partial blocks are stored whole: 5 x 3 pixels with 8-byte blocks need 2 x 1 blocks, 16
        // bytes.
        const std::int64_t size = ((std::int64_t(w) + 3) / 4) * ((std::int64_t(h) + 3) / 4) * levels.blockBytes;
        // The gap added after the previous level can push the offset past the payload; the signed
        // difference is then negative and fails here too.
        if (levels.payloadLength - offset < size) {
            log("Image: %s: level %d (%d x %d) needs %lld bytes, %lld are left", levels.container, i, w, h,
                (long long)size, (long long)std::max<std::int64_t>(levels.payloadLength - offset, 0));
            return false;
        }
        walk[count++] = {w, h, offset, size};
        // Kept in 64 bits: one level of 32768 x 32768 pixels already comes to 4 GiB.
        decodedTotal += std::int64_t(w) * h * 4;
        offset += size + levels.levelGap;
        width >>= 1;
        height >>= 1;
    }
    _numberOfMipmaps = count;

    if (levels.gpuFormat != PixelFormat::NONE) {
        _renderFormat = levels.gpuFormat;
        // The whole payload is copied, gaps included, so the offsets from the first pass hold in
        // the copy.
        _dataLen = levels.payloadLength;
        // At least one byte is requested because malloc(0) may return null, which would look like
        // a failure.
        _data = static_cast<unsigned char*>(std::malloc(std::size_t(std::max<std::int64_t>(_dataLen, 1))));
        if (!_data)
            return false;
        std::memcpy(_data, levels.payload, std::size_t(_dataLen));
        for (int i = 0; i < count; ++i)
            _mipmaps[i] = {_data + walk[i].offset, std::int32_t(walk[i].compressedSize)};
        return true;
    }

    _renderFormat = PixelFormat::RGBA8888;
    _data = allocatePixels(decodedTotal, levels.container);
    if (!_data)
        return false;
    // Pixels the decoder leaves alone (edges of partial blocks) stay zero.
    std::memset(_data, 0, std::size_t(decodedTotal));
    _dataLen = decodedTotal;
    std::int64_t place = 0;
    for (int i = 0; i < count; ++i) {
        // The decoded levels are packed without gaps, so place advances by pixel bytes while the
        // source position comes from the first pass.
        const std::int64_t bytes = std::int64_t(walk[i].width) * walk[i].height * 4;
        levels.decodeLevel(levels.payload + walk[i].offset, _data + place, walk[i].width, walk[i].height, levels.kind);
        _mipmaps[i] = {_data + place, std::int32_t(bytes)};
        place += bytes;
    }
    return true;
}

// Reads the size, level count and four-character code from the header, refusing what it cannot
// handle before touching the image's members, then leaves the levels to loadBlockLevels.
bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < kDDSHeaderSize) {
        log("Image: DDS: the file is shorter than its header");
        return false;
    }
    const std::uint32_t height = readLE32(data + 12);
    const std::uint32_t width = readLE32(data + 16);
    if (!validContainerSize(width, height, "DDS"))
        return false;
    const std::uint32_t declaredLevels = readLE32(data + 28);
    // Compared while still unsigned, so a huge count cannot turn negative in the cast to int
    // below.
    if (declaredLevels > std::uint32_t(kMaxMipmaps)) {
        log("Image: DDS: %u levels (at most %d are possible)", declaredLevels, kMaxMipmaps);
        return false;
    }
    const unsigned char* fourCC = data + 84;
    S3TCKind kind;
    PixelFormat gpuFormat;
    if (std::memcmp(fourCC, "DXT1", 4) == 0) {
        kind = S3TCKind::DXT1;
        gpuFormat = PixelFormat::S3TC_DXT1;
    } else if (std::memcmp(fourCC, "DXT3", 4) == 0) {
        kind = S3TCKind::DXT3;
        gpuFormat = PixelFormat::S3TC_DXT3;
    } else if (std::memcmp(fourCC, "DXT5", 4) == 0) {
        kind = S3TCKind::DXT5;
        gpuFormat = PixelFormat::S3TC_DXT5;
    } else {
        log("Image: DDS: unsupported pixel format (only DXT1, DXT3 and DXT5 are read)");
        return false;
    }

    _width = int(width);
    _height = int(height);
    BlockLevels levels;
    levels.container = "DDS";
    levels.payload = data + kDDSHeaderSize;
    levels.payloadLength = dataLen - kDDSHeaderSize;
    // A count of zero means the file has just its main image.
    levels.levelCount = std::max<int>(int(declaredLevels), 1);
    levels.blockBytes = s3tcBlockBytes(kind);
    levels.gpuFormat = currentImageCapabilities().supportsS3TC ? gpuFormat : PixelFormat::NONE;
    // Captures nothing, which is what lets the lambda convert to the plain function pointer; the
    // kind arrives as an argument instead.
    levels.decodeLevel = [](const unsigned char* blocks, unsigned char* out, int w, int h, int k) {
        decodeS3TC(blocks, out, w, h, S3TCKind(k));
    };
    levels.kind = int(kind);
    return loadBlockLevels(levels);
}

// Follows the same path as the DDS reader, but the levels start after a variable stretch of
// key/value data, and each one is preceded by a 4-byte size word.
bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen)
{
    // The extra 4 bytes are the first level's size word.
    if (!data || dataLen < kKTXHeaderSize + 4) {
        log("Image: KTX: the file is shorter than its header");
        return false;
    }
    const std::uint32_t internalFormat = readLE32(data + 28);
    const std::uint32_t width = readLE32(data + 36);
    const std::uint32_t height = readLE32(data + 40);
    const std::uint32_t declaredLevels = readLE32(data + 56);
    // Widened to 64 bits so that the sum below cannot wrap for a length near 4 GiB.
    const std::int64_t keyValueLength = readLE32(data + 60);
    if (!validContainerSize(width, height, "KTX"))
        return false;
    if (declaredLevels > std::uint32_t(kMaxMipmaps)) {
        log("Image: KTX: %u levels (at most %d are possible)", declaredLevels, kMaxMipmaps);
        return false;
    }
    // With 32 bytes of key/value data the first blocks lie at 64 + 4 + 32 = 100.
    const std::int64_t firstLevel = kKTXHeaderSize + 4 + keyValueLength;
    // Equality passes and leaves an empty payload, which loadBlockLevels then refuses at level 0.
    if (firstLevel > dataLen) {
        log("Image: KTX: %lld bytes of key/value data run past the end of the file", (long long)keyValueLength);
        return false;
    }
    ATITCKind kind;
    PixelFormat gpuFormat;
    switch (internalFormat) {
    case kGLATCRGB:
        kind = ATITCKind::RGB;
        gpuFormat = PixelFormat::ATC_RGB;
        break;
    case kGLATCExplicitAlpha:
        kind = ATITCKind::EXPLICIT_ALPHA;
        gpuFormat = PixelFormat::ATC_EXPLICIT_ALPHA;
        break;
    case kGLATCInterpolatedAlpha:
        kind = ATITCKind::INTERPOLATED_ALPHA;
        gpuFormat = PixelFormat::ATC_INTERPOLATED_ALPHA;
        break;
    default:
        log("Image: KTX: unsupported internal format 0x%X (only ATC is read)", internalFormat);
        return false;
    }

    _width = int(width);
    _height = int(height);
    BlockLevels levels;
    levels.container = "KTX";
    levels.payload = data + firstLevel;
    levels.payloadLength = dataLen - firstLevel;
    levels.levelCount = std::max<int>(int(declaredLevels), 1);
    levels.blockBytes = atitcBlockBytes(kind);
    // Skips the next level's size word. Its value is not read; sizes come from the dimensions. ATC
    // blocks are 8 or 16 bytes, so levels end on a 4-byte boundary and need no padding.
    levels.levelGap = 4;
    levels.gpuFormat = currentImageCapabilities().supportsATITC ? gpuFormat : PixelFormat::NONE;
    levels.decodeLevel = [](const unsigned char* blocks, unsigned char* out, int w, int h, int k) {
        decodeATITC(blocks, out, w, h, ATITCKind(k));
    };
    levels.kind = int(kind);
    return loadBlockLevels(levels);
}

} // namespace ember
