/*
 * Exercises the effects mixer directly: a table of buffers addressed by id, and a fixed set of
 * OpenAL sources divided into groups that plays draw from. A load fills a buffer entry, playSound
 * picks a source from a group and returns its OpenAL name or a failure code, and the tests then
 * read the source or listener state back from OpenAL. Engines come from create() owned by the
 * autorelease pool, so a fixture that keeps one retains it. The later fixtures choose the output
 * device before creating the engine, since creation already tries to open it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>

#include "AudioTestSupport.h"
#include "ember/audio/AuConstants.h"
#include "ember/audio/AuNotificationCenter.h"
#include "ember/audio/AuSoundEngine.h"
#include "ember/audio/AuSoundSource.h"
#include "ember/audio/linux/AuOutputDevice.h"
#include "ember/base/AutoreleasePool.h"

namespace ember::audio {
namespace {

class SoundEngineTest : public test::AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        makeEngine();
    }
    void TearDown() override
    {
        // The engine is let go before the base fixture tears down the audio environment it was
        // created in.
        safeRelease(engine);
        AudioTest::TearDown();
    }

    // Replaces the current engine with a fresh one, which also resets the buffer table and the
    // source groups. The retain keeps it alive when a test clears the autorelease pool to free its
    // sound sources.
    void makeEngine()
    {
        safeRelease(engine);
        engine = AuSoundEngine::create();
        ASSERT_NE(engine, nullptr);
        engine->retain();
    }

    // Loads `seconds` of a stereo constant (left, right) into the id.
    bool loadConstant(int soundId, float seconds, short left = 8000, short right = 8000, int rate = 44100)
    {
        // The frames are interleaved, so the byte count covers both channels: 10 seconds at 44100
        // Hz are 441000 frames, 882000 samples and 1764000 bytes.
        const auto samples = test::constantFrames(static_cast<int>(seconds * rate), {left, right});
        return engine->loadBufferFromData(soundId, samples.data(), AL_FORMAT_STEREO16,
                                          static_cast<int>(samples.size() * sizeof(short)), rate);
    }

    AuSoundEngine* engine = nullptr;
};

TEST_F(SoundEngineTest, ComesUpWithThirtyTwoSourcesInOneGroup)
{
    EXPECT_TRUE(engine->functioning());
    EXPECT_EQ(engine->sourceTotal(), 32);
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_FLOAT_EQ(engine->masterGain(), 1.0f);
}

TEST_F(SoundEngineTest, SourcesAreHandedOutInTurnAndTheOldestIsCut)
{
    ASSERT_TRUE(loadConstant(0, 10.0f));
    std::vector<uint32_t> ids;
    // The 33rd play finds the 32 sources busy with ten-second sounds and takes over the one used
    // first, so its id equals ids[0].
    for (int i = 0; i < 33; ++i) ids.push_back(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
    EXPECT_EQ(std::set<uint32_t>(ids.begin(), ids.begin() + 32).size(), 32u);
    EXPECT_EQ(ids[32], ids[0]);
    EXPECT_NE(ids[0], kAuSoundNotPlayed);
    EXPECT_NE(ids[0], kAuSourceUnavailable);

    ALint state = 0;
    alGetSourcei(ids[0], AL_SOURCE_STATE, &state);
    // The source is playing again because the last play restarted it with a new sound.
    EXPECT_EQ(state, AL_PLAYING);
}

TEST_F(SoundEngineTest, PlaysThatCannotSoundSayWhy)
{
    ASSERT_TRUE(loadConstant(0, 1.0f));
    // Two codes tell the failures apart: kAuSoundNotPlayed when the sound itself is missing or
    // switched off, kAuSourceUnavailable when the group cannot supply a source.
    EXPECT_EQ(engine->playSound(1, 0, 1, 0, 1, false), kAuSoundNotPlayed);  // nothing loaded there
    EXPECT_EQ(engine->playSound(-1, 0, 1, 0, 1, false), kAuSoundNotPlayed); // outside the table
    EXPECT_EQ(engine->playSound(500, 0, 1, 0, 1, false), kAuSoundNotPlayed);
    EXPECT_EQ(engine->playSound(0, 3, 1, 0, 1, false), kAuSourceUnavailable); // no such group

    engine->setEnabled(false);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kAuSoundNotPlayed);
    engine->setEnabled(true);

    // True blocks the group until it is called with false.
    EXPECT_FALSE(engine->sourceGroupEnabled(0));
    // The buffer is loaded and the mixer enabled at this point, so the refusal can only come from
    // the blocked group.
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kAuSoundNotPlayed);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_FALSE(engine->sourceGroupEnabled(0));
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), kAuSoundNotPlayed);
    // An unknown group gives the same answer as an unblocked one, so false does not prove that the
    // group exists.
    EXPECT_FALSE(engine->sourceGroupEnabled(7)) << "no such group";
}

TEST_F(SoundEngineTest, BlockingAGroupStopsItsSounds)
{
    ASSERT_TRUE(loadConstant(0, 10.0f));
    // The sound loops, so it cannot end by itself, and AL_STOPPED must come from blocking the
    // group.
    const uint32_t id = engine->playSound(0, 0, 1, 0, 1, true);
    engine->setSourceGroupEnabled(0, true);
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
}

TEST_F(SoundEngineTest, ANonInterruptibleGroupNeverCutsASound)
{
    ASSERT_TRUE(loadConstant(0, 10.0f));
    // The groups share the 32 sources as 2 + 30. Buffer 0 was loaded before the split and stays
    // playable after it.
    ASSERT_TRUE(engine->defineSourceGroups({2, 30}));
    engine->setSourceGroupNonInterruptible(0, true);
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), kAuSourceUnavailable);
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), kAuSourceUnavailable);
    // Both sources of the group are busy with ten-second sounds. An interruptible group would cut
    // the older one here; this one refuses the play.
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kAuSourceUnavailable);
    // The other group still plays.
    EXPECT_NE(engine->playSound(0, 1, 1, 0, 1, false), kAuSourceUnavailable);
}

TEST_F(SoundEngineTest, GroupsBeyondTheSourceTableAreRefused)
{
    testing::internal::CaptureStdout();
    // 20 + 13 asks for 33 sources, one more than there are, while 20 + 12 fits exactly. A refused
    // request leaves the existing grouping in place, so the total is still 1 afterwards.
    EXPECT_FALSE(engine->defineSourceGroups({20, 13}));
    EXPECT_FALSE(engine->defineSourceGroups({-1, 4}));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("source groups asking for"), std::string::npos);
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    EXPECT_TRUE(engine->defineSourceGroups({20, 12}));
    EXPECT_EQ(engine->sourceGroupTotal(), 2u);
}

TEST_F(SoundEngineTest, ASoundSourceHoldsItsSlotUntilReleased)
{
    ASSERT_TRUE(loadConstant(0, 10.0f));
    // With two sources in the group, holding one leaves a single source for plays, which makes the
    // reservation visible.
    ASSERT_TRUE(engine->defineSourceGroups({2}));
    AuSoundSource* held = engine->soundSourceForSound(0, 0);
    ASSERT_NE(held, nullptr);
    held->retain();
    EXPECT_EQ(held->soundId(), 0);
    EXPECT_FLOAT_EQ(held->durationInSeconds(), 10.0f);
    // Only the other slot is left for the group's plays.
    const uint32_t first = engine->playSound(0, 0, 1, 0, 1, false);
    const uint32_t second = engine->playSound(0, 0, 1, 0, 1, false);
    // The second play has to cut the first and reuse its source, because the held slot is passed
    // over even though it is not playing.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, held->sourceId());

    held->release();
    // The release drops only the reference taken above. The pool still has its own, and the slot
    // stays reserved until that one goes too.
    PoolManager::getInstance()->getCurrentPool()->clear();
    std::set<uint32_t> names;
    for (int i = 0; i < 2; ++i) names.insert(engine->playSound(0, 0, 1, 0, 1, false));
    // Two plays landing on two different sources prove that the slot is back in rotation.
    EXPECT_EQ(names.size(), 2u);
}

TEST_F(SoundEngineTest, ASoundSourceKeepsItsSettingsAndMutes)
{
    ASSERT_TRUE(loadConstant(0, 10.0f));
    AuSoundSource* sound = engine->soundSourceForSound(0, 0);
    ASSERT_NE(sound, nullptr);
    sound->setPitch(1.5f);
    sound->setPan(-0.5f);
    sound->setGain(0.25f);
    sound->setLooping(true);
    EXPECT_FLOAT_EQ(sound->pitch(), 1.5f);
    EXPECT_FLOAT_EQ(sound->pan(), -0.5f);
    EXPECT_TRUE(sound->looping());
    EXPECT_TRUE(sound->play());
    EXPECT_TRUE(sound->isPlaying());

    sound->setMute(true);
    // gain() reports the chosen gain even while muted, and a gain set during the mute is the one
    // in force afterwards.
    EXPECT_FLOAT_EQ(sound->gain(), 0.25f);
    sound->setGain(0.5f);
    sound->setMute(false);
    EXPECT_FLOAT_EQ(sound->gain(), 0.5f);

    sound->setEnabled(false);
    EXPECT_FALSE(sound->isPlaying());
    // A disabled source stops at once and also refuses to start again, unlike a muted one.
    EXPECT_FALSE(sound->play());
}

TEST_F(SoundEngineTest, MuteRestoresTheMasterGain)
{
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    // Starting from -1 keeps a query that wrote nothing from passing as a muted listener.
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    // The mute acts on the OpenAL listener gain only; masterGain() goes on reporting the stored
    // value, which the unmute writes back.
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMasterGain(0.25f); // kept for the unmute
    engine->setMute(false);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.25f);
}

TEST_F(SoundEngineTest, PauseAndResumeActOnlyOnWhatTheyShould)
{
    ASSERT_TRUE(loadConstant(0, 10.0f));
    const uint32_t playing = engine->playSound(0, 0, 1, 0, 1, false);
    const uint32_t stopped = engine->playSound(0, 0, 1, 0, 1, false);
    engine->stopSound(stopped);
    auto state = [](uint32_t source) {
        ALint value = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &value);
        return value;
    };

    // alSourcePlay would start a stopped source from its beginning, so a resume must act on paused
    // sources only.
    engine->resumeSound(stopped);
    EXPECT_EQ(state(stopped), AL_STOPPED);
    engine->pauseAllSounds();
    EXPECT_EQ(state(playing), AL_PAUSED);
    EXPECT_EQ(state(stopped), AL_STOPPED);
    engine->resumeAllSounds();
    EXPECT_EQ(state(playing), AL_PLAYING);
    // Resuming the lot must not revive a sound that was stopped before the pause.
    EXPECT_EQ(state(stopped), AL_STOPPED);

    // The ids of failed plays, and names of no source of the mixer, are ignored.
    engine->stopSound(kAuSoundNotPlayed);
    engine->pauseSound(kAuSourceUnavailable);
    // A caller may pass on whatever playSound returned without checking it first; a failure code
    // must not touch a sound that is playing.
    EXPECT_EQ(state(playing), AL_PLAYING);
    engine->stopAllSounds();
    EXPECT_EQ(state(playing), AL_STOPPED);
}

TEST_F(SoundEngineTest, TheBufferTableGrowsToFitTheId)
{
    // The table starts at 64 entries and grows to the next multiple of 16 that holds the id: 63
    // fits as it is, 64 needs 65 entries and gets 80, and 200 needs 201 and gets 208.
    struct Case
    {
        int id;
        int total;
    } cases[] = {{63, 64}, {64, 80}, {79, 80}, {80, 96}, {200, 208}};
    for (const Case& c : cases) {
        // A new engine for each case puts the table back to 64 entries, so one case's growth
        // cannot hide the next one's.
        makeEngine();
        EXPECT_TRUE(loadConstant(c.id, 0.01f)) << c.id;
        EXPECT_EQ(engine->bufferTotal(), c.total) << c.id;
        EXPECT_TRUE(engine->validateBufferId(c.id));
    }
    EXPECT_FALSE(loadConstant(-1, 0.01f));
    testing::internal::CaptureStdout();
    // Ids start at 0, so the limit itself is the first id that is refused.
    EXPECT_FALSE(loadConstant(AuSoundEngine::kMaxBufferTotal, 0.01f));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("beyond the mixer's"), std::string::npos);
}

TEST_F(SoundEngineTest, DurationsComeFromByteCounts)
{
    std::vector<unsigned char> data(176400, 0x80);
    // Seconds are bytes / (channels x bytes per sample x frequency): 176400 / (2 x 2 x 44100) = 1,
    // and 11025 / (1 x 1 x 22050) = 0.5.
    struct Case
    {
        ALenum format;
        int bytes;
        int frequency;
        float seconds;
    } cases[] = {
        {AL_FORMAT_STEREO16, 176400, 44100, 1.0f},
        {AL_FORMAT_MONO16, 88200, 44100, 1.0f},
        {AL_FORMAT_STEREO8, 44100, 22050, 1.0f},
        {AL_FORMAT_MONO8, 11025, 22050, 0.5f},
    };
    for (const Case& c : cases) {
        // The cases load into the same id, so each load must replace the size, format and
        // frequency left by the one before.
        ASSERT_TRUE(engine->loadBufferFromData(5, data.data(), c.format, c.bytes, c.frequency));
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(5), c.seconds);
        EXPECT_EQ(engine->bufferSizeInBytes(5), c.bytes);
        EXPECT_EQ(engine->bufferFrequencyInHertz(5), c.frequency);
    }
    // An id inside the table with nothing loaded answers -1, which cannot be mistaken for a real
    // size or length.
    EXPECT_EQ(engine->bufferSizeInBytes(6), -1);
    EXPECT_EQ(engine->bufferFrequencyInHertz(6), -1);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(6), -1.0f);
}

TEST_F(SoundEngineTest, UnloadingStopsTheSoundsAndEmptiesTheEntry)
{
    ASSERT_TRUE(loadConstant(3, 10.0f));
    const uint32_t id = engine->playSound(3, 0, 1, 0, 1, true);
    // OpenAL will not delete a buffer that is still attached to a source, so unloading has to stop
    // the looping sound first.
    EXPECT_TRUE(engine->unloadBuffer(3));
    EXPECT_EQ(engine->bufferLoadState(3), AuSoundEngine::kAuBufferEmpty);
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    EXPECT_EQ(engine->playSound(3, 0, 1, 0, 1, false), kAuSoundNotPlayed);
    // A new table holds ids 0 to 63, so 64 lies just outside it.
    EXPECT_FALSE(engine->unloadBuffer(64));

    // A failed load marks the entry, and the next load cleans and retries it.
    EXPECT_FALSE(engine->loadBufferFromData(3, nullptr, AL_FORMAT_MONO16, 0, 44100));
    EXPECT_EQ(engine->bufferLoadState(3), AuSoundEngine::kAuBufferFailed);
    EXPECT_TRUE(loadConstant(3, 0.1f));
}

TEST_F(SoundEngineTest, LoadsFilesInTheBackground)
{
    ASSERT_TRUE(test::writeSound(file("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050,
                                 test::constantFrames(22050, {100})));
    std::atomic<int> completions{0};
    const int token =
        AuNotificationCenter::defaultCenter().addObserver(kAuN_AsynchLoadComplete, [&] { ++completions; });
    // The batch mixes a short name, a missing file and a full path. Id 70 lies beyond the initial
    // 64 entries, so the table has to grow for it even though its file fails.
    engine->loadBuffersAsynchronously({{0, "a.wav"}, {70, "missing.wav"}, {2, file("a.wav")}});
    EXPECT_TRUE(test::eventually([&] { return completions.load() == 1; }));
    // The observer refers to a local counter, so it is removed before the test returns.
    AuNotificationCenter::defaultCenter().removeObserver(token);
    // Progress counts files dealt with, not files loaded: it reaches 1 although one of the three
    // failed.
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 1.0f);
    EXPECT_TRUE(engine->validateBufferId(2));
    EXPECT_EQ(engine->bufferLoadState(70), AuSoundEngine::kAuBufferFailed);
}

// Creates no engine in its setup, because each test has to select the missing device first.
class SoundEngineWithoutDeviceTest : public test::AudioTest
{
};

TEST_F(SoundEngineWithoutDeviceTest, StaysSilentAndSaysSoOnce)
{
    AuOutputDevice::setKind(AuOutputDevice::Kind::None);
    testing::internal::CaptureStdout();
    AuSoundEngine* engine = AuSoundEngine::create();
    ASSERT_NE(engine, nullptr);
    const std::vector<short> samples(100, 0);
    // This load fails for want of a device. It falls inside the capture together with create(), so
    // the single message checked below covers both calls.
    EXPECT_FALSE(engine->loadBufferFromData(0, samples.data(), AL_FORMAT_MONO16, 200, 44100));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(engine->functioning());
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kAuSoundNotPlayed);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    // Settings are remembered without a device, so a gain read back is the gain that was set.
    engine->setMasterGain(0.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->stopAllSounds();
    const size_t first = output.find("no sound device");
    EXPECT_NE(first, std::string::npos) << output;
    // Searching again from just past the first match shows that the message does not occur twice.
    EXPECT_EQ(output.find("no sound device", first + 1), std::string::npos) << output;
}

// A device that appears later (a sound server started after the game) is
// found by the first load after the retry interval; the loads before it,
// however many, try nothing.
TEST_F(SoundEngineWithoutDeviceTest, TriesAtStartThenAtMostOncePerRetryInterval)
{
    AuSoundEngine::Clock::time_point clock{};
    // The mixer reads time through this function, so advancing the local clock passes the retry
    // interval without waiting.
    AuSoundEngine::setTimeSource([&clock] { return clock; });
    AuOutputDevice::setKind(AuOutputDevice::Kind::None);
    testing::internal::CaptureStdout();
    AuSoundEngine* engine = AuSoundEngine::create();
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->functioning());

    AuOutputDevice::setKind(AuOutputDevice::Kind::Loopback);
    const std::vector<short> samples(100, 0);
    auto load = [&] { return engine->loadBufferFromData(0, samples.data(), AL_FORMAT_MONO16, 200, 44100); };
    // A device is available by now, yet the clock has not moved since the try at creation, so none
    // of these loads looks for it.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(load());
    clock += AuSoundEngine::kDeviceRetryInterval - std::chrono::seconds(1);
    EXPECT_FALSE(load());
    EXPECT_FALSE(engine->functioning()) << "tried before the interval was over";
    // The clock now stands at exactly the interval, which is enough. The load that finds the
    // device also completes, so its buffer is usable straight away.
    clock += std::chrono::seconds(1);
    EXPECT_TRUE(load());
    EXPECT_TRUE(engine->functioning());
    EXPECT_TRUE(engine->validateBufferId(0));
    const std::string output = testing::internal::GetCapturedStdout();
    const size_t first = output.find("no sound device");
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find("no sound device", first + 1), std::string::npos) << output;
}

// What the player chose while there was no device (a mute, a gain, effects
// switched off) still holds once a device comes up at a later try.
TEST_F(SoundEngineWithoutDeviceTest, AMuteGainOrSwitchSetBeforeALateDeviceStillHolds)
{
    AuSoundEngine::Clock::time_point clock{};
    AuSoundEngine::setTimeSource([&clock] { return clock; });
    const std::vector<short> samples(100, 0);
    // Each pass builds its own engine, first muted and then disabled, with the gain at 0.5 in
    // both, so the two switches are tested apart.
    for (const bool muteFirst : {true, false}) {
        SCOPED_TRACE(muteFirst ? "muted" : "effects off");
        AuOutputDevice::setKind(AuOutputDevice::Kind::None);
        testing::internal::CaptureStdout();
        AuSoundEngine* engine = AuSoundEngine::create();
        ASSERT_NE(engine, nullptr);
        engine->setMasterGain(0.5f);
        if (muteFirst) engine->setMute(true);
        else engine->setEnabled(false);

        AuOutputDevice::setKind(AuOutputDevice::Kind::Loopback);
        // Creation has already used up one try, so the clock must move a whole interval before the
        // load will look for the device.
        clock += AuSoundEngine::kDeviceRetryInterval;
        EXPECT_TRUE(engine->loadBufferFromData(0, samples.data(), AL_FORMAT_MONO16, 200, 44100));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(engine->functioning());
        ALfloat listener = -1.0f;
        alGetListenerf(AL_GAIN, &listener);
        EXPECT_EQ(engine->mute(), muteFirst);
        EXPECT_EQ(engine->enabled(), muteFirst) << "switched off only in the second case";
        // The mute must reach the new listener as 0. Switching effects off refuses plays but
        // leaves the listener gain at the chosen 0.5.
        EXPECT_FLOAT_EQ(listener, muteFirst ? 0.0f : 0.5f);
        EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
        if (muteFirst) {
            EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), kAuSoundNotPlayed) << "muted, not off";
            engine->setMute(false);
            alGetListenerf(AL_GAIN, &listener);
            EXPECT_FLOAT_EQ(listener, 0.5f);
        } else {
            EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kAuSoundNotPlayed);
        }
        // The pool owns this pass's engine; clearing it releases that engine before the next pass
        // creates another.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

class SoundEngineMixTest : public SoundEngineTest
{
protected:
    void SetUp() override
    {
        // The grandparent's setup is called, not SoundEngineTest's, because that one would create
        // the engine before the loopback output is selected. The inherited teardown still releases
        // the engine.
        test::AudioTest::SetUp();
        useLoopback();
        makeEngine();
    }
};

TEST_F(SoundEngineMixTest, MixesEffectsWithTheirGainsAndTheMasterGain)
{
    // Different levels with opposite signs on the two sides would expose swapped or merged
    // channels. The peak is a magnitude, so the right side is compared with 2000.
    ASSERT_TRUE(loadConstant(0, 2.0f, 4000, -2000));
    test::renderFrames(engine, 256); // let the mixer settle
    const uint32_t id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    ASSERT_NE(id, kAuSoundNotPlayed);
    // OpenAL ramps gain changes over its next updates: measure after them.
    auto steady = [&] {
        test::renderFrames(engine, 4096);
        return test::renderFrames(engine, 512);
    };
    std::vector<int16_t> mixed = steady();
    EXPECT_NEAR(test::peak(mixed, 0), 4000, 80);
    EXPECT_NEAR(test::peak(mixed, 1), 2000, 80);

    // A second effect adds to the first.
    engine->playSound(0, 0, 1.0f, 0.0f, 0.5f, true);
    mixed = steady();
    EXPECT_NEAR(test::peak(mixed, 0), 6000, 120);

    engine->setMasterGain(0.5f);
    mixed = steady();
    EXPECT_NEAR(test::peak(mixed, 0), 3000, 80);

    engine->setMute(true);
    mixed = steady();
    EXPECT_LE(test::peak(mixed, 0), 2); // rounding only
}

} // namespace
} // namespace ember::audio
