// Particle descriptions for the tests: XML property lists written by hand,
// and embedded images (PNG, compressed, base64) built in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "ember/2d/ParticleSystem.h"
#include "support/SolidPixels.h"

namespace ember::test {

// One dictionary entry: the key, the plist element name ("real",
// "integer", "string", "true", "false") and its text.
struct PlistEntry
{
    std::string key;
    std::string kind;
    // Ignored when the kind is "true" or "false", since those become empty elements.
    std::string text;
};

// Entries are written in the order given, and a repeated key is written twice. Keys and texts go
// in unescaped, so they must already be valid XML text: an '&' has to arrive as an entity.
inline std::string plistOf(const std::vector<PlistEntry>& entries)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n<dict>\n";
    for (const PlistEntry& e : entries) {
        xml += "  <key>" + e.key + "</key>\n";
        if (e.kind == "true" || e.kind == "false")
            xml += "  <" + e.kind + "/>\n";
        else
            xml += "  <" + e.kind + ">" + e.text + "</" + e.kind + ">\n";
    }
    return xml + "</dict>\n</plist>\n";
}

inline std::string base64Of(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Comparing i + 2 with the size, not i with size - 2, keeps an empty string from wrapping
    // around. The loop leaves zero, one or two bytes over.
    for (; i + 2 < bytes.size(); i += 3) {
        // The cast to uint8_t comes first because char may be signed: a byte such as 0x89 would
        // otherwise sign-extend and overwrite the bits of its neighbours.
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                           uint32_t(uint8_t(bytes[i + 2]));
        // Example: "Man" is 0x4D616E, which splits into 19, 22, 5 and 46, giving "TWFu".
        for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(v >> shift) & 63];
    }
    if (i + 1 == bytes.size()) {
        // One byte left fills two digits, the second padded with zero bits: "M" gives "TQ==".
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        // Two bytes left fill three digits: "Ma" gives "TWE=".
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// A zlib stream, or with `gzip` a gzip member.
inline std::string compressed(const std::string& bytes, bool gzip)
{
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Window bits of 15 ask for a zlib header; adding 16 asks for a gzip one. The zeroed struct
    // makes zlib use its own allocator.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The output has room for the worst case, so a single deflate call with Z_FINISH can complete
    // the stream.
    std::string out(deflateBound(&stream, uLong(bytes.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // A stream that did not finish comes back as an empty string, not as a truncated one.
    return status == Z_STREAM_END ? out : std::string();
}

// A width x height PNG of one RGBA colour.
inline std::string pngOf(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const std::vector<uint8_t> pixels = ember::test::solidPixels(width, height, r, g, b, a);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    std::string out;
    // With a null buffer libpng only reports the size needed; the second call writes the file. The
    // row stride of 0 means tightly packed rows.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        out.resize(size);
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) out.clear();
    }
    png_image_free(&image);
    return out;
}

// The bare emitter (no drawing, so no GL).
class Emitter : public ParticleSystem
{
public:
    // The pool owns the result, so callers must not delete it, unlike the one from load(). Null
    // when the initialisation fails.
    static Emitter* create(int capacity)
    {
        auto* emitter = new (std::nothrow) Emitter();
        if (!emitter->initWithTotalParticles(capacity)) {
            delete emitter;
            return nullptr;
        }
        emitter->autorelease();
        return emitter;
    }
    // A new emitter, not autoreleased, or null when loading fails.
    static Emitter* load(const std::string& plistFile)
    {
        auto* emitter = new (std::nothrow) Emitter();
        if (!emitter->initWithFile(plistFile)) {
            // Deleted directly, because no pool holds the emitter yet.
            delete emitter;
            return nullptr;
        }
        return emitter;
    }
};

} // namespace ember::test
