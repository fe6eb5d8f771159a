// Feeds arbitrary bytes to the stream and EMZ unpackers: they must fail
// cleanly, never read or write out of bounds, and never hang growing memory.
#include "ember/base/ZipUtils.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using ember::ZipUtils;

    // An arbitrary key of the fuzzer's own, so that the protected path is
    // reached as well.
    static const bool keySet = [] {
        ZipUtils::setEMZProtectionKey(0x13579BDF, 0x2468ACE0, 0x0F1E2D3C, 0x4B5A6978);
        return true;
    }();
    (void)keySet;

    unsigned char* out = nullptr;
    ZipUtils::inflateMemoryWithHint(data, ssize_t(size), &out, 64);
    std::free(out);

    // The EMZ unpacker decodes in place, so it gets a copy of its own, sized
    // exactly so that any overread is caught.
    auto* copy = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (!copy)
        return 0;
    if (size)
        std::memcpy(copy, data, size);
    out = nullptr;
    ZipUtils::inflateEMZBuffer(copy, ssize_t(size), &out);
    std::free(out);
    std::free(copy);
    return 0;
}
