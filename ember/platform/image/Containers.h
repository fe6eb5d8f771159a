// Helpers shared by the compressed-container loaders (PVR, PKM, DDS, KTX).
#pragma once

#include <cstdint>

#include "ember/platform/PixelFormat.h"

namespace ember {

struct ImageCapabilities;

// No GPU takes textures wider or taller than this; larger header values
// are corrupt, and refusing them keeps every size computation in range.
inline constexpr std::uint32_t kMaxContainerDimension = 32768;

// True for sizes 1..kMaxContainerDimension; otherwise logs and refuses.
bool validContainerSize(std::uint32_t width, std::uint32_t height, const char* container);

// The format the GPU will receive: PVRTC and ETC fall back to the formats
// their software decoders produce when the GPU lacks them.
PixelFormat getDevicePixelFormat(PixelFormat format);
PixelFormat getDevicePixelFormat(PixelFormat format, const ImageCapabilities& caps);

inline std::uint32_t readLE32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

} // namespace ember
