// Shared helpers for the image tests.
#pragma once

#include "ember/platform/Image.h"
#include "ember/platform/image/ImageCapabilities.h"
#include "ImageFixtures.h"

namespace ember::test {

// Owns one reference to its image and gives it back in the destructor. Don't copy a holder: both
// copies would release the same image.
struct ImageHolder
{
    Image* image = new Image();
    ~ImageHolder() { image->release(); }
    Image* operator->() const { return image; }
};

inline bool load(ImageHolder& holder, const Bytes& bytes)
{
    return holder->initWithImageData(bytes.data(), ssize_t(bytes.size()));
}

inline Bytes pixelsOf(const Image* image)
{
    return Bytes(image->getData(), image->getData() + image->getDataLen());
}

inline Bytes levelBytes(const Image* image, int level)
{
    const MipmapInfo& info = image->getMipmaps()[level];
    return Bytes(info.address, info.address + info.len);
}

// Installs a capability set for one test and restores the default after.
class ScopedCapabilities
{
public:
    explicit ScopedCapabilities(const ImageCapabilities& caps)
    {
        s_caps = caps;
        // The lambda captures nothing and reads the static copy, so one instance may live at a
        // time: a nested one would overwrite the outer set, and its destructor would clear the
        // provider for both.
        setImageCapabilitiesProvider([] { return s_caps; });
    }
    ~ScopedCapabilities() { setImageCapabilitiesProvider(nullptr); }

private:
    static inline ImageCapabilities s_caps;
};

} // namespace ember::test
