/*
 * Converts pixels by turning two runtime formats into one compiled loop. convertPixels selects the
 * source type, convertFrom selects the target, and convertAll allocates the output and runs
 * readPixel and writePixel on each pixel, with the widened Pixel as the common form between them.
 * A pair that has no conversion falls out of the switches and hands the input back under its
 * source format. Callers must therefore go by the returned format, and can compare the output
 * pointer with the input to see whether there is a new buffer to free.
 */
#include "ember/renderer/PixelConversion.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ember {

namespace {

// One source pixel, widened. `luminance` is the grey value a luminance
// target takes: the stored value for I8 and AI88, Y for colour sources.
struct Pixel
{
    // Each value stays within 0 to 255, which the shifts and byte stores in writePixel rely on.
    unsigned r, g, b, a, luminance;
};

template <PixelFormat Source>
Pixel readPixel(const unsigned char* p)
{
    if constexpr (Source == PixelFormat::I8) {
        return {p[0], p[0], p[0], 255, p[0]};
    } else if constexpr (Source == PixelFormat::AI88) {
        return {p[0], p[0], p[0], p[1], p[0]};
    } else if constexpr (Source == PixelFormat::RGB888) {
        return {p[0], p[1], p[2], 255, luminanceOf(p[0], p[1], p[2])};
    } else {
        // Instantiating the template with a further source format stops the build here until a
        // branch is added for it.
        static_assert(Source == PixelFormat::RGBA8888);
        return {p[0], p[1], p[2], p[3], luminanceOf(p[0], p[1], p[2])};
    }
}

// Stores the 16-bit word in the machine's own byte order, the order in which GL reads packed short
// pixels.
void writeWord(unsigned char* p, unsigned word)
{
    const auto value = static_cast<std::uint16_t>(word);
    std::memcpy(p, &value, sizeof value);
}

// A8 from a source without an alpha channel takes the luminance: RGB888 to
// A8 gives Y, not a constant opacity.
template <PixelFormat Source, PixelFormat Target>
void writePixel(unsigned char* p, const Pixel& px)
{
    if constexpr (Target == PixelFormat::RGBA8888) {
        p[0] = px.r, p[1] = px.g, p[2] = px.b, p[3] = px.a;
    } else if constexpr (Target == PixelFormat::RGB888) {
        p[0] = px.r, p[1] = px.g, p[2] = px.b;
    } else if constexpr (Target == PixelFormat::RGB565) {
        // Keeps the top 5, 6 and 5 bits: (255, 128, 0) becomes 31 << 11 | 32 << 5 | 0, which is
        // 0xFC00.
        writeWord(p, (px.r >> 3) << 11 | (px.g >> 2) << 5 | (px.b >> 3));
    } else if constexpr (Target == PixelFormat::A8) {
        // A pure red RGB888 pixel gives (299 * 255 + 500) / 1000 = 76; AI88 and RGBA8888 pass
        // their stored alpha on.
        p[0] = Source == PixelFormat::RGB888 ? px.luminance : px.a;
    } else if constexpr (Target == PixelFormat::I8) {
        p[0] = px.luminance;
    } else if constexpr (Target == PixelFormat::AI88) {
        p[0] = px.luminance, p[1] = px.a;
    } else if constexpr (Target == PixelFormat::RGBA4444) {
        // Keeps the top four bits of each channel: (255, 128, 0, 255) becomes 0xF80F.
        writeWord(p, (px.r >> 4) << 12 | (px.g >> 4) << 8 | (px.b >> 4) << 4 | (px.a >> 4));
    } else {
        static_assert(Target == PixelFormat::RGB5A1);
        // Alpha shrinks to one bit with the cut at 128, so 127 becomes 0 and 128 becomes 1.
        writeWord(p, (px.r >> 3) << 11 | (px.g >> 3) << 6 | (px.b >> 3) << 1 | (px.a >= 128 ? 1u : 0u));
    }
}

constexpr std::size_t bytesPerPixel(PixelFormat format)
{
    return std::size_t(pixelFormatBitsPerPixel(format)) / 8;
}

template <PixelFormat Source, PixelFormat Target>
PixelFormat convertAll(const unsigned char* data, std::size_t length, unsigned char** out,
                       std::size_t* outLength)
{
    constexpr std::size_t inStep = bytesPerPixel(Source);
    constexpr std::size_t outStep = bytesPerPixel(Target);
    // Integer division drops an incomplete last pixel: 10 bytes of RGB888 are 3 pixels, giving 12
    // bytes of RGBA8888.
    const std::size_t pixels = length / inStep;
    // malloc(0) may answer null; keep one byte so an empty result is still
    // a buffer of its own.
    auto* buffer = static_cast<unsigned char*>(std::malloc(pixels * outStep > 0 ? pixels * outStep : 1));
    if (!buffer) {
        *out = const_cast<unsigned char*>(data);
        *outLength = length;
        // Returning the source format along with the input pointer makes a failed allocation look
        // the same to the caller as a pair without a conversion.
        return Source;
    }
    for (std::size_t i = 0; i < pixels; ++i)
        writePixel<Source, Target>(buffer + i * outStep, readPixel<Source>(data + i * inStep));
    *out = buffer;
    *outLength = pixels * outStep;
    return Target;
}

template <PixelFormat Source>
PixelFormat convertFrom(const unsigned char* data, std::size_t length, PixelFormat target, unsigned char** out,
                        std::size_t* outLength)
{
    // The case where target equals Source is compiled but not reached, since convertPixels handles
    // equal formats itself.
    switch (target) {
    case PixelFormat::RGBA8888: return convertAll<Source, PixelFormat::RGBA8888>(data, length, out, outLength);
    case PixelFormat::RGB888: return convertAll<Source, PixelFormat::RGB888>(data, length, out, outLength);
    case PixelFormat::RGB565: return convertAll<Source, PixelFormat::RGB565>(data, length, out, outLength);
    case PixelFormat::A8:
        // Grey data has no opacity to take: it stays I8.
        if constexpr (Source == PixelFormat::I8) break;
        else return convertAll<Source, PixelFormat::A8>(data, length, out, outLength);
    case PixelFormat::I8: return convertAll<Source, PixelFormat::I8>(data, length, out, outLength);
    case PixelFormat::AI88: return convertAll<Source, PixelFormat::AI88>(data, length, out, outLength);
    case PixelFormat::RGBA4444: return convertAll<Source, PixelFormat::RGBA4444>(data, length, out, outLength);
    case PixelFormat::RGB5A1: return convertAll<Source, PixelFormat::RGB5A1>(data, length, out, outLength);
    default: break;
    }
    *out = const_cast<unsigned char*>(data);
    *outLength = length;
    return Source;
}

} // namespace

PixelFormat convertPixels(const unsigned char* data, std::size_t length, PixelFormat source, PixelFormat target,
                          unsigned char** out, std::size_t* outLength)
{
    // Null data is passed through too: the output pointer is then null while the length is kept as
    // given.
    if (target != source && target != PixelFormat::AUTO && data) {
        switch (source) {
        case PixelFormat::I8: return convertFrom<PixelFormat::I8>(data, length, target, out, outLength);
        case PixelFormat::AI88: return convertFrom<PixelFormat::AI88>(data, length, target, out, outLength);
        case PixelFormat::RGB888: return convertFrom<PixelFormat::RGB888>(data, length, target, out, outLength);
        case PixelFormat::RGBA8888:
            return convertFrom<PixelFormat::RGBA8888>(data, length, target, out, outLength);
        default: break;
        }
    }
    *out = const_cast<unsigned char*>(data);
    *outLength = length;
    return source;
}

} // namespace ember
