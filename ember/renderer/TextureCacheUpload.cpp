/*
 * Takes one decoded picture to GL over as many calls as the byte budget asks for. convert() or
 * usePixels() records where the pixels are, their length and format; advance() is then called
 * until it stops answering Going, first making the storage and then sending rows from
 * _rowsUploaded on. takeTexture() hands over the result. A null _pixels means that nothing was
 * given or that a step failed, so a failed upload keeps answering Failed.
 */
#include "ember/renderer/TextureCacheUpload.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "ember/base/Log.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Texture2D.h"

namespace ember {

namespace {

const Texture2D::PixelFormatInfo* formatInfoOf(PixelFormat format)
{
    const auto& formats = Texture2D::getPixelFormatInfoMap();
    const auto found = formats.find(format);
    return found == formats.end() ? nullptr : &found->second;
}

std::size_t storageBytesOf(const Image& image)
{
    // A negative length counts as 0; cast directly, it would become a huge size.
    return std::size_t(std::max<std::int64_t>(image.getDataLen(), 0));
}

} // namespace

TextureCacheUpload::~TextureCacheUpload()
{
    // Null when the pixels belong to the image, which free() accepts. _texture is still set here
    // only when takeTexture() has not handed it over.
    std::free(_converted);
    if (_texture)
        _texture->release();
}

bool TextureCacheUpload::convert(const Image& image, PixelFormat format)
{
    const Texture2D::PixelFormatInfo* source = formatInfoOf(image.getRenderFormat());
    if (!source || source->compressed || image.getNumberOfMipmaps() > 1 || !image.getData())
        return false;
    if (format == PixelFormat::NONE || format == PixelFormat::AUTO)
        format = image.getRenderFormat();
    unsigned char* converted = nullptr;
    ssize_t length = 0;
    const PixelFormat made = Texture2D::convertDataToFormat(image.getData(), image.getDataLen(),
                                                            image.getRenderFormat(), format, &converted, &length);
    if (!converted)
        return false;
    // A conversion may return the image's own buffer. _converted then stays null so that the
    // destructor does not free it, and the image must outlive the upload.
    if (converted != image.getData())
        _converted = converted;
    usePixels(converted, std::size_t(std::max<ssize_t>(length, 0)), made);
    return true;
}

void TextureCacheUpload::usePixels(const unsigned char* pixels, std::size_t length, PixelFormat format)
{
    _pixels = pixels;
    _length = length;
    _format = format;
}

bool TextureCacheUpload::makeStorage(const Image& image)
{
    const Texture2D::PixelFormatInfo* info = formatInfoOf(_format);
    if (!info || info->compressed || image.getWidth() < 1 || image.getHeight() < 1) {
        log("TextureCache: \"%s\" has no pixels to upload by rows", image.getFilePath().c_str());
        return false;
    }
    _rowBytes = std::size_t(image.getWidth()) * std::size_t(info->bpp) / 8;
    // Multiplied in 64 bits so that a large picture cannot wrap where size_t is 32 bits and slip
    // past the length check. A 100 x 50 picture at 16 bits a pixel has rows of 200 bytes and needs
    // 10000.
    const std::uint64_t needed = std::uint64_t(_rowBytes) * std::uint64_t(image.getHeight());
    if (_length < needed) {
        log("TextureCache: \"%s\" (%d x %d) holds %llu bytes of pixels, %llu needed", image.getFilePath().c_str(),
            image.getWidth(), image.getHeight(), (unsigned long long)_length, (unsigned long long)needed);
        return false;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initStorageForImage(image, _format)) {
        log("TextureCache: cannot make a texture of \"%s\"", image.getFilePath().c_str());
        if (texture)
            texture->release();
        return false;
    }
    _texture = texture;
    _rowsUploaded = 0;
    return true;
}

bool TextureCacheUpload::storageExceeds(const Image& image, std::size_t budget) const
{
    return _pixels && !hasStorage() && storageBytesOf(image) > budget;
}

TextureCacheUpload::Progress TextureCacheUpload::advance(const Image& image, std::size_t* budget, bool freshFrame)
{
    if (_whole)
        return Progress::Whole;
    if (!_pixels)
        return Progress::Failed;
    if (!_texture) {
        const std::size_t storage = storageBytesOf(image);
        // With a budget of 2097152 bytes, a 1024 x 1024 picture of 4194304 bytes waits here until
        // a fresh frame. Its storage then uses up that budget, and the rows of 4096 bytes follow
        // 512 at a time in the next two frames.
        if (!freshFrame && storage > *budget)
            return Progress::Going;
        if (!makeStorage(image)) {
            _pixels = nullptr;
            return Progress::Failed;
        }
        *budget -= std::min(*budget, storage);
        if (*budget == 0)
            return Progress::Going;
    }
    const int height = _texture->getPixelsHigh();
    // At least 1, to keep the division below defined.
    const std::size_t rowBytes = std::max<std::size_t>(_rowBytes, 1);
    const std::size_t fitting = std::max<std::size_t>(*budget / rowBytes, 1);
    const int rows = int(std::min<std::size_t>(fitting, std::size_t(height - _rowsUploaded)));
    if (!_texture->uploadRows(_pixels + std::size_t(_rowsUploaded) * _rowBytes, _rowsUploaded, rows)) {
        log("TextureCache: cannot upload \"%s\"", image.getFilePath().c_str());
        _texture->release();
        _texture = nullptr;
        // Cleared so that the next call fails at once instead of making the storage again.
        _pixels = nullptr;
        return Progress::Failed;
    }
    _rowsUploaded += rows;
    *budget -= std::min(*budget, std::size_t(rows) * rowBytes);
    _whole = _rowsUploaded >= height;
    return _whole ? Progress::Whole : Progress::Going;
}

Texture2D* TextureCacheUpload::takeTexture()
{
    if (!_whole)
        return nullptr;
    // The creation reference passes to the caller. _whole stays true, so advance() still answers
    // Whole, while a second take returns null.
    Texture2D* texture = _texture;
    _texture = nullptr;
    return texture;
}

} // namespace ember
