// Feeds arbitrary bytes to the image loader: every format's decoder must
// refuse what it cannot read without reading or writing out of bounds.
#include "ember/platform/Image.h"
#include "ember/platform/image/ImageCapabilities.h"

#include <cstddef>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using ember::Image;

    // Small enough that a forged header cannot make a single input take
    // seconds or gigabytes; real images here are tiny.
    static const bool configured = [] {
        Image::setMaxPixelBytes(64 * 1024 * 1024);
        // Every refused input logs a line to standard output; libFuzzer
        // reports on standard error.
        if (!std::freopen("/dev/null", "w", stdout))
            return false;
        return true;
    }();
    (void)configured;

    // The last byte picks which GPU formats count as supported, so that
    // both the kept and the software-decoded paths of the containers run.
    if (size > 0) {
        static unsigned char flags = 0;
        flags = data[size - 1];
        ember::setImageCapabilitiesProvider([] {
            ember::ImageCapabilities caps;
            caps.supportsPVRTC = flags & 1;
            caps.supportsS3TC = flags & 2;
            caps.supportsATITC = flags & 4;
            caps.supportsNPOT = flags & 8;
            caps.supportsBGRA8888 = flags & 16;
            return caps;
        });
    }

    unsigned sum = 0;
    auto* image = new Image();
    if (image->initWithImageData(data, ssize_t(size))) {
        // Touch every level so that a level pointing outside its buffer is
        // caught here rather than in a GL upload.
        for (int level = 0; level < image->getNumberOfMipmaps(); ++level) {
            const ember::MipmapInfo& info = image->getMipmaps()[level];
            for (int i = 0; i < info.len; i += 61)
                sum += info.address[i];
            if (info.len > 0)
                sum += info.address[info.len - 1];
        }
        if (image->getDataLen() > 0)
            sum += image->getData()[image->getDataLen() - 1];
    }
    image->release();
    // Returning the sum keeps the reads; libFuzzer accepts only 0 or -1.
    return sum == 0xFFFFFFFFu ? -1 : 0;
}
