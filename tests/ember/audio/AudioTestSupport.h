// What the sound tests share: OpenAL Soft's null output (no device needed),
// sound fixtures written through libsndfile or byte by byte, a loopback
// output whose mixed samples can be read, and the engine torn down between
// tests.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ember/platform/TempDir.h"

namespace ember::audio {
class AuSoundEngine;
}

namespace ember::audio::test {

// Interleaved 16-bit frames of a constant value per channel.
std::vector<short> constantFrames(int frames, std::vector<short> channelValues);
// A sine of the given amplitude and frequency, mono.
std::vector<short> sineFrames(int frames, int rate, double hertz, double amplitude);

// Writes samples through libsndfile in `format` (SF_FORMAT_*); false on failure.
bool writeSound(const std::string& path, int format, int channels, int rate, const std::vector<short>& samples);

// A RIFF WAVE image with the given chunks, for headers libsndfile would never write.
struct WaveChunk
{
    std::string id;
    std::string body;
    int64_t claimedSize = -1; // the size written in the header; -1 for the body's size
};
std::string riffImage(const std::vector<WaveChunk>& chunks, const char* magic = "RIFF");
std::string fmtBody(int tag, int channels, int rate, int bits, int blockAlign = -1);

// Mixed stereo frames of a loopback output.
std::vector<int16_t> renderFrames(AuSoundEngine* engine, int frames);
// Largest absolute sample of the left (0) or right (1) channel.
int peak(const std::vector<int16_t>& stereo, int channel);

// Waits (a bounded while, in small steps) for the condition; returns it.
bool eventually(const std::function<bool()>& condition, int timeoutMs = 3000);

// Resets the sound engine, the session and the output kind around each test
// and gives it a folder for its files.
class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Uses the loopback output for mixers made after this call.
    void useLoopback();
    // Runs what the players posted to the main thread.
    void pumpMainThread();
    std::string file(const std::string& name) const { return folder.file(name); }

    ember::test::TempDir folder;
    std::vector<std::string> _savedSearchPaths;
};

} // namespace ember::audio::test
