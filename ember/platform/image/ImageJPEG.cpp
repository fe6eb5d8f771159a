// JPEG through libjpeg (the 6.2 interface libjpeg-turbo provides).
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "ember/base/Log.h"
#include "ember/platform/Image.h"

namespace ember {

namespace {

// Memory the library may use for whole-image buffers (progressive files);
// beyond it a forged header fails instead of exhausting memory.
constexpr long kMaxJPEGWorkingMemory = 512L * 1024 * 1024;

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    log("Image: JPEG: %s", message);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings are ignored except running out of data: a truncated file is
// refused rather than padded with grey.
void jpegEmitMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        info->err->error_exit(info);
}

} // namespace

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < 1)
        return false;
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.emit_message = jpegEmitMessage;
    unsigned char* volatile pixels = nullptr;

    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJPEGWorkingMemory;
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(dataLen));
    jpeg_read_header(&cinfo, TRUE);

    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        _renderFormat = PixelFormat::I8;
    } else {
        cinfo.out_color_space = JCS_RGB;
        _renderFormat = PixelFormat::RGB888;
    }
    jpeg_calc_output_dimensions(&cinfo);
    const std::int64_t rowBytes = std::int64_t(cinfo.output_width) * cinfo.output_components;
    const std::int64_t total = rowBytes * cinfo.output_height;
    pixels = allocatePixels(total, "JPEG");
    if (!pixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + std::int64_t(cinfo.output_scanline) * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    _width = int(cinfo.output_width);
    _height = int(cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    _data = pixels;
    _dataLen = total;
    return true;
}

} // namespace ember
