/*
 * Drives the shared audio manager through modes, mute, interruptions, loss of focus and files that
 * cannot play, and checks the music channel, the session and the OpenAL context after each move.
 * The first call of manager() in a test creates the singleton, so anything that must shape its
 * start, such as other audio or a configured mode, is set before that. Completion is delivered on
 * the main thread and needs pumping, while playback runs in real time, so the tests poll or sleep.
 * The base fixture ends the manager after each test.
 */
#include <gtest/gtest.h>

#include <AL/alc.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "AudioTestSupport.h"
#include "ember/audio/AuAudioManager.h"
#include "ember/audio/AuConstants.h"
#include "ember/audio/AuNotificationCenter.h"
#include "ember/audio/AuSoundEngine.h"
#include "ember/audio/linux/AuAudioSession.h"

namespace ember::audio {
namespace {

class AudioManagerTest : public test::AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // Four seconds of stereo, long enough that the track is still running when a test looks at
        // it.
        ASSERT_TRUE(test::writeSound(file("bgm_title.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100,
                                     test::constantFrames(44100 * 4, {3000, 3000})));
        // 4410 frames at 44100 Hz last 0.1 s, so tests that wait for the end finish quickly.
        ASSERT_TRUE(test::writeSound(file("jingle.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100,
                                     test::constantFrames(4410, {500})));
    }

    AuAudioManager* manager()
    {
        AuAudioManager* shared = AuAudioManager::sharedManager();
        // GoogleTest's ASSERT macros return without a value and cannot be used in a function that
        // returns one, hence EXPECT here.
        EXPECT_NE(shared, nullptr);
        return shared;
    }
    AuAudioSession& session() { return AuAudioSession::sharedInstance(); }
};

TEST_F(AudioManagerTest, TheModePicksTheCategoryAndWhetherMusicPlays)
{
    using Category = AuSessionCategory;
    // Only mode 2 looks at other audio: with it the category is Ambient and there is no music,
    // without it SoloAmbient and music. The unknown modes 7 and -1 act like mode 2 in their rows,
    // yet mode() still reports the number that was passed in.
    struct Case
    {
        int mode;
        bool otherAudio;
        Category category;
        bool music;
    } cases[] = {
        {0, false, Category::Ambient, false},       {1, true, Category::SoloAmbient, true},
        {2, false, Category::SoloAmbient, true},    {2, true, Category::Ambient, false},
        {3, true, Category::Playback, true},        {4, false, Category::PlayAndRecord, true},
        {7, true, Category::Ambient, false},        {-1, false, Category::SoloAmbient, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Set before the mode, so that setMode already sees it when it picks the category.
        session().setOtherAudioPlaying(c.otherAudio);
        manager()->setMode(c.mode);
        EXPECT_EQ(manager()->mode(), c.mode);
        EXPECT_EQ(session().category(), c.category);
        EXPECT_EQ(manager()->willPlayBackgroundMusic(), c.music);
    }
}

TEST_F(AudioManagerTest, StartsInModeTwoAndSaysItIsReady)
{
    int told = 0;
    // The observer has to be in place before the first manager() call, since creating the manager
    // is what posts the notice.
    const int token = AuNotificationCenter::defaultCenter().addObserver(kAuN_AudioManagerInitialised, [&] { ++told; });
    session().setOtherAudioPlaying(true);
    // Asking for the state must not create the manager; the next line does that.
    EXPECT_EQ(AuAudioManager::sharedManagerState(), AuAudioManager::kAuManagerUninitialised);
    EXPECT_EQ(manager()->mode(), AuAudioManager::kAuModeMusicUnlessOtherAudio);
    EXPECT_EQ(AuAudioManager::sharedManagerState(), AuAudioManager::kAuManagerInitialised);
    EXPECT_EQ(manager(), AuAudioManager::sharedManager());
    // The manager has been fetched several times by now, but the notice goes out only when it is
    // created.
    EXPECT_EQ(told, 1);
    // The observer holds a reference to the local counter, so it must be gone before this function
    // returns.
    AuNotificationCenter::defaultCenter().removeObserver(token);

    // Another player's music: ours loads but stays silent, effects still mix.
    manager()->playBackgroundMusic(file("bgm_title.ogg"), true);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    manager()->resumeBackgroundMusic();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    EXPECT_NE(manager()->backgroundMusic()->audioSourcePlayer(), nullptr);
}

TEST_F(AudioManagerTest, ConfiguredAndBackgroundStartsUseTheirMode)
{
    AuAudioManager::initAsynchronously(AuAudioManager::kAuModeMediaPlayback);
    // The start runs in the background, so the state is polled before the manager is used.
    EXPECT_TRUE(test::eventually(
        [] { return AuAudioManager::sharedManagerState() == AuAudioManager::kAuManagerInitialised; }));
    EXPECT_EQ(manager()->mode(), AuAudioManager::kAuModeMediaPlayback);
    // Ending the manager lets the next manager() call build a new one, which picks up the mode
    // configured in between.
    AuAudioManager::end();
    AuAudioManager::configure(AuAudioManager::kAuModeEffectsOnly);
    EXPECT_EQ(manager()->mode(), AuAudioManager::kAuModeEffectsOnly);
    AuAudioManager::end();
    // TearDown ends the manager but does not touch the configured mode, so the default is put back
    // here for the tests that expect mode 2.
    AuAudioManager::configure(AuAudioManager::kAuModeMusicUnlessOtherAudio);
}

TEST_F(AudioManagerTest, PlayingTheLoadedTrackAgainRestartsIt)
{
    manager()->playBackgroundMusic(file("bgm_title.ogg"), true);
    AuStreamPlayer* player = manager()->backgroundMusic()->audioSourcePlayer();
    ASSERT_NE(player, nullptr);
    // Lets the track pass 0.15 s first; otherwise the later check for a smaller time would hold
    // even without a restart.
    ASSERT_TRUE(test::eventually([&] { return player->currentTime() > 0.15; }));
    manager()->playBackgroundMusic(file("bgm_title.ogg"), true);
    // The same pointer shows that the loaded player was rewound, not replaced by a newly loaded
    // one.
    EXPECT_EQ(manager()->backgroundMusic()->audioSourcePlayer(), player);
    EXPECT_LT(player->currentTime(), 0.15);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    // A loop count of -1 repeats without end, and 0 plays once.
    EXPECT_EQ(player->numberOfLoops(), -1);
}

TEST_F(AudioManagerTest, MutedMusicLoadsWithoutPlayingAndStopOutranksResume)
{
    manager()->setMute(true);
    manager()->playBackgroundMusic(file("bgm_title.ogg"), false);
    AuLongAudioSource* music = manager()->backgroundMusic();
    EXPECT_EQ(music->state(), AuLongAudioSource::kAuLongAudioLoaded);
    EXPECT_EQ(music->numberOfLoops(), 0);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.0f);

    manager()->setMute(false);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 1.0f);
    // The track was loaded while muted and has not played yet. Rewinding is what starts it once
    // the mute is off.
    manager()->rewindBackgroundMusic();
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    manager()->stopBackgroundMusic();
    // Resume continues paused music only; after a stop it must do nothing.
    manager()->resumeBackgroundMusic();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, AFileThatCannotPlayLeavesAQuietChannel)
{
    ember::test::writeFile(file("broken.mp3"), "not music");
    // Opening a FIFO for reading waits for a writer: music must never hold
    // the main thread so (the window would stop and could not be closed).
    ASSERT_EQ(::mkfifo(file("pipe.mp3").c_str(), 0600), 0);
    // A link to a device that delivers zeros without end: reading it to the end would never
    // finish. Like the FIFO and the folder it is not a regular file, and all three get the same
    // message. broken.mp3 does open but holds no music.
    ASSERT_EQ(::symlink("/dev/zero", file("zero.ogg").c_str()), 0);
    ASSERT_EQ(::mkdir(file("folder.ogg").c_str(), 0700), 0);

    struct Case
    {
        const char* name;
        const char* said;
    } cases[] = {
        {"broken.mp3", "cannot play"},
        {"pipe.mp3", "the file cannot be opened"},
        {"zero.ogg", "the file cannot be opened"},
        {"folder.ogg", "the file cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest allows one stdout capture at a time, so each round closes its own before the
        // next begins.
        testing::internal::CaptureStdout();
        manager()->playBackgroundMusic(file(c.name), true);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find(std::string("audio: cannot play \"") + file(c.name)), std::string::npos) << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
        AuLongAudioSource* music = manager()->backgroundMusic();
        // The channel counts as loaded even though it has no player, so the state alone does not
        // tell whether audioSourcePlayer() can be used.
        EXPECT_EQ(music->state(), AuLongAudioSource::kAuLongAudioLoaded);
        EXPECT_EQ(music->audioSourcePlayer(), nullptr);
        EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    }
    // Pausing and resuming must cope with a channel whose player is null.
    manager()->pauseBackgroundMusic();
    manager()->resumeBackgroundMusic();
    manager()->playBackgroundMusic("", true); // a file the file utilities did not find
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, TheEndOfTheTrackReachesTheListenerOnTheMainThread)
{
    int finished = 0;
    manager()->setBackgroundMusicCompletionListener([&] { ++finished; });
    manager()->playBackgroundMusic(file("jingle.wav"), false);
    EXPECT_TRUE(test::eventually([&] {
        // The end of the track is only posted to the main thread. Without pumping inside the
        // condition the listener would not run and the wait would time out.
        pumpMainThread();
        return finished == 1;
    }));
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // After the end the position is back at the start, not at 0.1 s.
    EXPECT_LT(manager()->backgroundMusic()->audioSourcePlayer()->currentTime(), 0.01);
}

TEST_F(AudioManagerTest, ALoopingTrackPlaysOnPastItsEnd)
{
    int finished = 0;
    manager()->setBackgroundMusicCompletionListener([&] { ++finished; });
    manager()->playBackgroundMusic(file("jingle.wav"), true); // 0.1 s
    // Long enough for about four rounds of the 0.1 s track.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Pumped before the check, so that an end posted by mistake would be counted.
    pumpMainThread();
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());

