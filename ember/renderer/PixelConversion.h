// Software conversion of uncompressed pixels between texture formats, done
// once before an upload. No GL is involved.
#pragma once

#include <cstddef>

#include "ember/platform/PixelFormat.h"

namespace ember {

// Converts `length` bytes of `source`-format pixels to `target`. Returns the
// format the output holds. When no conversion applies (same format, AUTO
// target, a source other than I8, AI88, RGB888 or RGBA8888, or a target the
// source's converter does not produce) *out is `data` itself, *outLength is
// `length` and the source format is returned. Otherwise *out is a malloc'd
// buffer the caller frees, holding one target pixel per whole source pixel.
// A conversion that cannot allocate its buffer also leaves the data as it is.
PixelFormat convertPixels(const unsigned char* data, std::size_t length, PixelFormat source, PixelFormat target,
                          unsigned char** out, std::size_t* outLength);

// Luminance of an RGB colour: (299 R + 587 G + 114 B + 500) / 1000.
constexpr unsigned char luminanceOf(unsigned r, unsigned g, unsigned b)
{
    return static_cast<unsigned char>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

} // namespace ember
