// Feeds arbitrary bytes through the particle loader: property list to value
// map to emitter settings, the embedded image's base64, inflate and decode
// stages, then a few simulation steps. Any description must give an emitter
// or a refusal, never a crash, an overread, a runaway allocation or a
// non-finite particle count. No GL: textures are not uploaded.
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "ember/2d/ParticleSystem.h"
#include "ember/base/Value.h"
#include "ember/platform/FileUtils.h"
#include "ember/platform/Image.h"

namespace {

class FuzzEmitter : public ember::ParticleSystem
{
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using namespace ember;

    // Rejections are logged; the fuzzer's own output is enough.
    static FileUtils* files = [] {
        if (std::freopen("/dev/null", "w", stdout) == nullptr) return static_cast<FileUtils*>(nullptr);
        return FileUtils::getInstance();
    }();
    if (files == nullptr || size > 1 << 20) return 0;

    const ValueMap dictionary = files->getValueMapFromData(reinterpret_cast<const char*>(data), int(size));

    auto* emitter = new (std::nothrow) FuzzEmitter();
    if (!emitter) return 0;
    if (emitter->initEmitterWithDictionary(dictionary)) {
        const auto found = dictionary.find("textureImageData");
        if (found != dictionary.end()) {
            if (Image* image = ParticleSystem::decodeEmbeddedImage(found->second.asString())) image->release();
        }
        const auto name = dictionary.find("textureFileName");
        if (name != dictionary.end()) ParticleSystem::textureNameForDirectory(name->second.asString(), "particle/");

        // Odd steps too: the first frame's 0, a negative one, a long one.
        for (const float dt : {0.0f, 0.016f, 0.5f, -0.25f, 3.0f, 0.016f}) {
            emitter->update(dt);
            const int count = emitter->getParticleCount();
            if (count < 0 || count > emitter->getParticles().getCapacity()) __builtin_trap();
        }
        if (std::isnan(emitter->getEmissionRate())) __builtin_trap();
    }
    emitter->release();
    return 0;
}
