/*
 * Makes small image files on disk and reads a GL texture's pixels back into memory. PNG files go
 * through libpng's simplified write API, while the fixed PKM image is built in memory and handed
 * to writeBytes. The writers report failure through their result. The read-back borrows the frame
 * buffer binding and puts it back before it returns.
 */
#include "TextureTestSupport.h"

#include <png.h>

#include <cstring>
#include <fstream>

namespace ember::test {

bool writePNG(const std::string& path, int width, int height, const Pixels& rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng refuses an image whose version is not set, and the clearing above leaves its internal
    // pointer null, as it must be before the first call.
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 0 lets libpng work it out from the width, with rows packed tightly, so
    // rgba must hold width * height * 4 bytes; the size is not checked here.
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

bool writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

bool writePKM(const std::string& path)
{
    // "PKM 10", format 0 (ETC1 RGB), padded and real sizes 4 x 4 (big
    // endian), then one block: individual mode, base colours 0x80 and 0x40.
    const unsigned char file[] = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 4, 0, 4, 0, 4, 0, 4,
                                  0x80, 0x40, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The length is given because the header holds zero bytes: read as a C string, the file would
    // end after the six characters of "PKM 10" instead of its 24 bytes.
    return writeBytes(path, std::string(reinterpret_cast<const char*>(file), sizeof file));
}

Pixels readTexture(GLuint texture, int width, int height)
{
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    Pixels pixels;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        pixels.resize(std::size_t(width) * std::size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // Runs whether or not the frame buffer was complete. Deleting the bound frame buffer would
    // leave 0 bound, not the one the caller had.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

} // namespace ember::test