    // Two more rounds, then the end.
    manager()->backgroundMusic()->setNumberOfLoops(2);
    // The counter is still 0 here, so the single call awaited below belongs to this run of three
    // rounds, about 0.3 s.
    manager()->rewindBackgroundMusic();
    EXPECT_TRUE(test::eventually([&] {
        pumpMainThread();
        return finished == 1;
    }));
}

TEST_F(AudioManagerTest, AnInterruptionPausesTheMusicAndItsEndBringsItBack)
{
    manager()->playBackgroundMusic(file("bgm_title.ogg"), true);
    // Kept to show that the end of the interruption restores this same context and not a new one.
    ALCcontext* context = manager()->soundEngine()->openALContext();
    ASSERT_EQ(alcGetCurrentContext(), context);

    session().beginInterruption();
    EXPECT_TRUE(manager()->interrupted());
    EXPECT_FALSE(session().isActive());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // A second begin without an end changes nothing.
    manager()->audioSessionInterrupted();
    EXPECT_TRUE(manager()->interrupted());

    session().endInterruption();
    EXPECT_FALSE(manager()->interrupted());
    EXPECT_TRUE(session().isActive());
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, MusicTheSessionNoLongerAllowsStaysPausedAfterAnInterruption)
{
    manager()->playBackgroundMusic(file("bgm_title.ogg"), true);
    session().beginInterruption();
    // The conditions change while the interruption lasts: in this mode other audio rules out
    // music, so its end must not simply restart what played before.
    session().setOtherAudioPlaying(true);
    manager()->setMode(AuAudioManager::kAuModeMusicUnlessOtherAudio);
    session().endInterruption();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, ARefusingSessionIsRetriedElevenTimesAndTheContextStillComesBack)
{
    std::vector<double> sleeps;
    // Replaces the real waiting, which would take 10 * 0.5 = 5 seconds, and records each pause.
    manager()->setSleepFunction([&](double seconds) { sleeps.push_back(seconds); });
    session().beginInterruption();
    session().refuseActivation(20);
    session().endInterruption();
    // Twenty refusals outlast the attempts. Ten pauses lie between eleven tries, and none follows
    // the last one.
    EXPECT_EQ(sleeps, std::vector<double>(10, 0.5));
    EXPECT_FALSE(session().isActive());
    // The context is restored even though the session stayed inactive.
    EXPECT_EQ(alcGetCurrentContext(), manager()->soundEngine()->openALContext());

    // Activation that works on the third try stops there.
    sleeps.clear();
    manager()->audioSessionInterrupted();
    session().refuseActivation(2);
    manager()->audioSessionResumed();
    EXPECT_EQ(sleeps.size(), 2u);
}

