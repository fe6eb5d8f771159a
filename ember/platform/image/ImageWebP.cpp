// WebP through libwebp's decoder.
#include <cstdlib>
#include <webp/decode.h>

#include "ember/base/Log.h"
#include "ember/platform/Image.h"

namespace ember {

// Decodes a WebP straight into the buffer the image will own: the header is read first for size
// and alpha, then the buffer is allocated and given to libwebp as external memory. No image field
// is touched until the decode succeeds, so a failure only has to free that buffer. Images with
// alpha get four bytes per pixel with premultiplied colour, others three.
bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < 1)
        return false;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    if (WebPGetFeatures(data, std::size_t(dataLen), &config.input) != VP8_STATUS_OK) {
        log("Image: WebP: the header cannot be read");
        return false;
    }
    const int width = config.input.width;
    const int height = config.input.height;
    if (width <= 0 || height <= 0)
        return false;

    const bool alpha = config.input.has_alpha != 0;
    const int bytesPerPixel = alpha ? 4 : 3;
    // Rows are tightly packed: 101 pixels without alpha take 303 bytes.
    const std::int64_t stride = std::int64_t(width) * bytesPerPixel;
    const std::int64_t total = stride * height;
    unsigned char* pixels = allocatePixels(total, "WebP");
    if (!pixels)
        return false;

    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = int(stride);
    config.output.u.RGBA.size = std::size_t(total);
    if (WebPDecode(data, std::size_t(dataLen), &config) != VP8_STATUS_OK) {
        log("Image: WebP: the image cannot be decoded");
        std::free(pixels);
        return false;
    }
    _data = pixels;
    _dataLen = total;
    _width = width;
    _height = height;
    _renderFormat = alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    _hasPremultipliedAlpha = alpha;
    return true;
}

} // namespace ember
