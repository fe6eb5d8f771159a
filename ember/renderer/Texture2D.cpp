/*
 * Turns decoded images, raw pixel levels or device-drawn text into a single GL texture name, and
 * keeps the facts needed to draw it. The other init paths prepare pixels and a format, then pass
 * through initWithMipmaps, which checks sizes and lengths, replaces the GL name, uploads level by
 * level and resets the descriptive fields. Because of that reset, callers that know the real alpha
 * facts write them after it returns. A table keyed by pixel format supplies the GL enums, bits per
 * pixel and the compressed and alpha flags used throughout. Sampling changes and region updates
 * work on the texture already made.
 */
#include "ember/renderer/Texture2D.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "ember/base/Log.h"
#include "ember/platform/Device.h"
#include "ember/platform/FontDefinition.h"
#include "ember/platform/Image.h"
#include "ember/renderer/Configuration.h"
#include "ember/renderer/GLDispatch.h"
#include "ember/renderer/GLProgram.h"
#include "ember/renderer/GLProgramCache.h"
#include "ember/renderer/GLStateCache.h"
#include "ember/renderer/PixelConversion.h"
#include "ember/renderer/RenderHost.h"

namespace ember {

namespace {

constexpr GLenum kNoGLEnum = ~GLenum(0);
// GL_BGRA of the BGRA8888 extension; GL ES 2.0's header does not name it.
constexpr GLenum kGLBGRA = 0x80E1;
// These four enums come from the PVRTC extension, so the core ES 2.0 header does not define them
// either.
constexpr GLenum kGLCompressedRGBPVRTC4 = 0x8C00;
constexpr GLenum kGLCompressedRGBPVRTC2 = 0x8C01;
constexpr GLenum kGLCompressedRGBAPVRTC4 = 0x8C02;
constexpr GLenum kGLCompressedRGBAPVRTC2 = 0x8C03;

// AUTO keeps an image's own format and leaves text as RGBA8888. Each load reads the value once, so
// a later change does not touch textures already made.
std::atomic<PixelFormat> s_defaultAlphaPixelFormat{PixelFormat::AUTO};

// Column order is internal format, format, type, bits per pixel, compressed, alpha. NONE and AUTO
// have no row, so initWithMipmaps refuses them. ES 2.0 wants the internal format to equal the
// format for uncompressed uploads, which is why each such row repeats its enum. A new format needs
// a row here before it can be uploaded.
const Texture2D::PixelFormatInfoMap s_pixelFormatInfoTable = {
    {PixelFormat::BGRA8888, {kGLBGRA, kGLBGRA, GL_UNSIGNED_BYTE, 32, false, true}},
    {PixelFormat::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
    {PixelFormat::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
    {PixelFormat::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
    {PixelFormat::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
    {PixelFormat::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
    {PixelFormat::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
    {PixelFormat::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
    {PixelFormat::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
    {PixelFormat::PVRTC4, {kGLCompressedRGBPVRTC4, kNoGLEnum, kNoGLEnum, 4, true, false}},
    {PixelFormat::PVRTC4A, {kGLCompressedRGBAPVRTC4, kNoGLEnum, kNoGLEnum, 4, true, true}},
    {PixelFormat::PVRTC2, {kGLCompressedRGBPVRTC2, kNoGLEnum, kNoGLEnum, 2, true, false}},
    {PixelFormat::PVRTC2A, {kGLCompressedRGBAPVRTC2, kNoGLEnum, kNoGLEnum, 2, true, true}},
};

// The pointer leads into the constant table, so it stays valid and must not be freed. Null means
// the format has no row, and callers check for it.
const Texture2D::PixelFormatInfo* infoFor(PixelFormat format)
{
    const auto found = s_pixelFormatInfoTable.find(format);
    return found == s_pixelFormatInfoTable.end() ? nullptr : &found->second;
}

// "a/b/Texture2D.cpp" gives "Texture2D.cpp", and a path without a slash comes back whole. The
// result points into the argument, so it lives only as long as that does.
const char* fileNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The device's alignment code: high nibble vertical (1 top, 3 centre,
// 2 bottom), low nibble horizontal (1 left, 3 centre, 2 right). -1 for an
// unknown vertical alignment; an unknown horizontal one counts as right.
int deviceAlignmentCode(TextVAlignment vertical, TextHAlignment horizontal)
{
    // The two nibbles are combined with OR: CENTER with LEFT gives 0x30 | 0x1 = 0x31.
    int code = 0;
    switch (vertical) {
    case TextVAlignment::TOP: code = 0x10; break;
    case TextVAlignment::CENTER: code = 0x30; break;
    case TextVAlignment::BOTTOM: code = 0x20; break;
    default: return -1;
    }
    switch (horizontal) {
    case TextHAlignment::LEFT: return code | 0x1;
    case TextHAlignment::CENTER: return code | 0x3;
    default: return code | 0x2;
    }
}

// Without a host the factor is 1, so scaling text or dividing a content size leaves the numbers as
// they are.
float hostContentScaleFactor()
{
    const RenderHost* host = RenderHost::get();
    return host ? host->getContentScaleFactor() : 1.0f;
}

// Refuses (with a log line) sizes the GPU cannot hold. Until the GPU facts
// are gathered (when the GL view is installed) the limit is 0 and every
// size is refused: nothing can be uploaded before there is a GL to take it.
bool fitsMaxTextureSize(int width, int height, const char* what)
{
    const Configuration* configuration = Configuration::getInstance();
    const int maxSize = configuration ? configuration->getMaxTextureSize() : 0;
    if (maxSize <= 0) {
        log("Texture2D: %s of %d x %d is refused: the GPU's maximum texture size is not known yet", what, width,
            height);
        return false;
    }
    // Each side is compared on its own and a side equal to the limit passes: with a limit of 4096,
    // 4096 x 4096 fits and 4097 x 1 does not.
    if (width > maxSize || height > maxSize) {
        log("Texture2D: %s of %d x %d is larger than the GPU's maximum texture size %d x %d", what, width, height,
            maxSize, maxSize);
        return false;
    }
    return true;
}

} // namespace

// Holds the texture-wide insets in capInsetSize and the per-frame ones in the map. The keys are
// plain pointers that are compared but not followed here, and an entry stays until
// removeSpriteFrameCapInset erases it or the texture is destroyed.
struct Texture2D::NinePatchInfo
{
    NinePatchInfo() { capInsetMap.max_load_factor(1.0f); }

    Rect capInsetSize;
    std::unordered_map<SpriteFrame*, Rect> capInsetMap;
};

Texture2D::Texture2D() = default;

// The GL name is deleted here, so the last release has to happen while the GL context is current.
// A texture that was not uploaded has name 0 and makes no GL delete call.
Texture2D::~Texture2D()
{
    safeRelease(_alphaTexture);
    safeRelease(_shaderProgram);
    delete _ninePatchInfo;
    if (_name != 0)
        GL::deleteTexture(_name);
}

// --- uploads ----------------------------------------------------------------

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int count, PixelFormat format, int pixelsWide,
                                int pixelsHigh)
{
    // The checks down to the level lengths come before any GL change, so a refused call leaves an
    // earlier texture and its fields as they were. Past them the old name is deleted, and a level
    // that then fails does not bring it back.
    if (!mipmaps || count < 1)
        return false;
    const PixelFormatInfo* info = infoFor(format);
    if (!info)
        return false;

    if (info->compressed) {
        const Configuration* configuration = Configuration::getInstance();
        if (!configuration || !(configuration->supportsPVRTC() || configuration->supportsETC() ||
                                configuration->supportsS3TC() || configuration->supportsATITC()))
            return false;
    }
    if (pixelsWide < 1 || pixelsHigh < 1) {
        log("Texture2D: cannot upload a texture of %d x %d pixels", pixelsWide, pixelsHigh);
        return false;
    }
    if (!fitsMaxTextureSize(pixelsWide, pixelsHigh, "an upload"))
        return false;

    // GL reads a full level from every uncompressed address: a short buffer
    // would be read past its end. Rows are tightly packed (see the unpack
    // alignment below). A null address asks for uninitialised storage.
    {
        // 64-bit sizes keep the product from overflowing: 32768 x 32768 pixels at 32 bits need
        // 4294967296 bytes, more than an int holds.
        std::int64_t width = pixelsWide, height = pixelsHigh;
        for (int level = 0; level < count; ++level) {
            const MipmapInfo& mip = mipmaps[level];
            // For RGB565, 10 x 10 pixels need (10 * 16 / 8) * 10 = 200 bytes. Compressed levels
            // are tested only for a negative length here, because glCompressedTexImage2D is given
            // the length itself.
            const std::int64_t needed = info->compressed ? 0 : (width * info->bpp / 8) * height;
            if (mip.len < 0 || (mip.address && mip.len < needed)) {
                log("Texture2D: level %d of %lld x %lld holds %d bytes, %lld needed", level, (long long)width,
                    (long long)height, mip.len, (long long)needed);
                return false;
            }
            // Sizes halve rounding down and stop at 1, so 5 x 3 is followed by 2 x 1 and then 1 x
            // 1. The upload loop below must step the same way, or the lengths checked would not be
            // those GL reads.
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
        }
    }

    // GL's default alignment of 4 would expect padding after rows that are not a multiple of 4
    // bytes: five RGB888 pixels take 15 bytes, and GL would step 16. This is context state, not
    // texture state, so it has to be set before the pixels are read.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(format, pixelsWide, count));

    // The name is cleared along with the delete, so the field does not keep a dead name while a
    // new one is made.
    if (_name != 0) {
        GL::deleteTexture(_name);
        _name = 0;
    }
    glGenTextures(1, &_name);
    GL::bindTexture2D(_name);

    const bool several = count > 1;
    // A mipmap filter on a texture with a single level leaves it incomplete, and ES 2.0 then
    // samples it as black. So the filter depends on the level count as well as on the antialias
    // flag, which may have been set before any texture existed.
    GLint minFilter;
    if (several)
        minFilter = _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        minFilter = _antialiasEnabled ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    // ES 2.0 requires clamping for textures whose sides are not powers of two; with a repeating
    // wrap they would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // An error left by earlier work must not be taken for an upload failure.
    if (const GLenum pending = glGetError(); pending != GL_NO_ERROR)
        log("OpenGL error 0x%04X in %s %s %d\n", pending, fileNameOf(__FILE__), "initWithMipmaps", __LINE__);

    int width = pixelsWide;
    int height = pixelsHigh;
    for (int level = 0; level < count; ++level) {
        const MipmapInfo& mip = mipmaps[level];
        if (info->compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, level, info->internalFormat, width, height, 0, mip.len,
                                   mip.address);
        } else {
            glDispatch.texImage2D(GL_TEXTURE_2D, level, GLint(info->internalFormat), width, height, 0, info->format,
                                  info->type, mip.address);
        }
        // Checking after each level lets the log name the one that failed. The return comes before
        // the fields below are written, so they describe only a complete upload.
        if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
            log("Texture2D: uploading level %d of %d x %d failed with GL error 0x%04X", level, width, height,
                error);
            return false;
        }
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }

    // The size is kept in pixels; getContentSize converts it to points when asked.
    _contentSize = Size(float(pixelsWide), float(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = format;
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Raw levels say nothing about premultiplication, so false is the starting value.
    // initWithImage, initWithString and initStorageForImage set the real one after this method
    // returns; set earlier, it would be lost here.
    _hasPremultipliedAlpha = false;
    _pixelsHaveAlpha = info->alpha;
    _hasMipmaps = several;

    if (GLProgramCache* programs = GLProgramCache::getInstance())
        setGLProgram(programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    return true;
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat format, int pixelsWide,
                             int pixelsHigh, const Size& /*contentSize*/)
{
    // The level length is a 32-bit field, so a longer buffer is refused instead of being cut to a
    // wrong length.
    if (dataLen < 0 || dataLen > INT32_MAX)
        return false;
    MipmapInfo level;
    // The cast only satisfies the field's type; initWithMipmaps passes the address to GL uploads,
    // which read from it.
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = std::int32_t(dataLen);
    return initWithMipmaps(&level, 1, format, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithImage(Image* image)
{
    return initWithImage(image, getDefaultAlphaPixelFormat());
}

bool Texture2D::initWithImage(Image* image, PixelFormat format)
{
    if (!image)
        return false;
    // The path is recorded before the checks, so it names the image even when the load is then
    // refused.
    _filePath = image->getFilePath();

    const int width = image->getWidth();
    const int height = image->getHeight();
    if (!fitsMaxTextureSize(width, height, image->getFilePath().empty() ? "an image" : image->getFilePath().c_str()))
        return false;

    const PixelFormat imageFormat = image->getRenderFormat();
    const PixelFormatInfo* info = infoFor(imageFormat);
    if (!info)
        return false;
    // With the two formats equal, the conversion below is asked for the format the pixels already
    // have.
    if (format == PixelFormat::NONE || format == PixelFormat::AUTO)
        format = imageFormat;

    bool uploaded = false;
    // Images with several levels, and compressed ones, upload in their own format; the requested
    // format has no effect on them. Only uncompressed single-level pixels go through the
    // conversion.
    if (image->getNumberOfMipmaps() > 1) {
        uploaded = initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), imageFormat, width, height);
    } else if (info->compressed) {
        if (image->getDataLen() > INT32_MAX)
            return false;
        MipmapInfo level{image->getData(), std::int32_t(image->getDataLen())};
        uploaded = initWithMipmaps(&level, 1, imageFormat, width, height);
    } else {
        unsigned char* converted = nullptr;
        ssize_t convertedLen = 0;
        // The upload uses the format the converter returns rather than the one requested, because
        // that is what the buffer holds and what its length is checked against.
        const PixelFormat uploadFormat =
            convertDataToFormat(image->getData(), image->getDataLen(), imageFormat, format, &converted, &convertedLen);
        // An oversized result skips the upload but does not return, so the buffer is still freed
        // below.
        if (convertedLen <= INT32_MAX) {
            MipmapInfo level{converted, std::int32_t(convertedLen)};
            uploaded = initWithMipmaps(&level, 1, uploadFormat, width, height);
        }
        // Pointer equality tells who owns the pixels: the image keeps its own, and a separate
        // buffer is ours to free. GL has copied the pixels by the time the upload call returns.
        if (converted != image->getData())
            std::free(converted);
    }

    // Both facts come from the image and must follow the upload, which has just reset them. An
    // RGB888 image converted to RGBA4444 would count as having alpha by its upload format; info
    // still describes the image's format, so the answer stays false.
    _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    // Pixels of an image without alpha stay opaque in any format they load in.
    _pixelsHaveAlpha = info->alpha;
    return uploaded;
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition)
{
    // Null and empty text are refused before the device is asked to draw, and an earlier texture
    // is left in place.
    if (!text || text[0] == '\0')
        return false;
    const int alignment = deviceAlignmentCode(textDefinition._vertAlignment, textDefinition._alignment);
    if (alignment < 0)
        return false;

    const float scale = hostContentScaleFactor();
    // Scaling works on a copy, so the caller's definition keeps its sizes in points.
    FontDefinition scaled = textDefinition;
    // The font size is cut to a whole number: 15 at a scale of 1.5 is 22.5 and becomes 22. The
    // dimensions and the stroke are not truncated here.
    scaled._fontSize = int(float(scaled._fontSize) * scale);
    scaled._dimensions.width *= scale;
    scaled._dimensions.height *= scale;
    scaled._stroke._strokeSize *= scale;
    scaled._shadow._shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data pixels = Device::getTextureDataForText(text, scaled, alignment, width, height, premultiplied);
    if (pixels.isNull())
        return false;

    // The bytes belong to pixels, which has to outlive the upload. converted starts out as the
    // same pointer, so the free below runs only when a conversion made a new buffer.
    auto* data = pixels.getBytes();
    const ssize_t dataLen = ssize_t(pixels.getSize());
    unsigned char* converted = data;
    ssize_t convertedLen = dataLen;
    PixelFormat uploadFormat = PixelFormat::RGBA8888;
    // The device's pixels are taken as RGBA8888, so AUTO and RGBA8888 need no conversion.
    const PixelFormat wanted = getDefaultAlphaPixelFormat();
    if (wanted != PixelFormat::AUTO && wanted != PixelFormat::RGBA8888)
        uploadFormat = convertRGBA8888ToFormat(data, dataLen, wanted, &converted, &convertedLen);

    bool uploaded = false;
    if (convertedLen <= INT32_MAX) {
        MipmapInfo level{converted, std::int32_t(convertedLen)};
        uploaded = initWithMipmaps(&level, 1, uploadFormat, width, height);
    }
    if (converted != data)
        std::free(converted);

    // Set after the upload because initWithMipmaps resets it to false.
    _hasPremultipliedAlpha = premultiplied;
    return uploaded;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height)
{
    // There must be storage to write into. The region is not compared with the texture size here;
    // GL rejects one that reaches outside. True means the call was issued, and GL errors are left
    // to the caller, as uploadRows shows.
    if (_name == 0)
        return false;
    const PixelFormatInfo* info = infoFor(_pixelFormat);
    // Compressed data has no sub-image path here.
    if (!info || info->compressed || !data)
        return false;
    GL::bindTexture2D(_name);
    // The alignment left by the last upload may pad rows of this region and
    // make GL read past the caller's buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(_pixelFormat, width, 1));
    glDispatch.texSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

bool Texture2D::initStorageForImage(const Image& image, PixelFormat format)
{
    // Two formats matter here: info describes the storage to create, while imageInfo describes the
    // source pixels and decides whether the texture counts as having alpha.
    const PixelFormatInfo* imageInfo = infoFor(image.getRenderFormat());
    const PixelFormatInfo* info = infoFor(format);
    if (!imageInfo || !info || info->compressed || imageInfo->compressed || image.getNumberOfMipmaps() > 1)
        return false;
    _filePath = image.getFilePath();
    // A null address with length 0 passes the length check, which measures only levels that have
    // an address. The texture's contents are undefined until uploadRows has covered every row.
    MipmapInfo storage{nullptr, 0};
    if (!initWithMipmaps(&storage, 1, format, image.getWidth(), image.getHeight()))
        return false;
    _hasPremultipliedAlpha = image.hasPremultipliedAlpha();
    _pixelsHaveAlpha = imageInfo->alpha;
    return true;
}

std::size_t Texture2D::rowBytes() const
{
    // 100 pixels of RGB565 take 100 * 16 / 8 = 200 bytes. Before an upload the width and the bits
    // per pixel are both 0, so the result is 0.
    return std::size_t(_pixelsWide) * getBitsPerPixel() / 8;
}

bool Texture2D::uploadRows(const unsigned char* rows, int firstRow, int count)
{
    // The band must end within the texture: at a height of 100, four rows from row 96 fit and five
    // do not.
    if (!rows || firstRow < 0 || count < 1 || firstRow + count > _pixelsHigh)
        return false;
    if (!updateWithData(rows, 0, firstRow, _pixelsWide, count))
        return false;
    // updateWithData does not look at GL errors, so the check is made here, where the rows can be
    // named in the log.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        log("Texture2D: uploading rows %d to %d of \"%s\" failed with GL error 0x%04X", firstRow,
            firstRow + count - 1, _filePath.c_str(), error);
        return false;
    }
    return true;
}

// --- conversion -------------------------------------------------------------

PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen)
{
    // A negative length is passed on as 0, since a plain cast to size_t would make it huge. When
    // the converter hands back the input pointer, the caller's own length is reported instead of
    // outLength.
    std::size_t outLength = 0;
    const PixelFormat result =
        convertPixels(data, dataLen > 0 ? std::size_t(dataLen) : 0, originFormat, format, outData, &outLength);
    *outDataLen = *outData == data ? dataLen : ssize_t(outLength);
    return result;
}

PixelFormat Texture2D::convertRGBA8888ToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat format,
                                               unsigned char** outData, ssize_t* outDataLen)
{
    return convertDataToFormat(data, dataLen, PixelFormat::RGBA8888, format, outData, outDataLen);
}

// --- sampling ---------------------------------------------------------------

void Texture2D::setAliasTexParameters()
{
    if (!_antialiasEnabled)
        return;
    // The flag changes even when there is no GL texture yet; initWithMipmaps reads it when it
    // picks the filters.
    _antialiasEnabled = false;
    if (_name == 0)
        return;
    GL::bindTexture2D(_name);
    // The minifying filter has to match the level count, as in initWithMipmaps. Magnifying has no
    // mipmap variants, so its filter is the same either way.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void Texture2D::setAntiAliasTexParameters()
{
    // An unchanged setting returns early and saves the bind and both parameter calls.
    if (_antialiasEnabled)
        return;
    _antialiasEnabled = true;
    if (_name == 0)
        return;
    GL::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// --- static state -----------------------------------------------------------

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format)
{
    s_defaultAlphaPixelFormat.store(format);
}

PixelFormat Texture2D::getDefaultAlphaPixelFormat()
{
    return s_defaultAlphaPixelFormat.load();
}

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    return s_pixelFormatInfoTable;
}

// --- fields -----------------------------------------------------------------

unsigned int Texture2D::getBitsPerPixel() const
{
    const PixelFormatInfo* info = infoFor(_pixelFormat);
    return info ? unsigned(info->bpp) : 0u;
}

bool Texture2D::hasAlpha() const
{
    return _pixelsHaveAlpha || _alphaTexture;
}

Size Texture2D::getContentSize() const
{
    // Worked out on each call, so it follows a change of scale factor: 200 pixels are 100 points
    // at a factor of 2.
    return _contentSize / hostContentScaleFactor();
}

void Texture2D::setGLProgram(GLProgram* program)
{
    safeAssign(_shaderProgram, program);
}

void Texture2D::setAlphaTexture(Texture2D* alphaTexture)
{
    // Since null returns early, this method can replace a companion but cannot remove one.
    if (!alphaTexture)
        return;
    // Releases an earlier companion instead of leaking it.
    safeAssign(_alphaTexture, alphaTexture);
    _hasPremultipliedAlpha = true;
}

// --- nine-patch -------------------------------------------------------------

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    // The record is made by the first add, for a frame or for the whole texture, and lasts until
    // the destructor. isContain9PatchInfo therefore stays true even after the frames' entries are
    // removed.
    if (!_ninePatchInfo)
        _ninePatchInfo = new NinePatchInfo;
    if (!spriteFrame)
        _ninePatchInfo->capInsetSize = capInsets;
    else
        _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
}

void Texture2D::removeSpriteFrameCapInset(SpriteFrame* spriteFrame)
{
    // Only a frame's own entry goes; the texture-wide insets remain. A null frame erases nothing,
    // because null is not stored as a key.
    if (_ninePatchInfo)
        _ninePatchInfo->capInsetMap.erase(spriteFrame);
}

Rect Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const
{
    if (!_ninePatchInfo)
        return Rect::ZERO;
    // find leaves the map unchanged for an unknown frame, where operator[] would add an entry.
    // Such a frame falls through to the texture-wide insets.
    if (spriteFrame) {
        const auto found = _ninePatchInfo->capInsetMap.find(spriteFrame);
        if (found != _ninePatchInfo->capInsetMap.end())
            return found->second;
    }
    return _ninePatchInfo->capInsetSize;
}

std::string Texture2D::getDescription() const
{
    char text[256];
    std::snprintf(text, sizeof text, "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                  _name, long(_pixelsWide), long(_pixelsHigh), double(_maxS), double(_maxT));
    return text;
}

} // namespace ember
