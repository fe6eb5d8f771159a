// TIFF through libtiff, read from memory as RGBA.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tiffio.h>

#include "ember/base/Log.h"
#include "ember/platform/Image.h"
#include "ember/platform/image/ImageSource.h"

namespace ember {

namespace {

// Decodes a TIFF held in memory into RGBA pixels, top row first. libtiff pulls the bytes through
// callbacks that share one ImageSource: seeking moves its offset, reading copies from there and
// advances it. initWithTiffData() opens the handle with a memory cap and log handlers, reads the
// size, has the raster decoded into a zeroed buffer and fills the image fields only on success.
constexpr tmsize_t kMaxReadStep = tmsize_t(1) << 31;

// Copies in steps of at most 2 GiB. A step that would run past the end makes the call report 0
// bytes rather than a short count.
tmsize_t tiffReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* source = static_cast<ImageSource*>(handle);
    auto* out = static_cast<unsigned char*>(buffer);
    tmsize_t done = 0;
    while (done < size) {
        const tmsize_t step = std::min(size - done, kMaxReadStep);
        if (source->offset + step > source->size)
            return 0;
        std::memcpy(out + done, source->data + source->offset, std::size_t(step));
        source->offset += step;
        done += step;
    }
    return done;
}

tmsize_t tiffWriteProc(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t tiffSeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<ImageSource*>(handle);
    const auto size = std::uint64_t(source->size);
    switch (whence) {
    case SEEK_CUR:
        // A backward move arrives as a huge unsigned offset and the sum wraps: from 100, a move of
        // -20 gives 80. A refused target returns -1 and leaves the cursor in place.
        if (std::uint64_t(source->offset) + offset < size) {
            source->offset += std::int64_t(offset);
            return toff_t(source->offset);
        }
        return toff_t(-1);
    case SEEK_END:
        if (offset < size) {
            source->offset = std::int64_t(size - 1 - offset);
            return toff_t(source->offset);
        }
        return toff_t(-1);
    default:
        if (offset < size) {
            source->offset = std::int64_t(offset);
            return offset;
        }
        return toff_t(-1);
    }
}

int tiffCloseProc(thandle_t)
{
    // The source is a local of initWithTiffData(), so there is nothing to release.
    return 0;
}

toff_t tiffSizeProc(thandle_t handle)
{
    return toff_t(static_cast<ImageSource*>(handle)->size);
}

int tiffMapProc(thandle_t, void**, toff_t*)
{
    // Zero means the data cannot be mapped, which makes libtiff use the read and seek callbacks.
    return 0;
}

void tiffUnmapProc(thandle_t, void*, toff_t) {}

// Library errors go to the engine log (not to stderr); warnings are dropped.
int tiffErrorHandler(TIFF*, void*, const char* module, const char* format, va_list args)
{
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    log("Image: TIFF: %s%s%s", module ? module : "", module ? ": " : "", message);
    // Nonzero marks the message as handled, so libtiff does not pass it on to its global handler.
    return 1;
}

int tiffWarningHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

} // namespace

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < 1)
        return false;
    ImageSource source{data, std::int64_t(dataLen), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return false;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(getMaxPixelBytes()));
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffErrorHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarningHandler, nullptr);
    TIFF* tif = TIFFClientOpenExt("file.tif", "r", &source, tiffReadProc, tiffWriteProc, tiffSeekProc, tiffCloseProc,
                                  tiffSizeProc, tiffMapProc, tiffUnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        return false;

    // Zero stands for a missing tag, since TIFFGetField() leaves the variable alone when the tag
    // is absent.
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    bool ok = false;
    const std::int64_t total = std::int64_t(width) * height * 4;
    if (width == 0 || height == 0) {
        log("Image: TIFF: no image size");
    } else if (unsigned char* pixels = allocatePixels(total, "TIFF")) {
        // The read below is told to go on after errors; areas it leaves unwritten then stay
        // transparent black.
        std::memset(pixels, 0, std::size_t(total));
        // The raster words hold R in the lowest byte, so on a little-endian
        // machine they are RGBA8888 bytes as they stand.
        if (TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<std::uint32_t*>(pixels),
                                      ORIENTATION_TOPLEFT, 0)) {
            _data = pixels;
            _dataLen = total;
            _width = int(width);
            _height = int(height);
            _renderFormat = PixelFormat::RGBA8888;
            // libtiff's RGBA reader delivers colour already multiplied by alpha.
            _hasPremultipliedAlpha = true;
            ok = true;
        } else {
            log("Image: TIFF: the pixels cannot be read");
            std::free(pixels);
        }
    }
    TIFFClose(tif);
    return ok;
}

} // namespace ember
