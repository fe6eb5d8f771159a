// Decoded image data: pixels (or GPU-compressed levels) ready for a texture
// upload. Formats are recognised by their signature; PNG, JPEG, TIFF and WebP
// go through their libraries, PVR, PKM, DDS and KTX through the container
// loaders, and anything unrecognised is tried as TGA.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "ember/base/Ref.h"
#include "ember/platform/PixelFormat.h"

namespace ember {

struct TGARecord;

class Image : public Ref
{
public:
    enum class Format : std::int32_t
    {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        UNKNOWN = 10,
    };

    // Levels an image can describe.
    static constexpr int kMaxMipmaps = 16;

    // Largest pixel buffer a decoder will allocate (1 GiB holds a 16384 x
    // 16384 RGBA image). Headers are not trusted: a few bytes can claim
    // gigapixel sizes.
    static constexpr std::int64_t kDefaultMaxPixelBytes = std::int64_t(1) << 30;

    Image();
    ~Image() override;

    // Resolves the name through FileUtils and decodes the file's bytes.
    bool initWithImageFile(const std::string& path);
    // As above with a full path, no resolution: for the loader thread.
    bool initWithImageFileThreadSafe(const std::string& fullPath);
    // Decodes bytes that may be wrapped in gzip or EMZ. The bytes are not kept.
    bool initWithImageData(const unsigned char* data, ssize_t dataLen);
    // Copies width x height RGBA8888 pixels; `dataLen` and
    // `bitsPerComponent` are accepted for compatibility and not consulted.
    bool initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height,
                         int bitsPerComponent, bool preMulti = false);

    unsigned char* getData() const { return _data; }
    ssize_t getDataLen() const { return ssize_t(_dataLen); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    const MipmapInfo* getMipmaps() const { return _mipmaps; }
    int getNumberOfMipmaps() const { return _numberOfMipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }
    // True when the render format is GPU-compressed.
    bool isCompressed() const;

    static Format detectFormat(const unsigned char* data, ssize_t dataLen);

    // Whether PVR version 2 files carry premultiplied alpha (they cannot say).
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

    static void setMaxPixelBytes(std::int64_t bytes);
    static std::int64_t getMaxPixelBytes();

    // Multiplies R, G, B of RGBA8888 data by alpha: (c x (a + 1)) >> 8.
    void premultipliedAlpha();

    // Per-format decoders; each fills this image from a whole file's bytes.
    bool initWithPngData(const unsigned char* data, ssize_t dataLen);
    bool initWithJpgData(const unsigned char* data, ssize_t dataLen);
    bool initWithTiffData(const unsigned char* data, ssize_t dataLen);
    bool initWithWebpData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRData(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, ssize_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, ssize_t dataLen);
    bool initWithETCData(const unsigned char* data, ssize_t dataLen);
    bool initWithS3TCData(const unsigned char* data, ssize_t dataLen);
    bool initWithATITCData(const unsigned char* data, ssize_t dataLen);
    // Takes the record's pixel buffer on success.
    bool initWithTGAData(TGARecord* record);

private:
    // Detects the format of unwrapped bytes and runs its decoder.
    bool decode(const unsigned char* data, ssize_t dataLen);
    static bool shouldPremultiplyPNG();

    // Frees the pixel storage and returns the image to its empty state, so
    // that a refused loader leaves nothing behind for the next one.
    void reset();
    // malloc for pixel data, refusing sizes above the limit (with a log line
    // naming `what`). Null on failure.
    unsigned char* allocatePixels(std::int64_t bytes, const char* what);

    // Shared by the PVR loaders: describes (or decodes) the levels held in
    // _data. Defined with the PVR loader.
    struct PVRLevels;
    bool walkPVRLevels(const PVRLevels& levels);
    // Shared by the DDS and KTX loaders.
    struct BlockLevels;
    bool loadBlockLevels(const BlockLevels& levels);

    unsigned char* _data = nullptr;
    std::int64_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    // Levels were decoded in software into buffers of their own.
    bool _unpack = false;
    Format _fileType = Format::UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    MipmapInfo _mipmaps[kMaxMipmaps];
    int _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = false;
    std::string _filePath;
};

} // namespace ember
