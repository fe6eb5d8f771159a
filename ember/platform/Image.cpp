/*
 * Recognises, unpacks and decodes image bytes into pixel storage that the image owns. The file
 * entry points read the bytes and pass them to initWithImageData, which empties the image, removes
 * one layer of compression and lets decode pick a loader by signature. Loaders fill the shared
 * members, and any failure there ends in reset, so a failed decode leaves no pixels. Pixel storage
 * comes from malloc because reset returns it with free. The two process-wide settings are atomic,
 * since loading may run on another thread.
 */
#include "ember/platform/Image.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "ember/base/Data.h"
#include "ember/base/Log.h"
#include "ember/base/ZipUtils.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/image/PKM.h"
#include "ember/platform/image/TGA.h"

namespace ember {

namespace {

std::atomic<bool> s_pvrImagesHavePremultipliedAlpha{false};
std::atomic<std::int64_t> s_maxPixelBytes{Image::kDefaultMaxPixelBytes};

// PNG images with an alpha channel are premultiplied as they load.
constexpr bool kPremultiplyPNGAlpha = true;

// Does no length check, so callers test the size first. memcmp also compares zero bytes inside a
// signature, such as the one in TIFF's, where a string compare would stop.
bool startsWith(const unsigned char* data, const char* magic, std::size_t length)
{
    return std::memcmp(data, magic, length) == 0;
}

} // namespace

Image::Image() = default;

Image::~Image()
{
    reset();
}

// Leaves _fileType and _filePath alone, so a failed image still tells which format and file were
// tried.
void Image::reset()
{
    // Storage has two layouts. Unpacked levels each own a buffer, with _data merely an alias of
    // level 0, so freeing both would be a double free. Otherwise _data is the one allocation, and
    // level addresses are not freed on their own.
    if (_unpack) {
        // Data is level 0's buffer, unless a loader failed before adopting it.
        if (_data && (_numberOfMipmaps == 0 || _data != _mipmaps[0].address))
            std::free(_data);
        for (int i = 0; i < _numberOfMipmaps; ++i)
            std::free(_mipmaps[i].address);
    } else {
        std::free(_data);
    }
    _data = nullptr;
    _dataLen = 0;
    _width = 0;
    _height = 0;
    _unpack = false;
    _renderFormat = PixelFormat::NONE;
    for (MipmapInfo& level : _mipmaps)
        level = MipmapInfo{};
    _numberOfMipmaps = 0;
    _hasPremultipliedAlpha = false;
}

unsigned char* Image::allocatePixels(std::int64_t bytes, const char* what)
{
    // Sizes arrive in 64 bits so that large products can be compared before the cast to size_t.
    // The limit itself is allowed: 16384 x 16384 x 4 is exactly 1 << 30 and passes by default.
    if (bytes <= 0 || bytes > getMaxPixelBytes()) {
        log("Image: %s: %lld bytes of pixels is beyond the limit of %lld", what, (long long)bytes,
            (long long)getMaxPixelBytes());
        return nullptr;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(std::size_t(bytes)));
    if (!pixels)
        log("Image: %s: out of memory for %lld bytes", what, (long long)bytes);
    return pixels;
}

bool Image::initWithImageFile(const std::string& path)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return false;
    return initWithImageFileThreadSafe(files->fullPathForFilename(path));
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath)
{
    // Recorded before anything can fail, so the path is known even for an image that did not load.
    _filePath = fullPath;
    FileUtils* files = FileUtils::getInstance();
    if (!files || fullPath.empty())
        return false;
    Data bytes = files->getDataFromFile(fullPath);
    if (bytes.isNull())
        return false;
    const bool ok = initWithImageData(bytes.getBytes(), ssize_t(bytes.getSize()));
    if (!ok)
        log("Image: cannot decode \"%s\"", fullPath.c_str());
    return ok;
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen)
{
    // Refused before the reset, so an empty input leaves the earlier picture in place, whereas a
    // failed decode does not.
    if (!data || dataLen < 1)
        return false;
    // Frees the current pixels, so the input must not point into this image's own data.
    reset();

    // One level of gzip or EMZ is unwrapped. The EMZ unpacker decodes
    // protected containers in place, so it works on a copy.
    unsigned char* unpacked = nullptr;
    ssize_t unpackedLen = 0;
    if (ZipUtils::isEMZBuffer(data, dataLen)) {
        auto* copy = static_cast<unsigned char*>(std::malloc(std::size_t(dataLen)));
        if (!copy)
            return false;
        std::memcpy(copy, data, std::size_t(dataLen));
        unpackedLen = ZipUtils::inflateEMZBuffer(copy, dataLen, &unpacked);
        std::free(copy);
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        unpackedLen = ZipUtils::inflateMemory(data, dataLen, &unpacked);
    } else {
        return decode(data, dataLen);
    }
    // Checks pointer and length alike, and frees whatever buffer was handed back; free accepts
    // null.
    if (!unpacked || unpackedLen < 1) {
        std::free(unpacked);
        log("Image: the compressed image data cannot be unpacked");
        return false;
    }
    const bool ok = decode(unpacked, unpackedLen);
    // The unpacked bytes go away here, so a decoder has to copy what it wants to keep.
    std::free(unpacked);
    return ok;
}

