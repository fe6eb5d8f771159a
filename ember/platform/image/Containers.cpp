/*
 * Checks container dimensions before the loaders compute sizes from them, and picks the pixel
 * format to hand to the GPU, replacing compressed formats it lacks with plain ones.
 */
#include "ember/platform/image/Containers.h"

#include "ember/base/Log.h"
#include "ember/platform/image/ImageCapabilities.h"

namespace ember {

bool validContainerSize(std::uint32_t width, std::uint32_t height, const char* container)
{
    if (width >= 1 && height >= 1 && width <= kMaxContainerDimension && height <= kMaxContainerDimension)
        return true;
    log("Image: %s: size %u x %u is out of range", container, width, height);
    return false;
}

PixelFormat getDevicePixelFormat(PixelFormat format, const ImageCapabilities& caps)
{
    switch (format) {
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A:
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A:
        // PVRTC without alpha falls back to RGBA8888 too, four bytes a pixel, whereas ETC has no
        // alpha and gets three.
        return caps.supportsPVRTC ? format : PixelFormat::RGBA8888;
    case PixelFormat::ETC:
        return caps.supportsETC ? format : PixelFormat::RGB888;
    default:
        return format;
    }
}

PixelFormat getDevicePixelFormat(PixelFormat format)
{
    return getDevicePixelFormat(format, currentImageCapabilities());
}

} // namespace ember
