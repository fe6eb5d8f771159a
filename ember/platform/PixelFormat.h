// Pixel formats of images and textures, and the facts about them that the
// image loaders need before any GL is involved.
#pragma once

#include <cstdint>

namespace ember {

// The numbering is shared with textures (Texture2D::PixelFormat).
enum class PixelFormat : std::int32_t
{
    NONE = -1,
    AUTO = 0,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC = 14,
    S3TC_DXT1 = 15,
    S3TC_DXT3 = 16,
    S3TC_DXT5 = 17,
    ATC_RGB = 18,
    ATC_EXPLICIT_ALPHA = 19,
    ATC_INTERPOLATED_ALPHA = 20,
};

// One level of an upload, level 0 first.
struct MipmapInfo
{
    unsigned char* address = nullptr;
    std::int32_t len = 0;
};

// Size and kind of a format a texture can be created in. Only the 13 formats
// with a texture upload path on this platform have one; ETC, S3TC and ATC do
// not (their data is always decoded in software first).
struct PixelFormatTraits
{
    int bitsPerPixel = 0;
    bool compressed = false;
    bool alpha = false;
};

// True with *traits filled when the format can become a texture.
constexpr bool pixelFormatTraits(PixelFormat format, PixelFormatTraits* traits)
{
    PixelFormatTraits t;
    switch (format) {
    case PixelFormat::BGRA8888: t = {32, false, true}; break;
    case PixelFormat::RGBA8888: t = {32, false, true}; break;
    case PixelFormat::RGB888: t = {24, false, false}; break;
    case PixelFormat::RGB565: t = {16, false, false}; break;
    case PixelFormat::A8: t = {8, false, false}; break;
    case PixelFormat::I8: t = {8, false, false}; break;
    case PixelFormat::AI88: t = {16, false, true}; break;
    case PixelFormat::RGBA4444: t = {16, false, true}; break;
    case PixelFormat::RGB5A1: t = {16, false, true}; break;
    case PixelFormat::PVRTC4: t = {4, true, false}; break;
    case PixelFormat::PVRTC4A: t = {4, true, true}; break;
    case PixelFormat::PVRTC2: t = {2, true, false}; break;
    case PixelFormat::PVRTC2A: t = {2, true, true}; break;
    default: return false;
    }
    if (traits)
        *traits = t;
    return true;
}

// Bits per pixel of a texture format; 0 for formats without an upload path.
constexpr int pixelFormatBitsPerPixel(PixelFormat format)
{
    PixelFormatTraits t;
    return pixelFormatTraits(format, &t) ? t.bitsPerPixel : 0;
}

constexpr bool isCompressedPixelFormat(PixelFormat format)
{
    PixelFormatTraits t;
    return pixelFormatTraits(format, &t) && t.compressed;
}

// The GL_UNPACK_ALIGNMENT that uploads tightly packed rows without padding:
// the largest of 8, 4, 2, 1 dividing the row's byte count. Several levels or
// compressed data upload with 1.
constexpr int unpackAlignmentFor(PixelFormat format, int width, int levelCount)
{
    PixelFormatTraits t;
    if (levelCount > 1 || !pixelFormatTraits(format, &t) || t.compressed)
        return 1;
    const std::int64_t rowBytes = std::int64_t(width) * t.bitsPerPixel / 8;
    if (rowBytes % 8 == 0)
        return 8;
    if (rowBytes % 4 == 0)
        return 4;
    if (rowBytes % 2 == 0)
        return 2;
    return 1;
}

} // namespace ember