bool Image::decode(const unsigned char* data, ssize_t dataLen)
{
    _fileType = detectFormat(data, dataLen);
    bool ok = false;
    switch (_fileType) {
    case Format::JPG: ok = initWithJpgData(data, dataLen); break;
    case Format::PNG: ok = initWithPngData(data, dataLen); break;
    case Format::TIFF: ok = initWithTiffData(data, dataLen); break;
    case Format::WEBP: ok = initWithWebpData(data, dataLen); break;
    case Format::PVR: ok = initWithPVRData(data, dataLen); break;
    case Format::ETC: ok = initWithETCData(data, dataLen); break;
    case Format::S3TC: ok = initWithS3TCData(data, dataLen); break;
    case Format::ATITC: ok = initWithATITCData(data, dataLen); break;
    case Format::TGA:
    case Format::UNKNOWN: {
        // TGA is tried last, as detectFormat has no signature test for it. The record may be null,
        // which the log reports as status -1.
        TGARecord* record = tgaLoadBuffer(data, dataLen);
        if (record && record->status == TGARecord::OK)
            ok = initWithTGAData(record);
        else
            log("Image: unknown image format (not TGA either: status %d)", record ? int(record->status) : -1);
        // Runs for success and failure alike; on success the pixel buffer has already passed to
        // the image.
        tgaDestroy(record);
        break;
    }
    }
    // Frees whatever a decoder had stored before it gave up.
    if (!ok)
        reset();
    return ok;
}

Image::Format Image::detectFormat(const unsigned char* p, ssize_t n)
{
    if (!p || n < 1)
        return Format::UNKNOWN;
    // Each minimum length in these tests covers the furthest byte its comparison reads, so short
    // input falls through to the next one.
    if (n >= 9 && startsWith(p, "\x89PNG\r\n\x1a\n", 8))
        return Format::PNG;
    if (n >= 5 && p[0] == 0xFF && p[1] == 0xD8)
        return Format::JPG;
    if (n >= 5 && (startsWith(p, "II\x2a\x00", 4) || startsWith(p, "MM\x00\x2a", 4)))
        return Format::TIFF;
    // RIFF is a general container that also holds WAV and AVI, so the tag at offset 8 has to match
    // as well.
    if (n >= 13 && startsWith(p, "RIFF", 4) && startsWith(p + 8, "WEBP", 4))
        return Format::WEBP;
    // Version 2 keeps its tag at offset 44 and version 3 starts with its own, so both places are
    // checked.
    if (n >= 52 && (startsWith(p + 44, "PVR!", 4) || startsWith(p, "PVR\x03", 4)))
        return Format::PVR;
    if (n >= 16 && isValidPKMHeader(p))
        return Format::ETC;
    if (n >= 3 && startsWith(p, "DDS", 3))
        return Format::S3TC;
    // A KTX identifier begins with a non-letter byte, hence the comparison from offset 1.
    if (n >= 4 && startsWith(p + 1, "KTX", 3))
        return Format::ATITC;
    return Format::UNKNOWN;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t /*dataLen*/, int width, int height,
                            int /*bitsPerComponent*/, bool preMulti)
{
    if (!data || width <= 0 || height <= 0)
        return false;
    // The source must be separate from this image's pixels, which are freed here, and must hold at
    // least width x height x 4 bytes, because exactly that many are copied.
    reset();
    // Widened before multiplying: 40000 x 40000 x 4 is 6.4 billion, which would overflow an int.
    const std::int64_t bytes = std::int64_t(width) * height * 4;
    unsigned char* pixels = allocatePixels(bytes, "raw data");
    if (!pixels)
        return false;
    std::memcpy(pixels, data, std::size_t(bytes));
    _data = pixels;
    _dataLen = bytes;
    _width = width;
    _height = height;
    _renderFormat = PixelFormat::RGBA8888;
    // Only records what the caller says about the pixels; nothing is multiplied here.
    _hasPremultipliedAlpha = preMulti;
    return true;
}

bool Image::isCompressed() const
{
    return isCompressedPixelFormat(_renderFormat);
}

void Image::premultipliedAlpha()
{
    // Other formats are left untouched and keep their flag. The flag is not tested, so a second
    // call on RGBA8888 data darkens it again.
    if (_renderFormat != PixelFormat::RGBA8888 || !_data)
        return;
    for (std::int64_t i = 0; i + 3 < _dataLen; i += 4) {
        unsigned char* pixel = _data + i;
        // Adding 1 lets a shift replace the division by 255 and keeps the ends exact: alpha 255
        // leaves 200 at 200, alpha 127 makes it 100, and alpha 0 turns even 255 into 0.
        const unsigned alpha = pixel[3] + 1u;
        pixel[0] = static_cast<unsigned char>((pixel[0] * alpha) >> 8);
        pixel[1] = static_cast<unsigned char>((pixel[1] * alpha) >> 8);
        pixel[2] = static_cast<unsigned char>((pixel[2] * alpha) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

bool Image::shouldPremultiplyPNG()
{
    return kPremultiplyPNGAlpha;
}

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    s_pvrImagesHavePremultipliedAlpha.store(haveAlphaPremultiplied);
}

bool Image::getPVRImagesHavePremultipliedAlpha()
{
    return s_pvrImagesHavePremultipliedAlpha.load();
}

void Image::setMaxPixelBytes(std::int64_t bytes)
{
    // Zero or a negative value restores the default instead of refusing every allocation.
    s_maxPixelBytes.store(bytes > 0 ? bytes : kDefaultMaxPixelBytes);
}

std::int64_t Image::getMaxPixelBytes()
{
    return s_maxPixelBytes.load();
}

} // namespace ember