TEST_F(AudioManagerTest, AnEffectPlayedDuringAnInterruptionEndsIt)
{
    AuSoundEngine* mixer = manager()->soundEngine();
    // 4410 mono samples of two bytes each give the 8820 bytes passed below, or 0.1 s of sound.
    const std::vector<short> samples(4410, 100);
    ASSERT_TRUE(mixer->loadBufferFromData(0, samples.data(), AL_FORMAT_MONO16, 8820, 44100));
    session().beginInterruption();
    // No context: OpenAL refuses, and the bad-context notice resumes the session.
    EXPECT_EQ(mixer->playSound(0, 0, 1, 0, 1, false), kAuSourceUnavailable);
    EXPECT_FALSE(manager()->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), mixer->openALContext());
    // The call that ended the interruption lost its own sound; only a later one gets a source.
    EXPECT_NE(mixer->playSound(0, 0, 1, 0, 1, false), kAuSourceUnavailable);
}

TEST_F(AudioManagerTest, ResignBehavioursPauseOrStopTheChannels)
{
    manager()->playBackgroundMusic(file("bgm_title.ogg"), true);
    AuLongAudioSource* music = manager()->backgroundMusic();
    manager()->setResignBehavior(AuAudioManager::kAuResignPauseResume, true);
    manager()->applicationWillResignActive();
    EXPECT_EQ(session().category(), AuSessionCategory::Ambient);
    // A pause by the system is flagged apart from the user's own, and the flag is cleared when the
    // application becomes active and the music goes on.
    EXPECT_TRUE(music->systemPaused());
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(manager()->audioSourceForChannel(1)->stopped());
    manager()->applicationDidBecomeActive();
    EXPECT_EQ(session().category(), AuSessionCategory::SoloAmbient);
    EXPECT_FALSE(music->systemPaused());
    EXPECT_TRUE(music->isPlaying());

    manager()->setResignBehavior(AuAudioManager::kAuResignStop, true);
    manager()->applicationWillResignActive();
    EXPECT_TRUE(music->stopped());
    manager()->applicationDidBecomeActive();
    // Stopped music stays silent on return, unlike paused music.
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioManagerTest, ChannelsAreOnlyTheTwo)
{
    EXPECT_EQ(manager()->audioSourceForChannel(0), manager()->backgroundMusic());
    EXPECT_FALSE(manager()->audioSourceForChannel(1)->backgroundMusic());
    EXPECT_EQ(manager()->audioSourceForChannel(2), nullptr);
    // Loading into a channel that does not exist yields null and no source.
    EXPECT_EQ(manager()->audioSourceLoad(file("jingle.wav"), 2), nullptr);
    AuLongAudioSource* second = manager()->audioSourceLoad(file("jingle.wav"), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->audioSourceFilePath(), file("jingle.wav"));
}

} // namespace
} // namespace ember::audio
