/*
 * Checks that fades, pans and pitch bends move a property along a curve, first as plain
 * arithmetic, then on live sources, then in rendered audio. A modifier is created over a target
 * with a curve type and start and end values; modify(progress) evaluates the curve and writes the
 * result into the target, and completion can also halt it. The tests pass progress directly, so no
 * timer is involved. The shared audio manager supplies both the effects mixer and the music
 * channels, and a rendered level is their sum.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "ember/audio/AuAudioManager.h"
#include "ember/audio/AuPropertyModifier.h"
#include "ember/base/AutoreleasePool.h"

namespace ember::audio {
namespace {

TEST(FloatInterpolator, FollowsItsCurve)
{
    constexpr int kLinear = AuFloatInterpolator::kAuInterpolationLinear;
    constexpr int kSCurve = AuFloatInterpolator::kAuInterpolationSCurve;
    constexpr int kExponential = AuFloatInterpolator::kAuInterpolationExponential;
    // Progress of 1 or more gives the end value before the type matters: type 9 matches no curve
    // and yields 0 at 0.5, yet 0.6 at 1. The S-curve values fit 3t^2 - 2t^3, so 0.25 gives 0.1875
    // - 0.03125 = 0.15625. Halfway, the falling exponential is 2^-5 = 0.03125, while the rising
    // one is 0.001 lower.
    struct Case
    {
        int type;
        float start, end, progress, value;
    } cases[] = {
        {kLinear, 1.0f, 0.0f, 0.25f, 0.75f},
        {kLinear, 1.0f, 0.0f, 1.0f, 0.0f},
        {kLinear, 1.0f, 0.0f, 7.0f, 0.0f},
        {kLinear, 1.0f, 0.0f, -0.5f, 1.5f}, // below 0 is not clamped
        {kLinear, 1.0f, 0.0f, NAN, 0.0f},
        {kSCurve, 0.0f, 1.0f, 0.5f, 0.5f},
        {kSCurve, 0.0f, 1.0f, 0.25f, 0.15625f},
        {kExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        {kExponential, 0.0f, 1.0f, 0.5f, 0.03025f},
        {kExponential, 1.0f, 0.0f, 0.5f, 0.03125f},
        {kExponential, 1.0f, 0.0f, 0.0f, 1.0f},
        {9, 0.3f, 0.6f, 0.5f, 0.0f},
        {9, 0.3f, 0.6f, 1.0f, 0.6f},
    };
    for (const Case& c : cases) {
        const AuFloatInterpolator curve(c.type, c.start, c.end);
        EXPECT_NEAR(curve.interpolate(c.progress), c.value, 1e-6f)
            << "type " << c.type << " from " << c.start << " to " << c.end << " at " << c.progress;
    }
}

class PropertyModifierTest : public test::AudioTest
{
};

TEST_F(PropertyModifierTest, AFadeOverTimeDrivesTheMasterGainAlongItsCurve)
{
    AuSoundEngine* mixer = AuAudioManager::sharedManager()->soundEngine();
    AuSoundEngineFader* fade =
        AuSoundEngineFader::create(mixer, AuFloatInterpolator::kAuInterpolationSCurve, 1.0f, 0.0f);
    ASSERT_NE(fade, nullptr);
    // Two seconds at 10 steps a second, on a clock the test drives.
    const float duration = 2.0f;
    // Progress stays below 1 inside the loop, so the separate modify(1.0f) after it is what brings
    // the gain to exactly the end value.
    for (float elapsed = 0.0f; elapsed < duration; elapsed += 0.1f) {
        fade->modify(elapsed / duration);
        EXPECT_NEAR(mixer->masterGain(), fade->interpolator().interpolate(elapsed / duration), 1e-6f);
    }
    fade->modify(1.0f);
    EXPECT_FLOAT_EQ(mixer->masterGain(), 0.0f);

    // A completed fader can be given new values and used again; the next modify works from them:
    // 0.2 + 0.5 x (0.8 - 0.2) = 0.5.
    fade->setStartValue(0.2f);
    fade->setEndValue(0.8f);
    fade->setInterpolationType(AuFloatInterpolator::kAuInterpolationLinear);
    fade->modify(0.5f);
    EXPECT_FLOAT_EQ(mixer->masterGain(), 0.5f);
}

TEST_F(PropertyModifierTest, ACompletedMusicFadePausesTheMusicSoItCanResume)
{
    ASSERT_TRUE(test::writeSound(file("bgm.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050,
                                 test::constantFrames(22050 * 3, {2000})));
    AuAudioManager* manager = AuAudioManager::sharedManager();
    manager->playBackgroundMusic(file("bgm.ogg"), true);
    AuLongAudioSource* music = manager->backgroundMusic();
    AuLongAudioSourceFader* fade =
        AuLongAudioSourceFader::create(music, AuFloatInterpolator::kAuInterpolationExponential, 1.0f, 0.0f);
    fade->setStopTargetWhenComplete(true);
    fade->modify(0.5f);
    EXPECT_NEAR(music->volume(), 0.03125f, 1e-6f);
    EXPECT_TRUE(music->isPlaying());
    // The exponential alone would leave 2^-10, about 0.001, so completion has to write the end
    // value itself. The stop flag then pauses the channel instead of stopping it, which is what
    // lets resumeBackgroundMusic continue below.
    fade->modify(1.0f);
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
    EXPECT_TRUE(music->paused());
    EXPECT_FALSE(music->stopped());
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(PropertyModifierTest, SoundSourceModifiersDriveGainPanAndPitch)
{
    AuSoundEngine* mixer = AuAudioManager::sharedManager()->soundEngine();
    // One second of mono audio: 44100 samples of 2 bytes each are the 88200 bytes passed to the
    // load.
    const std::vector<short> samples(44100, 1000);
    ASSERT_TRUE(mixer->loadBufferFromData(0, samples.data(), AL_FORMAT_MONO16, 88200, 44100));
    AuSoundSource* sound = mixer->soundSourceForSound(0, 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->play());

    // Type 0 acts as the linear curve here: the pan is -1 + 0.75 x 2 = 0.5 and the pitch is 1 +
    // 0.5 x 1 = 1.5.
    AuSoundSourcePanner* pan = AuSoundSourcePanner::create(sound, 0, -1.0f, 1.0f);
    pan->modify(0.75f);
    EXPECT_FLOAT_EQ(sound->pan(), 0.5f);
    AuSoundSourcePitchBender* bend = AuSoundSourcePitchBender::create(sound, 0, 1.0f, 2.0f);
    bend->modify(0.5f);
    EXPECT_FLOAT_EQ(sound->pitch(), 1.5f);
    AuSoundSourceFader* fade = AuSoundSourceFader::create(sound, 0, 1.0f, 0.0f);
    fade->setStopTargetWhenComplete(true);
    fade->modify(0.5f);
    EXPECT_FLOAT_EQ(sound->gain(), 0.5f);
    EXPECT_TRUE(sound->isPlaying());
    fade->modify(1.0f);
    EXPECT_FALSE(sound->isPlaying());
    // The modifiers hold the sound until the pool lets go of them.
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Plays constant signals, so a single peak value shows how much each channel contributes to the
// mix.
class MusicMixTest : public test::AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // The loopback output is chosen before the manager and its mixer are fetched, because the
        // tests pull the mixed frames themselves through renderFrames.
        useLoopback();
        ASSERT_TRUE(test::writeSound(file("loud.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                                     test::constantFrames(44100 * 10, {4000, 4000})));
        ASSERT_TRUE(test::writeSound(file("soft.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                                     test::constantFrames(44100 * 10, {1000, 1000})));
        manager = AuAudioManager::sharedManager();
        mixer = manager->soundEngine();
    }

    // Waits for the players to queue, for OpenAL's gain ramps to pass, then
    // measures the left channel. Renders in slices the workers keep ahead of.
    int steadyLevel()
    {
        for (AuLongAudioSource* channel : {manager->audioSourceForChannel(0), manager->audioSourceForChannel(1)}) {
            AuStreamPlayer* player = channel->audioSourcePlayer();
            // A channel has no player until something is loaded into it, and the tests that use
            // one channel leave the other empty.
            if (!player) continue;
            // Volume, pause and play requests reach OpenAL on the worker.
            const bool applied = player->waitUntilApplied(std::chrono::seconds(10));
            // The wait above also covers a player that was just paused, so that its pause takes
            // effect before rendering. Such a player is then skipped, since its queue need not
            // fill.
            if (!player->isPlaying()) continue;
            EXPECT_TRUE(applied);
            EXPECT_TRUE(test::eventually([&] { return player->bufferedSeconds() > 0.3; }, 10000));
        }
        // These frames are thrown away to get past the ramps. At 44100 Hz, 4096 + 512 frames last
        // about 0.1 seconds, well within the 0.3 seconds queued.
        test::renderFrames(mixer, 4096);
        return test::peak(test::renderFrames(mixer, 512), 0);
    }

    AuAudioManager* manager = nullptr;
    AuSoundEngine* mixer = nullptr;
};

TEST_F(MusicMixTest, MusicVolumeIsItsOwnAndTheEffectsGainLeavesItAlone)
{
    manager->playBackgroundMusic(file("loud.wav"), true);
    EXPECT_NEAR(steadyLevel(), 4000, 80);
    mixer->setMasterGain(0.25f); // the effects volume
    EXPECT_NEAR(steadyLevel(), 4000, 80);
    // The result is 4000 x 0.5 = 2000 although the effects gain is still 0.25; applying both would
    // give 500.
    manager->backgroundMusic()->setVolume(0.5f);
    EXPECT_NEAR(steadyLevel(), 2000, 80);
    manager->setMute(true);
    EXPECT_LE(steadyLevel(), 2);
}

TEST_F(MusicMixTest, TwoChannelsCrossfade)
{
    AuLongAudioSource* outgoing = manager->backgroundMusic();
    AuLongAudioSource* incoming = manager->audioSourceForChannel(1);
    manager->playBackgroundMusic(file("loud.wav"), true);
    incoming->load(file("soft.wav"));
    // The incoming track starts silent, so the first measurement is the outgoing 4000 alone.
    incoming->setVolume(0.0f);
    incoming->play();
    EXPECT_NEAR(steadyLevel(), 4000, 80);

    auto* fadeOut = AuLongAudioSourceFader::create(outgoing, AuFloatInterpolator::kAuInterpolationLinear, 1.0f, 0.0f);
    auto* fadeIn = AuLongAudioSourceFader::create(incoming, AuFloatInterpolator::kAuInterpolationLinear, 0.0f, 1.0f);
    fadeOut->setStopTargetWhenComplete(true);
    struct Step
    {
        float progress;
        int level; // 4000 x out + 1000 x in
    } steps[] = {{0.25f, 3250}, {0.5f, 2500}, {1.0f, 1000}};
    // Both faders get the same progress before each measurement. At 0.25 the mix is 4000 x 0.75 +
    // 1000 x 0.25 = 3250; at 1 the outgoing channel is paused and only the 1000 remains.
    for (const Step& step : steps) {
        fadeOut->modify(step.progress);
        fadeIn->modify(step.progress);
        EXPECT_NEAR(steadyLevel(), step.level, 80) << step.progress;
    }
    EXPECT_TRUE(outgoing->paused());
    EXPECT_TRUE(incoming->isPlaying());
}

TEST_F(MusicMixTest, AnInterruptionSilencesEverythingUntilItEnds)
{
    manager->playBackgroundMusic(file("soft.wav"), true);
    const std::vector<short> effect = test::constantFrames(44100 * 10, {2000, 2000});
    ASSERT_TRUE(mixer->loadBufferFromData(0, effect.data(), AL_FORMAT_STEREO16,
                                          static_cast<int>(effect.size() * sizeof(short)), 44100));
    // The looping effect at 2000 and the music at 1000 add up to 3000, so a level back at 3000
    // after the interruption proves that both returned.
    mixer->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    EXPECT_NEAR(steadyLevel(), 3000, 100);

    AuAudioSession::sharedInstance().beginInterruption();
    EXPECT_LE(steadyLevel(), 2);
    AuAudioSession::sharedInstance().endInterruption();
    EXPECT_NEAR(steadyLevel(), 3000, 100);
}

} // namespace
} // namespace ember::audio
