/*
 * Unpacks zlib and gzip streams of unknown size by growing an output buffer, and EMZ containers
 * whose header states the size up front. The two inflateMemory forms reduce inflateWithHint's
 * status to a length, while inflateEMZBuffer checks the header, undoes the protection if marked,
 * and unpacks in one call. The protection key lives in one shared, mutex-guarded keystream object:
 * setting a key installs a fresh object, and the first decode that uses it computes the words. A
 * key must therefore be set before protected data is decoded.
 */
#include "ember/base/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace ember {

namespace {

constexpr ssize_t kEMZHeaderSize = 16;
// Protection starts at the length field, the header's last four bytes, so the magic, compression
// type and version stay readable without the key.
constexpr ssize_t kEMZProtectedOffset = 12;

// Window bits 15 plus 32: zlib recognises a zlib or a gzip header by itself.
constexpr int kAutoDetectWindowBits = 15 + 32;

constexpr size_t kKeystreamWords = 1024;
constexpr size_t kDenseWords = 512;
constexpr size_t kSparseStride = 64;

// A key and the words derived from it. A once_flag cannot be reset, so a new key needs a new
// object.
struct Keystream
{
    uint32_t key[4] = {};
    std::once_flag built;
    std::array<uint32_t, kKeystreamWords> words = {};
};

// The current key's keystream. Replaced as a whole when the key changes, so a
// decode that already holds the old one finishes with it undisturbed.
std::mutex gKeystreamMutex;
std::shared_ptr<Keystream> gKeystream;

uint32_t readBigEndian16(const unsigned char* p)
{
    return (uint32_t(p[0]) << 8) | uint32_t(p[1]);
}

uint32_t readBigEndian32(const unsigned char* p)
{
    // Widening comes first because a byte of 0x80 or more, shifted left by 24, would overflow a
    // signed int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The published XXTEA block cipher (encryption direction).
void xxteaEncrypt(uint32_t* v, size_t n, const uint32_t key[4])
{
    constexpr uint32_t kDelta = 0x9e3779b9;
    // A single word has no neighbour to mix with, and for n of 0 the index n - 1 would wrap
    // around.
    if (n < 2)
        return;
    // Small blocks get more rounds: 2 words give 32, the 1024-word keystream gives 6.
    unsigned rounds = unsigned(6 + 52 / n);
    uint32_t sum = 0;
    // z is the word before the current one and y the word after it, with the block treated as a
    // ring: the last word precedes the first.
    uint32_t z = v[n - 1];
    uint32_t y;
    do {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
            z = v[p];
        }
        y = v[0];
        v[n - 1] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
        z = v[n - 1];
    } while (--rounds);
}

// Returns the installed keystream, built on first use, or null when no key is set. The pointer is
// copied under the mutex but the words are computed outside it, so a key change need not wait for
// a build; call_once makes simultaneous first users share one.
std::shared_ptr<const Keystream> currentKeystream()
{
    std::shared_ptr<Keystream> keystream;
    {
        std::lock_guard lock(gKeystreamMutex);
        keystream = gKeystream;
    }
    if (!keystream)
        return nullptr;
    std::call_once(keystream->built, [&keystream] {
        keystream->words.fill(0);
        xxteaEncrypt(keystream->words.data(), keystream->words.size(), keystream->key);
    });
    return keystream;
}

// Works on bytes so that callers need not hold 4-byte aligned data: an EMZ
// file buffer may start anywhere.
void applyKeystream(const Keystream& keystream, unsigned char* bytes, size_t wordCount)
{
    // Counts the words changed, not their positions: data word 512 uses keystream word 512, but
    // data word 576 uses 513. After 1023 it wraps to 0.
    size_t next = 0;
    auto xorWord = [&](size_t index) {
        uint32_t word;
        std::memcpy(&word, bytes + index * 4, 4);
        word ^= keystream.words[next];
        std::memcpy(bytes + index * 4, &word, 4);
        next = (next + 1) % kKeystreamWords;
    };
    const size_t dense = std::min(wordCount, kDenseWords);
    for (size_t i = 0; i < dense; ++i)
        xorWord(i);
    // Past the first 512 words only every 64th is changed. XOR is its own inverse, so the same
    // pass protects and unprotects.
    for (size_t i = kDenseWords; i < wordCount; i += kSparseStride)
        xorWord(i);
}

} // namespace

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length)
{
    return buffer && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

// Demanding the whole 16-byte header lets inflateEMZBuffer read its fields without further length
// checks.
bool ZipUtils::isEMZBuffer(const unsigned char* buffer, ssize_t length)
{
    return buffer && length >= kEMZHeaderSize && buffer[0] == 'C' && buffer[1] == 'C' && buffer[2] == 'Z' &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

ssize_t ZipUtils::inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out)
{
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

ssize_t ZipUtils::inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint)
{
    if (!out)
        return 0;
    ssize_t outLength = 0;
    const int status = inflateWithHint(in, inLength, out, &outLength, outLengthHint);
    if (status != Z_OK) {
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    // An empty stream also returns 0, but with *out non-null, so the pointer tells success from
    // failure.
    return outLength;
}

int ZipUtils::inflateWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength,
                              ssize_t outLengthHint)
{
    if (!out || !outLength)
        return Z_STREAM_ERROR;
    *out = nullptr;
    *outLength = 0;
    if (!in || inLength <= 0)
        return Z_DATA_ERROR;

    size_t bufferSize = outLengthHint > 0 ? size_t(outLengthHint) : size_t(kDefaultInflateHint);
    auto* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (!buffer)
        return Z_MEM_ERROR;

    // zlib counts with unsigned int, so input and room beyond 4 GiB are fed
    // in slices.
    const unsigned char* nextIn = in;
    size_t inLeft = size_t(inLength);
    size_t produced = 0;
    auto feedInput = [&](z_stream& stream) {
        const size_t slice = std::min<size_t>(inLeft, UINT_MAX);
        stream.next_in = const_cast<Bytef*>(nextIn);
        stream.avail_in = uInt(slice);
        nextIn += slice;
        inLeft -= slice;
    };
    // The buffer and its size are captured by reference, so after a realloc this points zlib into
    // the new block, behind the bytes already produced.
    auto offerRoom = [&](z_stream& stream) {
        stream.next_out = buffer + produced;
        stream.avail_out = uInt(std::min<size_t>(bufferSize - produced, UINT_MAX));
    };

    z_stream stream{};
    feedInput(stream);
    offerRoom(stream);
    int status = inflateInit2(&stream, kAutoDetectWindowBits);
    if (status != Z_OK) {
        std::free(buffer);
        return status;
    }

    for (;;) {
        const uInt roomBefore = stream.avail_out;
        status = inflate(&stream, Z_NO_FLUSH);
        produced += roomBefore - stream.avail_out;

        if (status == Z_STREAM_END) {
            status = Z_OK;
            break;
        }
        // There is no dictionary to supply, so a stream asking for one counts as bad data.
        if (status == Z_NEED_DICT) {
            status = Z_DATA_ERROR;
            break;
        }
        // Z_BUF_ERROR with room to write means no progress is possible: the
        // input ran out before the stream's end marker. Growing the buffer
        // would not help and would loop until allocation fails.
        if (status != Z_OK)
            break;

        if (stream.avail_in == 0 && inLeft > 0)
            feedInput(stream);
        if (stream.avail_out == 0) {
            // Room can also run out because a slice was capped at UINT_MAX; only a full buffer
            // doubles, for example from 256 KiB to 512 KiB.
            if (produced == bufferSize) {
                // Doubling beyond SSIZE_MAX would allow a length that the signed result cannot
                // hold.
                if (bufferSize > size_t(SSIZE_MAX) / 2) {
                    status = Z_MEM_ERROR;
                    break;
                }
                auto* grown = static_cast<unsigned char*>(std::realloc(buffer, bufferSize * 2));
                // A failed realloc leaves the old block valid; it is freed after the loop.
                if (!grown) {
                    status = Z_MEM_ERROR;
                    break;
                }
                buffer = grown;
                bufferSize *= 2;
            }
            offerRoom(stream);
        }
    }

    inflateEnd(&stream);
    if (status != Z_OK) {
        std::free(buffer);
        return status;
    }
    *out = buffer;
    *outLength = ssize_t(produced);
    return Z_OK;
}

int32_t ZipUtils::inflateEMZBuffer(unsigned char* buffer, ssize_t length, unsigned char** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!isEMZBuffer(buffer, length))
        return -1;

    const uint32_t compressionType = readBigEndian16(buffer + 4);
    const uint32_t version = readBigEndian16(buffer + 6);
    if (compressionType != 0)
        return -1;

    if (buffer[3] == '!') {
        if (version > 2)
            return -1;
    } else {
        if (version != 0)
            return -1;
        const auto keystream = currentKeystream();
        if (!keystream)
            return -1;
        // Only whole words are decoded: of 18 bytes from offset 12 on, 16 are covered and 2 stay
        // as stored. The 'p' mark is not rewritten, so a second call on the same buffer would
        // apply the keystream again.
        applyKeystream(*keystream, buffer + kEMZProtectedOffset, size_t(length - kEMZProtectedOffset) / 4);
    }

    // Read only now, because in a protected container the length field itself is covered by the
    // keystream.
    const uint32_t expected = readBigEndian32(buffer + 12);
    const size_t streamLength = size_t(length - kEMZHeaderSize);
    // Both limits apply before anything is allocated. The division rounds down, so a 100-byte
    // stream may claim up to 104231 bytes, and 104232 is refused.
    if (expected > kMaxEMZLength || expected / kMaxDeflateRatio > streamLength)
        return -1;

    // malloc(0) may give null; one spare byte keeps an empty result valid.
    auto* unpacked = static_cast<unsigned char*>(std::malloc(std::max<size_t>(expected, 1)));
    if (!unpacked)
        return -1;
    uLongf unpackedLength = expected;
    const int status = uncompress(unpacked, &unpackedLength, buffer + kEMZHeaderSize, uLong(streamLength));
    // A stream shorter than the header claims would leave an uninitialised tail.
    if (status != Z_OK || unpackedLength != expected) {
        std::free(unpacked);
        return -1;
    }
    *out = unpacked;
    return int32_t(expected);
}

bool ZipUtils::decodeProtectedEMZ(uint32_t* data, ssize_t count)
{
    const auto keystream = currentKeystream();
    if (!keystream)
        return false;
    // With a key set, null data or a count of 0 or less changes nothing and still returns true.
    if (data && count > 0)
        applyKeystream(*keystream, reinterpret_cast<unsigned char*>(data), size_t(count));
    return true;
}

void ZipUtils::setEMZProtectionKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3)
{
    auto keystream = std::make_shared<Keystream>();
    keystream->key[0] = k0;
    keystream->key[1] = k1;
    keystream->key[2] = k2;
    keystream->key[3] = k3;
    // The object is complete before the lock is taken, so other threads see either the old key or
    // the whole new one.
    std::lock_guard lock(gKeystreamMutex);
    gKeystream = std::move(keystream);
}

void ZipUtils::clearEMZProtectionKey()
{
    std::lock_guard lock(gKeystreamMutex);
    gKeystream.reset();
}

bool ZipUtils::hasEMZProtectionKey()
{
    std::lock_guard lock(gKeystreamMutex);
    return gKeystream != nullptr;
}

} // namespace ember
