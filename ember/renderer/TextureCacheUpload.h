// One decoded picture going to GL a band of rows at a time, as the texture
// cache spreads an asynchronous load over frames: the loader thread converts
// its pixels to the upload format, then the main thread makes the texture's
// storage and uploads its rows within each frame's byte budget.
//
// GL reads whole rows from the pixels it is given. Before the storage is made
// the pixels are checked to hold every row of the picture, as a whole-image
// upload checks its buffer: a short buffer would be read past its end inside
// the driver.
#pragma once

#include <cstddef>

#include "ember/platform/PixelFormat.h"

namespace ember {

class Image;
class Texture2D;

class TextureCacheUpload
{
public:
    enum class Progress
    {
        Going,  // more rows (or the storage) wait for a later frame
        Whole,  // every row is up: takeTexture() has it
        Failed, // logged; no texture
    };

    TextureCacheUpload() = default;
    ~TextureCacheUpload();
    TextureCacheUpload(const TextureCacheUpload&) = delete;
    TextureCacheUpload& operator=(const TextureCacheUpload&) = delete;

    // Loader thread: the image's one uncompressed level converted to
    // `format` (NONE or AUTO: the image's own). False, with nothing kept,
    // for a picture that uploads whole instead (compressed, several levels,
    // no pixels, no conversion to the format).
    bool convert(const Image& image, PixelFormat format);
    // Pixels already in `format`, `length` bytes, not owned: they must
    // outlive the upload.
    void usePixels(const unsigned char* pixels, std::size_t length, PixelFormat format);
    bool hasPixels() const { return _pixels != nullptr; }
    // The texture's storage is made (rows may still be to come).
    bool hasStorage() const { return _texture != nullptr || _whole; }
    // The storage is still to be made and is larger than `budget`: it
    // takes a frame of its own.
    bool storageExceeds(const Image& image, std::size_t budget) const;

    // Main thread: the storage of `image` (the image the pixels came from),
    // then its rows top first, within `*budget` bytes, lowered by what went.
    // The storage counts as its size (a driver may touch all of it as it
    // makes it); one larger than what is left of the budget waits for a
    // frame of its own unless `freshFrame` (nothing went yet this frame).
    // At least a row goes once the storage is made, so every load moves on.
    Progress advance(const Image& image, std::size_t* budget, bool freshFrame);
    // The whole texture with its creation reference, for the caller; null
    // before the last row is up or after a failure.
    Texture2D* takeTexture();

private:
    bool makeStorage(const Image& image);

    const unsigned char* _pixels = nullptr;
    // The conversion's own copy, freed with the upload; null when the
    // pixels are the image's.
    unsigned char* _converted = nullptr;
    std::size_t _length = 0;
    PixelFormat _format = PixelFormat::NONE;
    Texture2D* _texture = nullptr;
    std::size_t _rowBytes = 0;
    int _rowsUploaded = 0;
    bool _whole = false;
};

} // namespace ember
