// The PKM container: ETC1 blocks, always decoded in software here.
#include "ember/platform/image/PKM.h"

#include <cstdlib>
#include <cstring>

#include "ember/base/Log.h"
#include "ember/platform/Image.h"
#include "ember/platform/image/ETC1.h"

namespace ember {

namespace {

// Validates the 16-byte PKM header and decodes the ETC1 blocks behind it to tightly packed RGB888.
// The header functions read big-endian fields at fixed offsets and check no length, so
// initWithETCData() tests the length before calling them. It then compares the block bytes needed
// with those present, allocates the output and decodes into it.
std::uint16_t readBE16(const unsigned char* p)
{
    return std::uint16_t((p[0] << 8) | p[1]);
}

} // namespace

bool isValidPKMHeader(const unsigned char* header)
{
    if (std::memcmp(header, "PKM 10", 6) != 0 || readBE16(header + 6) != 0)
        return false;
    // The padded size may exceed the real one by less than a block of 4: 130 may be padded to 132,
    // not to 136.
    const int paddedWidth = readBE16(header + 8);
    const int paddedHeight = readBE16(header + 10);
    const int width = readBE16(header + 12);
    const int height = readBE16(header + 14);
    return paddedWidth >= width && paddedWidth - width < 4 && paddedHeight >= height && paddedHeight - height < 4;
}

std::uint16_t getPKMWidth(const unsigned char* header)
{
    return readBE16(header + 12);
}

std::uint16_t getPKMHeight(const unsigned char* header)
{
    return readBE16(header + 14);
}

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen)
{
    if (!data || dataLen < kPKMHeaderSize || !isValidPKMHeader(data))
        return false;
    const int width = getPKMWidth(data);
    const int height = getPKMHeight(data);
    if (width == 0 || height == 0)
        return false;
    const std::int64_t blocks = etc1ImageBytes(width, height);
    if (dataLen - kPKMHeaderSize < blocks) {
        log("Image: PKM: %d x %d needs %lld bytes of blocks, the file holds %lld", width, height, (long long)blocks,
            (long long)(dataLen - kPKMHeaderSize));
        return false;
    }
    const std::int64_t bytes = std::int64_t(width) * height * 3;
    unsigned char* pixels = allocatePixels(bytes, "PKM");
    if (!pixels)
        return false;
    // The fields are set before decoding because the failure path below relies on reset() instead
    // of freeing the pixels itself.
    _data = pixels;
    _dataLen = bytes;
    _width = width;
    _height = height;
    _renderFormat = PixelFormat::RGB888;
    if (decodeETC1Image(data + kPKMHeaderSize, _data, width, height, 3, width * 3) != 0) {
        reset();
        return false;
    }
    return true;
}

} // namespace ember
