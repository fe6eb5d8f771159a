// The main thread's cost per frame of the sound engine while music streams
// and 16 effects play (OpenAL Soft's null output, so no device is needed and
// the mixer still runs its own thread). Music decoding and queueing happen
// on the player's worker; what is left for the main thread is the
// scheduler's pass over what the workers posted, the queries and the plays
// the game makes.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ember/audio/SimpleAudioEngine.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/2d/Director.h"
#include "ember/base/Scheduler.h"

namespace {

using ember::audio::SimpleAudioEngine;

constexpr int kEffects = 16;
constexpr float kFrameSeconds = 1.0f / 60.0f;

// Before OpenAL's first call reads its configuration.
const bool g_nullOutput = [] {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

bool writeTone(const std::string& path, int format, int channels, int seconds, double hertz)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = 44100;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<short> samples(static_cast<size_t>(44100 * seconds * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(6000.0 * std::sin(2.0 * M_PI * hertz * double(i / channels) / 44100.0));
    sf_writef_short(file, samples.data(), 44100 * seconds);
    return sf_close(file) == 0;
}

// Music and 16 looping effects, started once for every benchmark.
class PlayingScene
{
public:
    PlayingScene()
    {
        folder = std::filesystem::temp_directory_path() / "ember-audio-bench";
        std::filesystem::create_directories(folder);
        music = (folder / "bgm.ogg").string();
        effect = (folder / "se.wav").string();
        ready = g_nullOutput && writeTone(music, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 20, 220.0) &&
                writeTone(effect, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2, 880.0);
        if (!ready) return;
        scheduler = ember::Director::getInstance()->getScheduler();
        audio = SimpleAudioEngine::getInstance();
        audio->setBackgroundMusicVolume(0.7f);
        audio->setEffectsVolume(0.5f);
        audio->playBackgroundMusic(music.c_str(), true);
        for (int i = 0; i < kEffects; ++i) audio->playEffect(effect.c_str(), true);
    }
    ~PlayingScene()
    {
        SimpleAudioEngine::end();
        // No frame ever ran to let go of what the engine autoreleased.
        ember::PoolManager::getInstance()->getCurrentPool()->clear();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::string music;
    std::string effect;
    bool ready = false;
    ember::Scheduler* scheduler = nullptr;
    SimpleAudioEngine* audio = nullptr;
};

// The scene, or null after marking the benchmark skipped.
PlayingScene* scene(benchmark::State& state)
{
    static PlayingScene playing;
    if (playing.ready) return &playing;
    state.SkipWithError("cannot write the sound files");
    return nullptr;
}

// A frame in which the game asks nothing of the sound engine.
void BM_FrameWhilePlaying(benchmark::State& state)
{
    PlayingScene* playing = scene(state);
    if (!playing) return;
    for (auto _ : state) {
        playing->scheduler->update(kFrameSeconds);
        benchmark::DoNotOptimize(playing->audio->isBackgroundMusicPlaying());
    }
}
BENCHMARK(BM_FrameWhilePlaying);

// A frame that starts one more effect (cutting the oldest of the 32 sources
// once they are all in use), as a busy battle frame does.
void BM_FrameWithOneEffect(benchmark::State& state)
{
    PlayingScene* playing = scene(state);
    if (!playing) return;
    for (auto _ : state) {
        playing->scheduler->update(kFrameSeconds);
        benchmark::DoNotOptimize(playing->audio->playEffect(playing->effect.c_str(), false));
    }
}
BENCHMARK(BM_FrameWithOneEffect);

// Pausing and resuming the music: requests to its worker, never a wait on it.
void BM_MusicPauseResume(benchmark::State& state)
{
    PlayingScene* playing = scene(state);
    if (!playing) return;
    for (auto _ : state) {
        playing->audio->pauseBackgroundMusic();
        playing->audio->resumeBackgroundMusic();
    }
}
BENCHMARK(BM_MusicPauseResume);

} // namespace
