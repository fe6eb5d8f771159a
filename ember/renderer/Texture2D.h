// One GL ES 2.0 texture object, made from a decoded image, from raw pixel
// levels, or from text drawn by the device. Uncompressed single-level data is
// converted to the requested pixel format just before upload. Main thread
// only, with the GL context current.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <sys/types.h>

#include <GLES2/gl2.h>

#include "ember/base/Ref.h"
#include "ember/math/Geometry.h"
#include "ember/platform/PixelFormat.h"

namespace ember {

class GLProgram;
class Image;
class SpriteFrame;
struct FontDefinition;

class Texture2D : public Ref
{
public:
    using PixelFormat = ember::PixelFormat;

    // How a format uploads. Compressed formats have no GL format or type:
    // both hold ~0 (GL_NONE would be a valid-looking 0).
    struct PixelFormatInfo
    {
        GLenum internalFormat;
        GLenum format;
        GLenum type;
        int bpp;
        bool compressed;
        bool alpha;
    };
    using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

    Texture2D();
    ~Texture2D() override;

    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // Uploads `count` levels, level 0 first, each half the previous size
    // (at least 1). Replaces any earlier GL texture.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int count, PixelFormat format, int pixelsWide,
                         int pixelsHigh);
    // One level; `contentSize` is accepted for compatibility and not used.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // In the default alpha pixel format.
    bool initWithImage(Image* image);
    // NONE or AUTO keeps the image's format.
    bool initWithImage(Image* image, PixelFormat format);
    // Text drawn by Device::getTextureDataForText, with the definition's
    // sizes scaled by the director's content scale factor.
    bool initWithString(const char* text, const FontDefinition& textDefinition);

    // Replaces a region of level 0 with pixels in the texture's format.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // An upload spread over frames: storage for the image's single level in
    // `format` (the image's pixels already converted to it), taking the
    // image's facts (path, premultiplied alpha, alpha) as initWithImage
    // would; then the rows, a band at a time, top first. False when the
    // image has mipmaps or compressed pixels (those upload whole), or when
    // the GPU refuses the size.
    bool initStorageForImage(const Image& image, PixelFormat format);
    // Rows [firstRow, firstRow + count) of tightly packed pixels; false on
    // a GL error or rows outside the texture.
    bool uploadRows(const unsigned char* rows, int firstRow, int count);
    // Bytes of one tightly packed row of level 0.
    std::size_t rowBytes() const;

    // Nearest (alias) or linear (antialias) sampling.
    void setAliasTexParameters();
    void setAntiAliasTexParameters();
    bool isAntialiased() const { return _antialiasEnabled; }

    // The format textures made from images and text take. The director sets
    // it at start; game code switches it around groups of loads.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    // Converts uncompressed pixels before an upload (see convertPixels):
    // *outData is `data` itself when nothing was converted, else a malloc'd
    // buffer for the caller to free. Returns the format *outData holds.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen);
    static PixelFormat convertRGBA8888ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                               unsigned char** outData, ssize_t* outDataLen);

    // 0 for NONE and AUTO.
    unsigned int getBitsPerPixel() const;
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) { _maxS = maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) { _maxT = maxT; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // In points: pixels divided by the director's content scale factor.
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    // Whether the pixels carry alpha: false for pixels loaded from an image
    // without alpha (whatever format they were converted to) or uploaded in
    // a format without it, unless the texture has an alpha plane of its own.
    bool hasAlpha() const;
    bool hasMipmaps() const { return _hasMipmaps; }
    const std::string& getPath() const { return _filePath; }

    GLProgram* getGLProgram() const { return _shaderProgram; }
    void setGLProgram(GLProgram* program);

    // The companion holding an ETC1 texture's alpha; null is ignored. The
    // colour channels then count as premultiplied.
    void setAlphaTexture(Texture2D* alphaTexture);
    Texture2D* getAlphaTexture() const { return _alphaTexture; }
    GLuint getAlphaTextureName() const { return _alphaTexture ? _alphaTexture->getName() : 0; }

    // Nine-patch cap insets: a null frame means the whole texture.
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    void removeSpriteFrameCapInset(SpriteFrame* spriteFrame);
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }
    // The frame's insets, else the texture-wide ones (zero without a record).
    Rect getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;

    virtual std::string getDescription() const;

private:
    struct NinePatchInfo;

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _pixelsHaveAlpha = true;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
    NinePatchInfo* _ninePatchInfo = nullptr;
    std::string _filePath;
    Texture2D* _alphaTexture = nullptr;
};

} // namespace ember
