// PVR containers, versions 2 and 3.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ember/base/Log.h"
#include "ember/base/Utils.h"
#include "ember/platform/Image.h"
#include "ember/platform/image/Containers.h"
#include "ember/platform/image/ETC1.h"
#include "ember/platform/image/ImageCapabilities.h"
#include "ember/platform/image/PVRTC.h"

namespace ember {

namespace {

constexpr ssize_t kPVRHeaderSize = 52;
// Compared with the first word as readLE32 assembles it, so the file starts with the bytes 50 56
// 52 03.
constexpr std::uint32_t kPVRv3Version = 0x03525650;

// Formats the PVR files carry that may need decoding in software.
enum class SoftwareDecode
{
    NONE,
    PVRTC2,
    PVRTC4,
    ETC1,
};

// Returns false for an unlisted code and leaves *format unset, so callers must test the result
// first.
bool mapV2Format(std::uint8_t code, PixelFormat* format)
{
    switch (code) {
    case 0x10: *format = PixelFormat::RGBA4444; return true;
    case 0x11: *format = PixelFormat::RGB5A1; return true;
    case 0x12: *format = PixelFormat::RGBA8888; return true;
    case 0x13: *format = PixelFormat::RGB565; return true;
    case 0x15: *format = PixelFormat::RGB888; return true;
    case 0x16: *format = PixelFormat::I8; return true;
    case 0x17: *format = PixelFormat::AI88; return true;
    case 0x18: *format = PixelFormat::PVRTC2A; return true;
    case 0x19: *format = PixelFormat::PVRTC4A; return true;
    case 0x1A: *format = PixelFormat::BGRA8888; return true;
    case 0x1B: *format = PixelFormat::A8; return true;
    default: return false;
    }
}

// Small codes are compressed formats. The others spell the channels: the low half holds their
// letters and the high half their bit counts, lowest byte first, so 0x0005060500626772 reads r, g,
// b with 5, 6, 5 bits.
bool mapV3Format(std::uint64_t code, PixelFormat* format)
{
    switch (code) {
    case 0: *format = PixelFormat::PVRTC2; return true;
    case 1: *format = PixelFormat::PVRTC2A; return true;
    case 2: *format = PixelFormat::PVRTC4; return true;
    case 3: *format = PixelFormat::PVRTC4A; return true;
    case 6: *format = PixelFormat::ETC; return true;
    case 0x0808080861626772ull: *format = PixelFormat::RGBA8888; return true;
    case 0x0808080861726762ull: *format = PixelFormat::BGRA8888; return true;
    case 0x0404040461626772ull: *format = PixelFormat::RGBA4444; return true;
    case 0x0105050561626772ull: *format = PixelFormat::RGB5A1; return true;
    case 0x0005060500626772ull: *format = PixelFormat::RGB565; return true;
    case 0x0008080800626772ull: *format = PixelFormat::RGB888; return true;
    case 0x0000000800000061ull: *format = PixelFormat::A8; return true;
    case 0x000000080000006Cull: *format = PixelFormat::I8; return true;
    case 0x000008080000616Cull: *format = PixelFormat::AI88; return true;
    default: return false;
    }
}

bool isPVRTC2(PixelFormat f)
{
    return f == PixelFormat::PVRTC2 || f == PixelFormat::PVRTC2A;
}

bool isPVRTC4(PixelFormat f)
{
    return f == PixelFormat::PVRTC4 || f == PixelFormat::PVRTC4A;
}

// Takes the format in the file, not the device format, which no longer tells what the blocks are.
// Its conditions mirror getDevicePixelFormat: both must change together, or the pixels would not
// match _renderFormat.
SoftwareDecode softwareDecodeFor(PixelFormat source, const ImageCapabilities& caps)
{
    if (isPVRTC2(source) && !caps.supportsPVRTC)
        return SoftwareDecode::PVRTC2;
    if (isPVRTC4(source) && !caps.supportsPVRTC)
        return SoftwareDecode::PVRTC4;
    if (source == PixelFormat::ETC && !caps.supportsETC)
        return SoftwareDecode::ETC1;
    return SoftwareDecode::NONE;
}

bool isPowerOfTwo(std::uint32_t value)
{
    // Relies on emNextPOT giving back a power of two unchanged: 64 stays 64, while 65 becomes
    // something larger.
    return emNextPOT(value) == value;
}

} // namespace

// What the two version readers pass to walkPVRLevels; size and device format travel in the image's
// members.
struct Image::PVRLevels
{
    // Level data, the image's own copy in _data.
    const unsigned char* payload = nullptr;
    std::int64_t payloadLength = 0;
    // The format stored in the file (before device mapping).
    PixelFormat source = PixelFormat::NONE;
    SoftwareDecode decode = SoftwareDecode::NONE;
    // Levels to describe; negative: as many as the payload holds.
    int levelCount = -1;
};

// Steps through the payload from the largest level down and fills _mipmaps. A level the GPU takes
// becomes a pointer into the payload; a level it does not take is decoded into a buffer of its
// own. Needs _width, _height and _renderFormat set beforehand.
bool Image::walkPVRLevels(const PVRLevels& levels)
{
    const bool software = levels.decode != SoftwareDecode::NONE;
    // When decoding in software, _renderFormat describes the output, for example 32 bits for
    // RGBA8888, so the file's own 2 or 4 bits replace it below.
    int bitsPerPixel = pixelFormatBitsPerPixel(_renderFormat);
    if (levels.decode == SoftwareDecode::PVRTC2)
        bitsPerPixel = 2;
    else if (software)
        bitsPerPixel = 4;
    const bool uncompressed = !software && !isCompressedPixelFormat(_renderFormat);

    std::int64_t offset = 0;
    int width = _width;
    int height = _height;
    _numberOfMipmaps = 0;
    // Version 2 files leave the count negative and run until the payload is used up; version 3
    // files state it.
    for (int level = 0; levels.levelCount < 0 ? offset < levels.payloadLength : level < levels.levelCount;
         ++level) {
        // Keeps the write to _mipmaps[level] within the array when the payload, not a count,
        // drives the loop.
        if (level >= kMaxMipmaps) {
            log("Image: PVR: more than %d levels", kMaxMipmaps);
            return false;
        }
        // An uncompressed format counts as blocks of one pixel, so the same size formula serves
        // all formats.
        std::int64_t widthBlocks = width, heightBlocks = height, pixelsPerBlock = 1;
        if (isPVRTC4(levels.source) || levels.source == PixelFormat::ETC) {
            widthBlocks = width / 4;
            heightBlocks = height / 4;
            pixelsPerBlock = 16;
        } else if (isPVRTC2(levels.source)) {
            widthBlocks = width / 8;
            heightBlocks = height / 4;
            pixelsPerBlock = 32;
        }
        // PVRTC stores at least 2 x 2 blocks, so a 4 x 4 level at 4 bits still takes 32 bytes.
        widthBlocks = std::max<std::int64_t>(widthBlocks, 2);
        heightBlocks = std::max<std::int64_t>(heightBlocks, 2);
        // PVRTC blocks are 8 bytes in both variants, 16 x 4 / 8 or 32 x 2 / 8. A 16 x 16 level
        // takes 128 bytes at 4 bits per pixel and 64 at 2.
        const std::int64_t levelSize = widthBlocks * heightBlocks * (pixelsPerBlock * bitsPerPixel / 8);
        const std::int64_t remaining = levels.payloadLength - offset;
        // What the level's consumer reads: the decoder its blocks, the GL
        // every pixel of an uncompressed level. GPU-compressed levels keep
        // the capped length, which the GL checks itself.
        std::int64_t needed = 1;
        if (levels.decode == SoftwareDecode::ETC1)
            needed = etc1ImageBytes(width, height);
        else if (software)
            needed = pvrtcLevelBytes(width, height, levels.decode == SoftwareDecode::PVRTC2);
        else if (uncompressed)
            needed = std::int64_t(width) * height * bitsPerPixel / 8;
        // Since needed is at least 1, a declared level that starts at the very end of the payload
        // is refused.
        if (remaining < needed) {
            log("Image: PVR: level %d (%d x %d) needs %lld bytes, %lld are left", level, width, height,
                (long long)needed, (long long)std::max<std::int64_t>(remaining, 0));
            return false;
        }
        // Capped at the bytes left, so the offset never passes the end of the payload.
        const std::int64_t length = std::min(levelSize, remaining);
        const unsigned char* blocks = levels.payload + offset;

        MipmapInfo& entry = _mipmaps[level];
        if (software) {
            // ETC1 decodes to RGB888 and PVRTC to RGBA8888, matching the fallbacks in
            // getDevicePixelFormat.
            const int bytesPerPixel = levels.decode == SoftwareDecode::ETC1 ? 3 : 4;
            const std::int64_t bytes = std::int64_t(width) * height * bytesPerPixel;
            unsigned char* pixels = allocatePixels(bytes, "PVR level");
            if (!pixels)
                return false;
            std::memset(pixels, 0, std::size_t(bytes));
            // Marks the levels as separate allocations; adoptLevelZero relies on it.
            _unpack = true;
            // Recorded together with the count before decoding, so if a later level fails, the
            // buffers made so far can still be reached through _mipmaps.
            entry = {pixels, std::int32_t(bytes)};
            _numberOfMipmaps = level + 1;
            if (levels.decode == SoftwareDecode::ETC1)
                decodeETC1Image(blocks, pixels, width, height, 3, width * 3);
            else
                decompressPVRTC(blocks, width, height, pixels, levels.decode == SoftwareDecode::PVRTC2);
        } else {
            // The cast is legitimate because the payload is the image's own writable copy. The
            // entry owns nothing: it lives as long as _data.
            entry = {const_cast<unsigned char*>(blocks), std::int32_t(length)};
            _numberOfMipmaps = level + 1;
        }
        offset += length;
        // Each side stops at 1, so 8 x 2 continues as 4 x 1, 2 x 1 and 1 x 1.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    if (_numberOfMipmaps == 0) {
        log("Image: PVR: no levels");
        return false;
    }
    return true;
}

// Tries version 2, then version 3. A reader can fail after it has set the format or allocated
// memory, so reset() runs between the attempts and again after the second.
bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen)
{
    if (initWithPVRv2Data(data, dataLen))
        return true;
    reset();
    if (initWithPVRv3Data(data, dataLen))
        return true;
    reset();
    return false;
}

