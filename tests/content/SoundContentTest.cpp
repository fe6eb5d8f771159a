// Sounds decode the way the game's loaders read them: WAV effects as 8- or
// 16-bit little-endian PCM of at most two channels, MP3 as 16-bit PCM;
// music loops meet themselves without a click.
#include "ContentTestSupport.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ember::content {
namespace {

struct Decoded
{
    SF_INFO info{};
    std::vector<float> samples;
};

bool decode(const std::string& path, Decoded* out)
{
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &out->info);
    if (!file) return false;
    out->samples.resize(size_t(out->info.frames) * size_t(out->info.channels));
    const sf_count_t read = sf_readf_float(file, out->samples.data(), out->info.frames);
    sf_close(file);
    return read == out->info.frames && read > 0;
}

TEST(SoundContent, SourcesListEverySound)
{
    size_t music = 0;
    for (const Sound& sound : expected().sounds) music += sound.music;
    EXPECT_EQ(music, 6u);
    EXPECT_EQ(expected().sounds.size(), 84u);
}

TEST(SoundContent, EverySoundDecodes)
{
    for (const Sound& sound : expected().sounds) {
        Decoded d;
        ASSERT_TRUE(decode(resourceDir() + "/" + sound.path, &d)) << sound.path;
        EXPECT_LE(d.info.channels, 2) << sound.path;
        if (sound.path.ends_with(".wav")) {
            const int subtype = d.info.format & SF_FORMAT_SUBMASK;
            EXPECT_TRUE(subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_U8) << sound.path;
            EXPECT_EQ(d.info.format & SF_FORMAT_ENDMASK, SF_ENDIAN_FILE) << sound.path;
            // Effects are decoded whole into memory: keep them short.
            EXPECT_LT(double(d.info.frames) / d.info.samplerate, 2.0) << sound.path;
        }
        const float peak = *std::max_element(d.samples.begin(), d.samples.end(),
                                             [](float a, float b) { return std::abs(a) < std::abs(b); });
        EXPECT_GT(std::abs(peak), 0.1f) << sound.path << " is silent";
        EXPECT_LE(std::abs(peak), 1.0f) << sound.path << " clips";
    }
}

TEST(SoundContent, MusicLoopsMeetWithoutAClickAndTheEndingLastsTheCredits)
{
    for (const Sound& sound : expected().sounds) {
        if (!sound.music) continue;
        Decoded d;
        ASSERT_TRUE(decode(resourceDir() + "/" + sound.path, &d)) << sound.path;
        const double seconds = double(d.info.frames) / d.info.samplerate;
        if (!sound.loop) {
            EXPECT_GE(seconds, 124.0) << sound.path << " ends before the credits";
            continue;
        }
        // The step across the seam is no bigger than the piece's own steps.
        std::vector<float> steps;
        for (size_t i = 1; i < d.samples.size(); ++i) steps.push_back(std::abs(d.samples[i] - d.samples[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const float typical = steps[steps.size() * 99 / 100];
        const float seam = std::abs(d.samples.front() - d.samples.back());
        EXPECT_LE(seam, typical) << sound.path;
    }
}

} // namespace
} // namespace ember::content
