// Feeds arbitrary bytes to the RIFF WAVE reader: lying chunk sizes, odd
// padding, missing chunks and strange formats must give a refusal, never a
// crash or a read past the end. What it accepts must be whole frames of a
// format OpenAL takes.
#include <cstddef>
#include <string>

#include "ember/audio/AuWaveReader.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    using namespace ember::audio;

    AuPcmData pcm;
    std::string error;
    if (!readLinearPcmWave(data, size, pcm, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    size_t frameBytes = 0;
    switch (pcm.format) {
    case AL_FORMAT_MONO8: frameBytes = 1; break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8: frameBytes = 2; break;
    case AL_FORMAT_STEREO16: frameBytes = 4; break;
    default: __builtin_trap();
    }
    if (pcm.bytes.size() % frameBytes != 0 || pcm.bytes.size() > size || pcm.frequency <= 0) __builtin_trap();
    return 0;
}
