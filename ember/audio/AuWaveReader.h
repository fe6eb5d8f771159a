// Linear PCM from a RIFF WAVE image: the reader behind most effects. Only
// what OpenAL can take as it is: little-endian integer PCM of 8 or 16 bits
// with one or two channels. Every size in the file is checked against the
// bytes actually there, so a lying header is refused, never overread.
#pragma once

#include <AL/al.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ember::audio {

// A whole sound ready for an OpenAL buffer: interleaved frames, 8-bit
// unsigned or 16-bit signed, in the machine's byte order.
struct AuPcmData
{
    std::vector<unsigned char> bytes;
    ALenum format = 0; // AL_FORMAT_MONO8 ... AL_FORMAT_STEREO16
    int frequency = 0; // Hz
};

// Fills `pcm` and returns true, or returns false with the reason in `error`.
// A data chunk with a partial frame at its end is cut to whole frames.
bool readLinearPcmWave(const unsigned char* data, size_t size, AuPcmData& pcm, std::string& error);

// The OpenAL format for that layout; 0 when OpenAL has none.
ALenum openALFormat(int channels, int bitsPerSample);

} // namespace ember::audio
