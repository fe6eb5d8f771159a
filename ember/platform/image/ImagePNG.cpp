// PNG through libpng.
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <vector>

#include "ember/base/Log.h"
#include "ember/platform/Image.h"
#include "ember/platform/image/ImageSource.h"

namespace ember {

namespace {

constexpr int kPNGSignatureSize = 8;
// Deflate expands at most 1032-fold, which bounds the pixels honest data can
// hold; larger claims are refused before anything is allocated.
constexpr std::int64_t kMaxDeflateRatio = 1032;

// Feeds libpng from memory. The offset in the ImageSource moves on with each read, so the source
// must live as long as the read struct uses it.
void pngReadCallback(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<ImageSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to the offset; png_error does not return but
    // jumps to the setjmp in initWithPngData.
    if (std::int64_t(length) > source->size - source->offset) {
        png_error(png, "pngReaderCallback failed");
        return;
    }
    std::memcpy(out, source->data + source->offset, length);
    source->offset += std::int64_t(length);
}

// libpng requires that an error callback never return, hence the jump after logging.
void pngErrorCallback(png_structp png, png_const_charp message)
{
    log("Image: PNG: %s", message);
    png_longjmp(png, 1);
}

void pngWarningCallback(png_structp, png_const_charp) {}

} // namespace

// Decodes into one tightly packed buffer and hands it to the image at the end. Failures reported
// by libpng arrive at the setjmp branch; the checks made here clean up by themselves.
bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < kPNGSignatureSize || png_sig_cmp(data, 0, kPNGSignatureSize) != 0)
        return false;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorCallback, pngWarningCallback);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    ImageSource source{data, std::int64_t(dataLen), 0};
    // What a longjmp must still see is volatile or lives in memory (the row
    // table's vector).
    std::vector<png_bytep> rows;
    // Assigned after setjmp, so without volatile its value would be indeterminate after a jump and
    // the free below could miss the buffer.
    unsigned char* volatile pixels = nullptr;

    if (setjmp(png_jmpbuf(png))) {
        // Still null if the error came before the allocation, and free accepts that.
        std::free(pixels);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    png_set_read_fn(png, &source, pngReadCallback);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    const int channels = png_get_channels(png, info);

    // Bytes in one unpacked row, rounded up, plus the filter byte PNG puts before each row: 100
    // RGBA pixels of 8 bits give 400 + 1.
    const std::int64_t rawRow = (std::int64_t(width) * channels * bitDepth + 7) / 8 + 1;
    // A file of 1000 bytes can therefore claim at most 1,032,000 bytes of rows.
    if (rawRow * std::int64_t(height) > std::int64_t(dataLen) * kMaxDeflateRatio) {
        log("Image: PNG: %u x %u cannot be held in %lld bytes", width, height, (long long)dataLen);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    // The transformations from here on bring palettes, low bit depths, transparency keys and
    // 16-bit samples to 8 bits per channel, leaving four possible layouts.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    // Interlaced images need every pass combined into the rows.
    png_set_interlace_handling(png);
    // Must follow the last transformation and precede the queries below, which then describe the
    // converted rows and not those in the file.
    png_read_update_info(png, info);

    switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_GRAY: _renderFormat = PixelFormat::I8; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: _renderFormat = PixelFormat::AI88; break;
    case PNG_COLOR_TYPE_RGB: _renderFormat = PixelFormat::RGB888; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: _renderFormat = PixelFormat::RGBA8888; break;
    default: break;
    }
    const std::int64_t rowBytes = std::int64_t(png_get_rowbytes(png, info));
    const std::int64_t total = rowBytes * std::int64_t(height);
    // A colour type outside the switch leaves the format alone; if that is NONE, nothing is
    // allocated and the null check below gives up.
    if (_renderFormat != PixelFormat::NONE)
        pixels = allocatePixels(total, "PNG");
    if (!pixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // png_read_image takes one pointer per row, which also lets interlaced passes return to rows
    // already written.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + std::int64_t(y) * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    // Ownership passes to the image only after the last libpng call that can jump, so the error
    // branch cannot free a buffer _data already holds.
    _data = pixels;
    _dataLen = total;
    _width = int(width);
    _height = int(height);
    // Runs last because premultipliedAlpha takes no arguments and needs the pixels and size in the
    // members.
    if (_renderFormat == PixelFormat::RGBA8888 && shouldPremultiplyPNG())
        premultipliedAlpha();
    return true;
}

} // namespace ember
