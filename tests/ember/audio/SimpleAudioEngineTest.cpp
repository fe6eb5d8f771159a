/*
 * Drives the public audio facade by file name and checks the outcome in the layers beneath it: the
 * OpenAL source states, the buffer table and the music player. A play call resolves the name,
 * loads the file into a buffer id on first use and returns the OpenAL source name, which later
 * pause, resume and stop calls take. Music goes through the shared manager's background channel
 * instead. The fixture writes its sound files before it fetches the facade, and the tests look at
 * the same shared engine that the facade uses.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "ember/audio/AuAudioManager.h"
#include "ember/audio/AuBufferManager.h"
#include "ember/audio/AuConstants.h"
#include "ember/audio/AuSimpleAudioEngine.h"
#include "ember/audio/AuSoundEngine.h"
#include "ember/audio/AuSoundSource.h"
#include "ember/audio/SimpleAudioEngine.h"
#include "ember/audio/linux/AuOutputDevice.h"

namespace ember::audio {
namespace {

class SimpleAudioEngineTest : public test::AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // The click lasts five seconds so that it is still sounding while a test pauses, resumes
        // and queries it; a short one could reach AL_STOPPED by itself.
        ASSERT_TRUE(test::writeSound(file("se_click.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100,
                                     test::sineFrames(44100 * 5, 44100, 440.0, 6000.0)));
        ASSERT_TRUE(test::writeSound(file("se_other.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 22050,
                                     test::constantFrames(2205, {10, 20})));
        ASSERT_TRUE(test::writeSound(file("bgm.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100,
                                     test::constantFrames(44100 * 4, {3000, 3000})));
        audio = SimpleAudioEngine::getInstance();
        ASSERT_NE(audio, nullptr);
    }

    SimpleAudioEngine* audio = nullptr;
};

TEST_F(SimpleAudioEngineTest, VolumesAreClampedToZeroToOne)
{
    struct Case
    {
        // Finite values and infinities go to the nearer bound, while NaN, which compares false
        // with everything, has to end up as full volume.
        float given;
        float stored;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.7f, 0.7f}, {NAN, 1.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}};
    for (const Case& c : cases) {
        audio->setBackgroundMusicVolume(c.given);
        audio->setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.stored) << c.given;
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.stored) << c.given;
    }
}

TEST_F(SimpleAudioEngineTest, AMissingFileIsNotPlayedAndSaidInTheLog)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(audio->playEffect("sound/se_nothing.wav", false, 1.0f, 0.0f, 1.0f), kAuSoundNotPlayed);
    // The log quotes the name as the caller gave it, so the search includes the quotation marks.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("\"sound/se_nothing.wav\" not found"), std::string::npos);
    EXPECT_EQ(audio->playEffect(nullptr), kAuSoundNotPlayed);
}

TEST_F(SimpleAudioEngineTest, AnEffectIsLoadedOnceAndPlaysOnSourcesOfItsOwn)
{
    const uint32_t first = audio->playEffect("se_click.wav", false, 1.0f, 0.0f, 1.0f);
    const uint32_t second = audio->playEffect("se_click.wav", false, 1.0f, 0.0f, 1.0f);
    EXPECT_NE(first, kAuSoundNotPlayed);
    EXPECT_NE(first, kAuSourceUnavailable);
    // Two plays of one file share a buffer but get different sources, so stopping one leaves the
    // other alone.
    EXPECT_NE(first, second);

    AuSimpleAudioEngine* engine = AuSimpleAudioEngine::sharedEngine();
    const std::string path = file("se_click.wav");
    // With false as its second argument, bufferForFile only looks up and does not load. The full
    // path finds what was played by its short name, and the other file, never played, has no id.
    EXPECT_EQ(engine->bufferManager()->bufferForFile(path, false), 0);
    EXPECT_EQ(engine->bufferManager()->bufferForFile(file("se_other.wav"), false), kAuBufferNone);
    EXPECT_FLOAT_EQ(engine->soundEngine()->bufferDurationInSeconds(0), 5.0f);

    audio->pauseEffect(first);
    ALint state = 0;
    // The returned id is the OpenAL source name itself, so its state can be queried directly.
    alGetSourcei(first, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PAUSED);
    audio->resumeEffect(first);
    alGetSourcei(first, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    audio->stopEffect(first);
    alGetSourcei(first, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
}

TEST_F(SimpleAudioEngineTest, FreedBufferIdsAreReusedLastFreedFirst)
{
    AuBufferManager* buffers = AuSimpleAudioEngine::sharedEngine()->bufferManager();
    EXPECT_EQ(buffers->bufferForFile(file("se_click.wav"), true), 0);
    EXPECT_EQ(buffers->bufferForFile(file("se_other.wav"), true), 1);
    EXPECT_EQ(buffers->bufferForFile(file("se_click.wav"), true), 0);
    // A file that fails gives its id back at once.
    testing::internal::CaptureStdout();
    EXPECT_EQ(buffers->bufferForFile(file("nothing.wav"), true), kAuBufferNone);
    testing::internal::GetCapturedStdout();
    // The failed file had taken id 2 and returned it, so the next new file gets 2 and not 3.
    EXPECT_EQ(buffers->bufferForFile(file("bgm.ogg"), true), 2);

    // The ids go back in the order 0, then 1. The next load takes 1, the last one freed, even
    // though the click was at 0 before.
    audio->unloadEffect("se_click.wav");
    audio->unloadEffect("se_other.wav");
    EXPECT_EQ(buffers->bufferForFile(file("se_click.wav"), false), kAuBufferNone);
    audio->preloadEffect("se_click.wav");
    EXPECT_EQ(buffers->bufferForFile(file("se_click.wav"), false), 1);
}

TEST_F(SimpleAudioEngineTest, MusicPausedAtOnceResumesFromItsBeginning)
{
    audio->playBackgroundMusic("bgm.ogg", true);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // A paused track still counts as one that will play, which sets it apart from a stopped one.
    EXPECT_TRUE(audio->willPlayBackgroundMusic());

    AuStreamPlayer* player = AuAudioManager::sharedManager()->backgroundMusic()->audioSourcePlayer();
    ASSERT_NE(player, nullptr);
    // Playback may have advanced slightly before the pause took hold, so the position is checked
    // against a small bound instead of zero.
    EXPECT_LT(player->currentTime(), 0.1);
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(test::eventually([&] { return player->currentTime() > 0.05; }));
}

TEST_F(SimpleAudioEngineTest, StoppingIgnoresItsArgument)
{
    // The second pass also shows that a stopped track can be played again from the facade.
    for (bool releaseData : {true, false}) {
        audio->playBackgroundMusic("bgm.ogg", true);
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        audio->stopBackgroundMusic(releaseData);
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
        // Still loaded, and resume does nothing after a stop.
        EXPECT_NE(AuAudioManager::sharedManager()->backgroundMusic()->audioSourcePlayer(), nullptr);
        audio->resumeBackgroundMusic();
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    }
}

TEST_F(SimpleAudioEngineTest, TheShellsPauseAndResumeReachEffectsAndMusic)
{
    audio->playBackgroundMusic("bgm.ogg", true);
    const uint32_t effect = audio->playEffect("se_click.wav");
    // Music and effects are paused by separate calls; both are needed to quiet the game, and both
    // to bring it back.
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
    ALint state = 0;
    alGetSourcei(effect, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PAUSED);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
    alGetSourcei(effect, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopAllEffects();
    alGetSourcei(effect, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
}

TEST_F(SimpleAudioEngineTest, WithoutASoundDeviceEverythingStillAnswers)
{
    // The engine from SetUp is ended before the device kind changes, so that the calls below start
    // up again and find no device. Capturing begins before them because the message comes during
    // that startup.
    SimpleAudioEngine::end();
    AuOutputDevice::setKind(AuOutputDevice::Kind::None);
    testing::internal::CaptureStdout();
    audio->setEffectsVolume(0.5f);
    audio->setBackgroundMusicVolume(0.7f);
    EXPECT_EQ(audio->playEffect("se_click.wav"), kAuSoundNotPlayed);
    audio->playBackgroundMusic("bgm.ogg", true);
    // The music state follows what was requested, not what can be heard, so game code sees the
    // same answers with or without a device.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.7f);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no sound device"), std::string::npos);
}

TEST_F(SimpleAudioEngineTest, MuteAndEnableReachTheMixerAndTheMusic)
{
    AuSimpleAudioEngine* engine = AuSimpleAudioEngine::sharedEngine();
    audio->playBackgroundMusic("bgm.ogg", true);
    engine->setMute(true);
    EXPECT_TRUE(engine->soundEngine()->mute());
    EXPECT_TRUE(engine->audioManager()->backgroundMusic()->mute());
    engine->setMute(false);
    // Disabling goes further than muting: the music stops playing and new effects are refused,
    // where a mute only silences them.
    engine->setEnabled(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->playEffect("se_click.wav"), kAuSoundNotPlayed);
    engine->setEnabled(true);
    EXPECT_NE(audio->playEffect("se_click.wav"), kAuSoundNotPlayed);

    AuSoundSource* source = engine->soundSourceForFile(file("se_click.wav"));
    ASSERT_NE(source, nullptr);
    // The click is the first file this engine loads, so it has buffer id 0; a file that cannot be
    // loaded gives no source at all.
    EXPECT_EQ(source->soundId(), 0);
    EXPECT_EQ(engine->soundSourceForFile(file("nothing.wav")), nullptr);
}

} // namespace
} // namespace ember::audio