namespace {

// When the levels were decoded into buffers of their own, level 0 stands for
// the image's data and the payload copy is no longer needed.
void adoptLevelZero(bool unpack, unsigned char*& data, std::int64_t& dataLen, const MipmapInfo& level0)
{
    if (!unpack)
        return;
    // The old buffer holds the compressed payload, so this must wait until walkPVRLevels has
    // decoded every level. Afterwards data and the first mipmap entry share one buffer.
    std::free(data);
    data = level0.address;
    dataLen = level0.len;
}

} // namespace

// Version 2 keeps its tag near the end of the header, at byte 44; without it the function fails
// silently, so the version 3 reader can try.
bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < kPVRHeaderSize || std::memcmp(data + 44, "PVR!", 4) != 0)
        return false;
    // One snapshot serves the device format and the decoder choice, so the two cannot disagree if
    // the provider's answer changes meanwhile.
    const ImageCapabilities caps = currentImageCapabilities();
    // Taken from the global setting here; the version 3 reader looks at a flag in the file.
    _hasPremultipliedAlpha = getPVRImagesHavePremultipliedAlpha();

    const std::uint32_t height = readLE32(data + 4);
    const std::uint32_t width = readLE32(data + 8);
    if (!validContainerSize(width, height, "PVR"))
        return false;
    // With the all-false default capabilities a 96 x 64 image is refused here.
    if (!caps.supportsNPOT && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        log("Image: PVR: %u x %u is not a power of two and the GPU needs one", width, height);
        return false;
    }
    PixelFormat source;
    const std::uint8_t code = data[16];
    if (!mapV2Format(code, &source)) {
        log("Image: PVR: unsupported version 2 format 0x%02X", code);
        return false;
    }
    // On a GPU without PVRTC, code 0x19 gives the source PVRTC4A and the render format RGBA8888.
    _renderFormat = getDevicePixelFormat(source, caps);
    if (!pixelFormatTraits(_renderFormat, nullptr))
        return false;
    // No software path swaps the channels, so BGRA data is refused when the GPU lacks it.
    if (source == PixelFormat::BGRA8888 && !caps.supportsBGRA8888) {
        log("Image: PVR: BGRA8888 data and the GPU cannot take it");
        return false;
    }

    _width = int(width);
    _height = int(height);
    _dataLen = dataLen - kPVRHeaderSize;
    // The header's data length is not trusted past the end of the file.
    const std::int64_t declared = readLE32(data + 20);
    if (declared > _dataLen)
        log("Image: PVR: the header claims %lld bytes of levels, the file holds %lld", (long long)declared,
            (long long)_dataLen);
    // A file that ends with its header has no data left, and malloc(0) might return null, hence
    // the minimum of one byte.
    _data = static_cast<unsigned char*>(std::malloc(std::size_t(std::max<std::int64_t>(_dataLen, 1))));
    if (!_data)
        return false;
    std::memcpy(_data, data + kPVRHeaderSize, std::size_t(_dataLen));

    PVRLevels levels;
    levels.payload = _data;
    // If 1000 bytes are declared and 600 present, 600 are walked; if 500 are declared, the last
    // 100 are copied but not walked. Zero ends in the "no levels" refusal.
    levels.payloadLength = std::min(declared, _dataLen);
    levels.source = source;
    levels.decode = softwareDecodeFor(source, caps);
    if (!walkPVRLevels(levels))
        return false;
    // After this levels.payload may point to freed memory, so levels must not be used again.
    adoptLevelZero(_unpack, _data, _dataLen, _mipmaps[0]);
    return true;
}

