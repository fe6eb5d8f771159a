/*
 * Parses a WAVE image held in memory into samples that OpenAL can take. readLinearPcmWave() checks
 * the signature, walks the chunks until it has both a format and a data chunk, and only then
 * validates the format, so the two may come in either order. Failures pass through fail(), which
 * stores the reason and returns false for the caller to hand on. pcm is written only after every
 * check has passed.
 */
#include "ember/audio/AuWaveReader.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "ember/base/StringUtils.h"

namespace ember::audio {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kFmtMinimumSize = 16;
// Up to this size the fmt chunk holds the sub-format id, whose first two bytes, at offset 24, are
// read as the tag.
constexpr size_t kFmtExtensibleSize = 40;

uint16_t readU16(const unsigned char* p)
{
    // Built byte by byte, so neither the host's byte order nor the alignment of p matters: bytes
    // 0x44 0xAC give 0xAC44, which is 44100.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const unsigned char* p)
{
    // The casts come before the shifts because a top byte of 0x80 or more would not fit a signed
    // int when shifted by 24.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Chunk ids of a damaged file may be any bytes; the log gets printable ones.
std::string printableId(const unsigned char* id)
{
    std::string text(reinterpret_cast<const char*>(id), 4);
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '?';
    return text;
}

// Returns false in every case, so a check can set the reason and leave in one return statement.
bool fail(std::string& error, std::string reason)
{
    error = std::move(reason);
    return false;
}

struct WaveFormat
{
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

bool readFormatChunk(const unsigned char* body, uint32_t size, WaveFormat& format, std::string& error)
{
    // The reads below reach byte 15 of the body, so a shorter chunk must be refused first.
    if (size < kFmtMinimumSize) return fail(error, StringUtils::format("fmt chunk of %u bytes is too short", size));
    format.tag = readU16(body);
    format.channels = readU16(body + 2);
    format.sampleRate = readU32(body + 4);
    format.blockAlign = readU16(body + 12);
    format.bitsPerSample = readU16(body + 14);
    // The extensible layout names the real format in its sub-format id.
    if (format.tag == kFormatExtensible && size >= kFmtExtensibleSize) format.tag = readU16(body + 24);
    return true;
}

bool checkFormat(const WaveFormat& format, std::string& error)
{
    if (format.tag != kFormatPcm)
        return fail(error, StringUtils::format("format %u is not integer linear PCM", format.tag));
    if (format.channels < 1 || format.channels > 2)
        return fail(error, StringUtils::format("%u channels (one or two are supported)", format.channels));
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return fail(error, StringUtils::format("%u-bit samples (8 and 16 are supported)", format.bitsPerSample));
    // The rate ends up in the int AuPcmData::frequency, hence the upper bound.
    if (format.sampleRate == 0 || format.sampleRate > INT_MAX)
        return fail(error, StringUtils::format("sample rate %u", format.sampleRate));
    // One frame must be exactly its samples: two channels of 16 bits need a block of 4 bytes. This
    // also rules out a block size of 0, by which the caller later divides.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8)
        return fail(error, StringUtils::format("block size %u does not fit %u channels of %u bits", format.blockAlign,
                                               format.channels, format.bitsPerSample));
    return true;
}

} // namespace

// Zero doubles as the refusal value for any other channel count or sample size.
ALenum openALFormat(int channels, int bitsPerSample)
{
    if (bitsPerSample == 16) return channels == 1 ? AL_FORMAT_MONO16 : channels == 2 ? AL_FORMAT_STEREO16 : 0;
    if (bitsPerSample == 8) return channels == 1 ? AL_FORMAT_MONO8 : channels == 2 ? AL_FORMAT_STEREO8 : 0;
    return 0;
}

bool readLinearPcmWave(const unsigned char* data, size_t size, AuPcmData& pcm, std::string& error)
{
    if (size >= 4 && std::memcmp(data, "RIFX", 4) == 0) return fail(error, "big-endian WAV is not supported");
    // Twelve bytes hold "RIFF", the size and "WAVE"; the length test comes first so that memcmp
    // stays within the data.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF WAVE file");

    // The RIFF size itself is not trusted: writers that stream often leave
    // it wrong. Chunks are walked within the bytes that are there.
    WaveFormat format;
    bool haveFormat = false;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    size_t offset = 12;
    // offset never passes size, so the unsigned subtraction cannot wrap. The walk ends once both
    // chunks are found or fewer than 8 bytes are left.
    while ((!haveFormat || samples == nullptr) && size - offset >= kChunkHeaderSize) {
        const unsigned char* header = data + offset;
        const uint32_t chunkSize = readU32(header + 4);
        const size_t remaining = size - offset - kChunkHeaderSize;
        // Comparing with what remains, instead of adding chunkSize to offset first, keeps a huge
        // size from overflowing the sum.
        if (chunkSize > remaining) {
            return fail(error, StringUtils::format("the \"%s\" chunk claims %u bytes where %zu remain",
                                                   printableId(header).c_str(), chunkSize, remaining));
        }
        const std::string id(reinterpret_cast<const char*>(header), 4);
        const unsigned char* body = header + kChunkHeaderSize;
        // The first chunk of each kind counts; later duplicates and unknown ids are stepped over.
        if (id == "fmt " && !haveFormat) {
            if (!readFormatChunk(body, chunkSize, format, error)) return false;
            haveFormat = true;
        } else if (id == "data" && samples == nullptr) {
            samples = body;
            sampleBytes = chunkSize;
        }
        // Chunks are padded to an even size; a missing pad byte at the very
        // end is tolerated.
        offset += kChunkHeaderSize + chunkSize;
        // A chunk of 5 bytes is followed by one pad byte, so the next header starts 6 bytes after
        // this body began.
        if ((chunkSize & 1) != 0 && offset < size) ++offset;
    }
    if (!haveFormat) return fail(error, "no fmt chunk");
    if (samples == nullptr) return fail(error, "no data chunk");
    if (!checkFormat(format, error)) return false;
    if (sampleBytes > INT_MAX) return fail(error, StringUtils::format("%zu bytes of samples is too large", sampleBytes));

    // Drops a partial last frame: with 4-byte frames, 1003 bytes become 1000.
    sampleBytes -= sampleBytes % format.blockAlign;
    pcm.bytes.assign(samples, samples + sampleBytes);
    pcm.format = openALFormat(format.channels, format.bitsPerSample);
    pcm.frequency = static_cast<int>(format.sampleRate);
    return true;
}

} // namespace ember::audio
