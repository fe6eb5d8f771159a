// What the GPU can take, as far as the image loaders care: they keep
// compressed blocks the GPU understands and decode the rest in software.
#pragma once

namespace ember {

struct ImageCapabilities
{
    bool supportsPVRTC = false;
    bool supportsETC = false;
    bool supportsS3TC = false;
    bool supportsATITC = false;
    bool supportsNPOT = false;
    bool supportsBGRA8888 = false;
};

// Where the loaders ask. The renderer installs a provider that answers from
// the GL configuration; until then (and in tests that install none) every
// answer is false, which is also what the configuration reports before it
// has queried the GL. The provider may be called on the loader thread.
using ImageCapabilitiesProvider = ImageCapabilities (*)();

// Null restores the all-false default.
void setImageCapabilitiesProvider(ImageCapabilitiesProvider provider);
ImageCapabilities currentImageCapabilities();

} // namespace ember
