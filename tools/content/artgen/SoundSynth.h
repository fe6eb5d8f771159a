// Sound synthesis: effects from layered recipes, music from a small
// seeded composer, written as 16-bit WAV or MP3 through libsndfile.
#pragma once

#include <string>
#include <vector>

namespace artgen {

inline constexpr int kSampleRate = 44100;

using Samples = std::vector<float>;

// Renders an effect from its layers ("tone(...)", "noise(...)", ...);
// false with `error` on a malformed layer.
bool renderEffect(const std::vector<std::string>& layers, Samples* out, std::string* error);

struct MusicSpec
{
    double seconds = 30;
    double tempo = 100;
    int root = 57;
    bool minor = true;
    std::string style = "march";
    bool loop = true;
    std::string seed;
};
Samples renderMusic(const MusicSpec& spec);

// Scales the loudest sample to `peak`.
void normalise(Samples& samples, float peak);

// Mono, kSampleRate; ".mp3" names are MPEG layer III, anything else 16-bit
// PCM WAV. Written through a temporary file.
bool writeSound(const std::string& path, const Samples& samples, std::string* error);

} // namespace artgen
