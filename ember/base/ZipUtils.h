#pragma once

#include <cstdint>
#include <sys/types.h>

namespace ember {

// Unpacks compressed data held in memory: zlib or gzip streams of unknown
// unpacked size, and EMZ containers (a 16-byte big-endian header followed by
// one zlib stream, plain or protected by a run-time key).
//
// Every unpacked buffer is allocated with malloc and owned by the caller, who
// releases it with free. Failures leave the output pointer null.
class ZipUtils
{
public:
    // First output buffer size of inflateMemory; it doubles while it is full.
    static constexpr ssize_t kDefaultInflateHint = 256 * 1024;

    // Largest unpacked length an EMZ header may claim. The header is not
    // trusted: a forged length would otherwise make us allocate up to 4 GiB
    // before a single byte is checked. 1 GiB covers a 16384 x 16384 RGBA image.
    static constexpr uint32_t kMaxEMZLength = 1u << 30;

    // Deflate never expands more than 1032 bytes per compressed byte (a
    // 258-byte match coded in two bits), so a header claiming more than that
    // for its stream is corrupt.
    static constexpr uint32_t kMaxDeflateRatio = 1032;

    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);
    static bool isEMZBuffer(const unsigned char* buffer, ssize_t length);

    // Returns the unpacked length, or 0 with *out null on failure.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint);

    // Returns a zlib status: Z_OK (0) with *out and *outLength set, or an
    // error status with *out null. A stream that ends before its end marker
    // gives Z_BUF_ERROR.
    static int inflateWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                               ssize_t* outLength, ssize_t outLengthHint);

    // Unpacks an EMZ container. Returns the unpacked length, or -1 with *out
    // null. A protected container is decoded in place, so `buffer` is changed;
    // without a key set it fails and the buffer is left as it was.
    static int32_t inflateEMZBuffer(unsigned char* buffer, ssize_t length, unsigned char** out);

    // Applies (and so also undoes) the protected-EMZ keystream to `count`
    // native-endian words in place. Returns false, leaving the data alone,
    // when no key is set.
    static bool decodeProtectedEMZ(uint32_t* data, ssize_t count);

    // The 128-bit key of protected EMZ containers. No key is built in; the
    // application sets one before loading such files. Changing the key
    // rebuilds the keystream on next use; loads already running keep the
    // keystream they started with.
    static void setEMZProtectionKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3);
    static void clearEMZProtectionKey();
    static bool hasEMZProtectionKey();
};

} // namespace ember
