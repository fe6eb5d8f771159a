/*
 * Provides what the sound tests stand on: sample generators, writers for sound files and raw WAVE
 * images, a reader for mixed output, and a fixture that resets the shared audio state. A test
 * makes samples, writes them into its own folder, plays them through the engine, and then inspects
 * rendered frames or polls a condition. The fixture's SetUp and TearDown mirror each other,
 * because the managers, session and file search paths are process-wide and would otherwise carry
 * over into the next test.
 */
#include "AudioTestSupport.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "ember/audio/AuAudioManager.h"
#include "ember/audio/AuSoundEngine.h"
#include "ember/audio/SimpleAudioEngine.h"
#include "ember/audio/linux/AuAudioSession.h"
#include "ember/audio/linux/AuOutputDevice.h"
#include "ember/base/AutoreleasePool.h"
#include "ember/2d/Director.h"
#include "ember/base/Scheduler.h"
#include "ember/platform/FileUtils.h"

namespace ember::audio::test {

namespace {

// OpenAL Soft reads its configuration once, at its first call: the null
// output must be chosen before any test runs. No sound device is needed.
const bool g_nullOutput = [] {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    return true;
}();

// Writes the low byte first, as RIFF requires: 0x1234 becomes 34 12.
void putU16(std::string& out, int value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void putU32(std::string& out, int64_t value)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::vector<short> constantFrames(int frames, std::vector<short> channelValues)
{
    std::vector<short> samples;
    samples.reserve(static_cast<size_t>(frames) * channelValues.size());
    for (int i = 0; i < frames; ++i) samples.insert(samples.end(), channelValues.begin(), channelValues.end());
    return samples;
}

std::vector<short> sineFrames(int frames, int rate, double hertz, double amplitude)
{
    std::vector<short> samples(static_cast<size_t>(frames));
    // The amplitude has to stay within 32767, since a larger value does not fit the cast to short.
    for (int i = 0; i < frames; ++i)
        samples[i] = static_cast<short>(amplitude * std::sin(2.0 * M_PI * hertz * i / rate));
    return samples;
}

bool writeSound(const std::string& path, int format, int channels, int rate, const std::vector<short>& samples)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    // libsndfile counts frames, not samples: 8820 stereo samples are 4410 frames.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool written = sf_writef_short(file, samples.data(), frames) == frames;
    // Closing comes first in the condition, so the file is closed even after a short write.
    return sf_close(file) == 0 && written;
}

std::string riffImage(const std::vector<WaveChunk>& chunks, const char* magic)
{
    std::string body = "WAVE";
    for (const WaveChunk& chunk : chunks) {
        body += chunk.id;
        putU32(body, chunk.claimedSize >= 0 ? chunk.claimedSize : static_cast<int64_t>(chunk.body.size()));
        body += chunk.body;
        // Chunks start on even offsets. The padding byte is left out of the chunk's own size but
        // counts towards the outer one: a body of 5 bytes is written as 6.
        if (chunk.body.size() % 2 != 0) body += '\0';
    }
    std::string image = magic;
    // The outer size follows the bytes really written, even where a chunk claims another size. One
    // 16-byte chunk gives 4 + 8 + 16 = 28.
    putU32(image, static_cast<int64_t>(body.size()));
    return image + body;
}

std::string fmtBody(int tag, int channels, int rate, int bits, int blockAlign)
{
    // Two channels of 16 bits give 4 bytes per frame, and at 44100 Hz a byte rate of 176400.
    if (blockAlign < 0) blockAlign = channels * bits / 8;
    std::string body;
    putU16(body, tag);
    putU16(body, channels);
    putU32(body, rate);
    putU32(body, static_cast<int64_t>(rate) * blockAlign);
    putU16(body, blockAlign);
    putU16(body, bits);
    return body;
}

std::vector<int16_t> renderFrames(AuSoundEngine* engine, int frames)
{
    // Filled with zeros, so a failed render is reported and the caller still gets a buffer of the
    // expected size.
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    if (!engine || !engine->outputDevice() || !engine->outputDevice()->render(samples.data(), frames))
        ADD_FAILURE() << "no loopback output to render";
    return samples;
}

int peak(const std::vector<int16_t>& stereo, int channel)
{
    int largest = 0;
    for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2)
        largest = std::max(largest, std::abs(static_cast<int>(stereo[i])));
    return largest;
}

bool eventually(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so it runs at least once, and a success during the
    // last sleep still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void AudioTest::SetUp()
{
    ASSERT_TRUE(g_nullOutput);
    ASSERT_FALSE(folder.path().empty());
    AuOutputDevice::setKind(AuOutputDevice::Kind::System);
    AuAudioSession::sharedInstance().reset();
    FileUtils* files = FileUtils::getInstance();
    _savedSearchPaths = files->getSearchPaths();
    files->setSearchPaths({folder.path() + "/"});
}

void AudioTest::TearDown()
{
    SimpleAudioEngine::end();
    AuAudioManager::end();
    // An empty function drops a time source that a test set, along with whatever it captured.
    AuSoundEngine::setTimeSource({});
    PoolManager::getInstance()->getCurrentPool()->clear();
    AuOutputDevice::setKind(AuOutputDevice::Kind::System);
    AuAudioSession::sharedInstance().reset();
    FileUtils::getInstance()->setSearchPaths(_savedSearchPaths);
    // Forgets resolved paths, since the next test uses the same file names in another folder.
    FileUtils::getInstance()->purgeCachedEntries();
}

void AudioTest::useLoopback()
{
    AuOutputDevice::setKind(AuOutputDevice::Kind::Loopback);
}

void AudioTest::pumpMainThread()
{
    // A step of zero seconds runs the posted functions without advancing any timers.
    Director::getInstance()->getScheduler()->update(0.0f);
}

} // namespace ember::audio::test