// Differs from version 2 in having a 64-bit format code, a stated level count and a metadata block
// between header and levels.
bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < kPVRHeaderSize || readLE32(data) != kPVRv3Version)
        return false;
    const ImageCapabilities caps = currentImageCapabilities();

    // Each half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
    const std::uint64_t code = std::uint64_t(readLE32(data + 8)) | (std::uint64_t(readLE32(data + 12)) << 32);
    const bool dxt = code == 7 || code == 9 || code == 11;
    PixelFormat source;
    if ((dxt && !caps.supportsS3TC) || !mapV3Format(code, &source)) {
        log("Image: PVR: unsupported version 3 format 0x%llX", (unsigned long long)code);
        return false;
    }
    if (source == PixelFormat::BGRA8888 && !caps.supportsBGRA8888) {
        log("Image: PVR: BGRA8888 data and the GPU cannot take it");
        return false;
    }
    _renderFormat = getDevicePixelFormat(source, caps);
    if (!pixelFormatTraits(_renderFormat, nullptr))
        return false;
    // Can only switch the flag on; a file without the bit leaves the member as it was.
    if (readLE32(data + 4) & 2)
        _hasPremultipliedAlpha = true;

    const std::uint32_t height = readLE32(data + 24);
    const std::uint32_t width = readLE32(data + 28);
    if (!validContainerSize(width, height, "PVR"))
        return false;
    const std::uint32_t levelCount = readLE32(data + 44);
    // Checked while unsigned, so the later cast to int stays positive and cannot select the mode
    // that runs until the payload ends.
    if (levelCount < 1 || levelCount > std::uint32_t(kMaxMipmaps)) {
        log("Image: PVR: %u levels (1 to %d are possible)", levelCount, kMaxMipmaps);
        return false;
    }
    const std::int64_t metadata = readLE32(data + 48);
    // Refusing equality as well leaves at least one byte of level data, so the malloc below is
    // never asked for zero.
    if (metadata >= dataLen - kPVRHeaderSize) {
        log("Image: PVR: %lld bytes of metadata leave no level data", (long long)metadata);
        return false;
    }

    _width = int(width);
    _height = int(height);
    _dataLen = dataLen - kPVRHeaderSize - metadata;
    _data = static_cast<unsigned char*>(std::malloc(std::size_t(_dataLen)));
    if (!_data)
        return false;
    // Leaves header and metadata behind, so payload offsets start at the first level.
    std::memcpy(_data, data + kPVRHeaderSize + metadata, std::size_t(_dataLen));

    PVRLevels levels;
    levels.payload = _data;
    levels.payloadLength = _dataLen;
    levels.source = source;
    levels.decode = softwareDecodeFor(source, caps);
    levels.levelCount = int(levelCount);
    if (!walkPVRLevels(levels))
        return false;
    adoptLevelZero(_unpack, _data, _dataLen, _mipmaps[0]);
    return true;
}

} // namespace ember
