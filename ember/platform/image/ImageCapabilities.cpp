/*
 * Keeps the renderer's capability callback in one atomic pointer, so it can be installed on one
 * thread and queried on another.
 */
#include "ember/platform/image/ImageCapabilities.h"

#include <atomic>

namespace ember {

namespace {
std::atomic<ImageCapabilitiesProvider> s_provider{nullptr};
}

void setImageCapabilitiesProvider(ImageCapabilitiesProvider provider)
{
    s_provider.store(provider);
}

ImageCapabilities currentImageCapabilities()
{
    // Loaded once, so the pointer tested is the pointer called.
    ImageCapabilitiesProvider provider = s_provider.load();
    return provider ? provider() : ImageCapabilities{};
}

} // namespace ember
