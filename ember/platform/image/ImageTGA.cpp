// From a decoded TGA record to an image.
#include <cstdlib>

#include "ember/base/Log.h"
#include "ember/platform/Image.h"
#include "ember/platform/image/TGA.h"

namespace ember {

// Takes over the pixels of a decoded TGA record, choosing the render format from its image type
// and bit depth. On success the buffer belongs to the image and the record's pointer is cleared,
// so only one side can free it. An unsupported combination frees the buffer; a record refused at
// the first check is left untouched.
bool Image::initWithTGAData(TGARecord* record)
{
    if (!record || record->status != TGARecord::OK || !record->imageData)
        return false;
    PixelFormat format = PixelFormat::NONE;
    if (record->type == 2 || record->type == 10) {
        if (record->pixelDepth == 32)
            format = PixelFormat::RGBA8888;
        else if (record->pixelDepth == 24)
            format = PixelFormat::RGB888;
        else if (record->pixelDepth == 16)
            format = PixelFormat::RGB5A1;
    } else if (record->type == 3 && record->pixelDepth == 8) {
        format = PixelFormat::I8;
    }
    if (format == PixelFormat::NONE) {
        log("Image: TGA: type %d with %d bits per pixel is not supported", record->type, record->pixelDepth);
        std::free(record->imageData);
        record->imageData = nullptr;
        return false;
    }
    _renderFormat = format;
    _width = record->width;
    _height = record->height;
    _data = record->imageData;
    record->imageData = nullptr;
    // Widened before multiplying: 100 x 50 at 24 bits gives 15000 bytes.
    _dataLen = std::int64_t(_width) * _height * record->pixelDepth / 8;
    _fileType = Format::TGA;
    return true;
}

} // namespace ember
