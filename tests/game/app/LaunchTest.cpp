// The launch: the design resolution by frame size, the command line, and a
// launch on a headless view that seeds the random source and plays the
// logo, the series splash and the title on the clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "game/shell/ShellTestSupport.h"
#include "ember/platform/Device.h"
#include "ember/platform/FrameOwner.h"
#include "ember/platform/GLView.h"
#include "ember/platform/PlatformFiles.h"
#include "ember/platform/linux/EmDirectorCaller.h"
#include "game/app/AppDelegate.h"
#include "game/app/DesignResolution.h"
#include "game/app/LaunchOptions.h"
#include "game/model/GameRandom.h"
#include "game/save/SaveFiles.h"
#include "support/LockHolder.h"

namespace {

using shelltest::ShellTest;

TEST(DesignResolutionTest, ByFrameSize)
{
    struct Case
    {
        float width, height;
        float designWidth, designHeight;
    };
    const Case cases[] = {
        {480, 320, 960, 640},
        {960, 640, 960, 640},
        {800, 600, 960, 640},
        {1136, 640, 1136, 640},
        {1334, 750, 1138.3467f, 640},
        {1280, 720, 1137.7778f, 640},
        {1024, 768, 1024, 768},
        {2048, 1536, 1024, 768},
        {2732, 2048, 853.75f, 640},
        {2224, 1668, 853.3333f, 640},
        {1280, 960, 853.3333f, 640},
        // Narrower than 4:3: the design of the 4:3 frame as wide, shown
        // whole between bars above and below.
        {1279, 960, 853.3333f, 640},
        {1280, 1024, 853.3333f, 640},
        {900, 1200, 853.3333f, 640},
        {2048, 2048, 1024, 768},
        {1024, 1536, 1024, 768},
        {600, 600, 960, 640},
        {0, 0, 960, 640},
        {640, 0, 960, 640},
    };
    for (const Case& c : cases) {
        const ember::Size design = designResolutionFor(ember::Size(c.width, c.height));
        EXPECT_NEAR(design.width, c.designWidth, 0.01f) << c.width << "x" << c.height;
        EXPECT_EQ(design.height, c.designHeight) << c.width << "x" << c.height;
    }
}

TEST(LaunchOptionsTest, ReadsTheSwitchesAndRefusesTheRest)
{
    const char* good[] = {"ostrevan",  "--headless",  "--frames", "90",         "--size",     "1334x750",
                          "--ui-dump", "/tmp/b.json", "--seed",   "4294967295", "--data-dir", "/tmp/run",
                          "--steady-frames"};
    LaunchOptions options;
    std::string error;
    ASSERT_TRUE(parseLaunchOptions(std::size(good), good, options, error)) << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 90);
    EXPECT_EQ(options.width, 1334);
    EXPECT_EQ(options.height, 750);
    EXPECT_EQ(options.uiDump, "/tmp/b.json");
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.dataFolder, "/tmp/run");
    EXPECT_TRUE(options.steadyFrames);

    const std::vector<std::vector<const char*>> bad = {
        {"ostrevan", "--headless"}, // nothing would end it
        {"ostrevan", "--frames", "0"},  {"ostrevan", "--frames", "ten"},
        {"ostrevan", "--size", "1334"}, {"ostrevan", "--size", "0x750"},
        {"ostrevan", "--seed", "-1"},   {"ostrevan", "--seed", "4294967296"},
        {"ostrevan", "--ui-dump", ""},  {"ostrevan", "--data-dir"},
        {"ostrevan", "--fullscreen"},
    };
    for (const auto& line : bad) {
        LaunchOptions refused;
        std::string why;
        EXPECT_FALSE(parseLaunchOptions(static_cast<int>(line.size()), line.data(), refused, why))
            << line.back();
        EXPECT_FALSE(why.empty());
    }
}

TEST(LaunchOptionsTest, ADataFolderHoldsTheSavesSettingsAndCaches)
{
    const char* names[] = {"EMBER_DATA_DIR", "EMBER_CONFIG_DIR", "EMBER_CACHE_DIR", "MESA_SHADER_CACHE_DIR",
                           "MESA_GLSL_CACHE_DIR"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::unsetenv("MESA_SHADER_CACHE_DIR");
    ::unsetenv("MESA_GLSL_CACHE_DIR");
    useDataFolder("/tmp/scripted-run/");
    EXPECT_STREQ(std::getenv("EMBER_DATA_DIR"), "/tmp/scripted-run/data");
    EXPECT_STREQ(std::getenv("EMBER_CONFIG_DIR"), "/tmp/scripted-run/config");
    EXPECT_STREQ(std::getenv("EMBER_CACHE_DIR"), "/tmp/scripted-run/cache");
    // The shader cache goes with the other caches...
    EXPECT_STREQ(std::getenv("MESA_SHADER_CACHE_DIR"), "/tmp/scripted-run/cache");
    // ...unless the user put it somewhere, under either of Mesa's names.
    for (const char* chosen : {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR"}) {
        SCOPED_TRACE(chosen);
        ::unsetenv("MESA_SHADER_CACHE_DIR");
        ::setenv(chosen, "/tmp/shaders-elsewhere", 1);
        useDataFolder("/tmp/scripted-run");
        EXPECT_STREQ(std::getenv(chosen), "/tmp/shaders-elsewhere");
        if (std::string(chosen) != "MESA_SHADER_CACHE_DIR") {
            EXPECT_EQ(std::getenv("MESA_SHADER_CACHE_DIR"), nullptr);
        }
        ::unsetenv(chosen);
    }
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

class LaunchTest : public ShellTest
{
protected:
    // The launch makes the game's state itself.
    void SetUp() override
    {
        ShellTest::SetUp();
        GameData::destroyInstance();
    }

    void TearDown() override
    {
        ember::Device::setKeepScreenOn(false);
        ShellTest::TearDown();
    }
};

TEST_F(LaunchTest, PlaysTheLogoThenTheSplashThenTheTitle)
{
    LaunchOptions options;
    options.seed = 99;
    AppDelegate app(options, {}, &services);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(&gameServices(), &services);
    EXPECT_EQ(view->getDesignResolutionSize().width, 960.0f);
    EXPECT_EQ(view->getDesignResolutionSize().height, 640.0f);
    EXPECT_EQ(view->getResolutionPolicy(), ember::ResolutionPolicy::SHOW_ALL);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_TRUE(ember::Device::getKeepScreenOn());
    EXPECT_EQ(app.seed(), 99u);

    frame();
    runUntil(3.0);
    const std::vector<shelltest::SceneEntry> expected = {
        {"Logo Scene", 0.0},     {"-> Splash Scene", 1.0}, {"Splash Scene", 1.5},
        {"-> Title Scene", 2.0}, {"Title Scene", 2.5},
    };
    ASSERT_EQ(sceneNames().size(), expected.size()) << ::testing::PrintToString(sceneNames());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(scenes[i].name, expected[i].name);
        // On time, or a few frames late: a timer fires on the frame that
        // passes its time, and a transition hands over a frame or two after
        // it ends.
        EXPECT_GE(scenes[i].seconds, expected[i].seconds) << scenes[i].name;
        EXPECT_LE(scenes[i].seconds, expected[i].seconds + 10 * kFrame) << scenes[i].name;
    }
    EXPECT_EQ(game()->sceneId, kSceneTitle);
    EXPECT_EQ(count("effect sound/se_brisvane.wav"), 1);
    EXPECT_EQ(count("music loop sound/bgm_title.mp3"), 1);
    EXPECT_EQ(count("music pause"), 0);
}

TEST_F(LaunchTest, SteadyFramesGiveEveryFrameOneIntervalOfGameTimeHoweverLongItTook)
{
    LaunchOptions options;
    options.steadyFrames = true;
    AppDelegate app(options, {}, &services);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    frame();
    // Frames that each took half a second, as on a machine far too busy to
    // keep up: the game still sees a sixtieth of a second pass in each.
    for (int i = 0; i < 5; ++i) {
        frame(0.5);
        // (The frame's time is taken in whole microseconds.)
        EXPECT_NEAR(director->getDeltaTime(), 1.0f / 60.0f, 1e-6f);
    }
}

// The frame driver's clock, moved on by each wait instead of sleeping.
class SteppedFrameClock : public ember::FrameClock
{
public:
    Clock::time_point now() override { return _now; }
    void sleepUntil(Clock::time_point deadline) override { _now = deadline; }

private:
    Clock::time_point _now {};
};

TEST_F(LaunchTest, TheRunEndsThroughTheDirectorAndReturns)
{
    LaunchOptions options;
    options.frames = 30;
    AppDelegate app(options, {}, &services);
    ember::EmDirectorCaller::sharedDirectorCaller()->setClock(std::make_shared<SteppedFrameClock>());
    EXPECT_EQ(app.runGame(), 0);
    EXPECT_EQ(app.framesDrawn(), 30);
    // The director was purged at the end of the loop, its view ended.
    EXPECT_EQ(ember::FrameOwner::get(), nullptr);
    view->release();
    view = nullptr;
    director = nullptr;
}

TEST_F(LaunchTest, SeedsTheGameRandomSourceFromTheClockUnlessGivenASeed)
{
    AppDelegate app(
        LaunchOptions {}, [] { return std::time_t {1700000000}; }, &services);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(app.seed(), 1700000000u);
    // The shop values the launch rolled come from that seed.
    const auto launched = game()->shopItemSet;
    GameData::destroyInstance();
    GameRandom::shared().seed(1700000000u);
    EXPECT_EQ(game()->shopItemSet, launched);
    GameData::destroyInstance();
    GameRandom::shared().seed(1700000001u);
    EXPECT_NE(game()->shopItemSet, launched);
}

TEST_F(LaunchTest, MissingDataTablesStopTheLaunch)
{
    std::filesystem::remove(dir.file(kUnitParamFile));
    {
        AppDelegate app(LaunchOptions {}, {}, &services);
        EXPECT_FALSE(app.applicationDidFinishLaunching());
        EXPECT_EQ(app.exitCode(), 1);
    }
    EXPECT_EQ(director->getRunningScene(), nullptr);
    // A player who started it from a desktop is told, as for a locked save folder.
    const std::string error = GameData::getInstance()->dataTablesError();
    EXPECT_EQ(error.rfind(std::string("data table ") + kUnitParamFile + " ", 0), 0u) << error;
    EXPECT_EQ(count("notice Tarvossa 2: The game cannot read its data:\n" + error +
                    ".\nInstall the game again, then start it."),
              1);

    // Headless, the log line is all: no one would close a box.
    services.calls.clear();
    GameData::destroyInstance();
    LaunchOptions headless;
    headless.headless = true;
    AppDelegate quiet(headless, {}, &services);
    EXPECT_FALSE(quiet.applicationDidFinishLaunching());
    EXPECT_EQ(quiet.exitCode(), 1);
    EXPECT_EQ(std::count_if(services.calls.begin(), services.calls.end(),
                            [](const std::string& call) { return call.rfind("notice ", 0) == 0; }),
              0);
}

// Every file under the folder with its bytes and time: what a launch wrote.
std::map<std::string, std::string> filesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const auto stamp = entry.last_write_time().time_since_epoch().count();
        files[entry.path().string()] = ember::test::readFile(entry.path().string()) + "@" + std::to_string(stamp);
    }
    return files;
}

// Two copies of the game on one save folder would each overwrite what the
// other saved: the second one tells the player and writes nothing. A copy
// that was killed holds the folder no more.
TEST_F(LaunchTest, ASecondCopyOnTheSameSaveFolderIsRefusedAndWritesNothing)
{
    ember::platform::makeDirectories(getSaveFolder());
    // The first copy, as far as the folder can tell.
    ember::test::LockHolder first(saveFolderLockPath());
    ASSERT_TRUE(first.holding());

    const auto before = filesUnder(dir.path());
    testing::internal::CaptureStdout();
    {
        AppDelegate second(LaunchOptions{}, {}, &services);
        EXPECT_FALSE(second.applicationDidFinishLaunching());
        EXPECT_EQ(second.exitCode(), kExitSaveFolderInUse);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string holder = "(process " + std::to_string(first.pid()) + ")";
    EXPECT_NE(log.find("another copy of the game " + holder + " runs on the save folder"), std::string::npos) << log;
    EXPECT_EQ(count("notice Tarvossa 2: The game is already running with this save folder.\n"
                    "Close the other copy, then start the game again."),
              1);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(filesUnder(dir.path()), before);

    // Killed, the first copy leaves the folder free.
    first.kill();
    AppDelegate next(LaunchOptions{}, {}, &services);
    ASSERT_TRUE(next.applicationDidFinishLaunching());
    EXPECT_EQ(next.exitCode(), 0);
    // And while it runs, it holds the folder itself.
    ember::platform::FileLock other;
    EXPECT_EQ(other.take(saveFolderLockPath()), ember::platform::FileLock::Outcome::kHeldElsewhere);
}

// Unlocked, a second copy could not be kept out: a save folder whose lock
// cannot be taken (its file can be neither made nor read) is refused,
// with the reason, and nothing is written.
TEST_F(LaunchTest, ASaveFolderThatCannotBeLockedIsRefusedAndWritesNothing)
{
    ember::platform::makeDirectories(getSaveFolder());
    // A lock file that leads nowhere, as no account can open.
    std::filesystem::create_symlink(getSaveFolder() + "/gone/ostrevan.lock", saveFolderLockPath());
    const auto before = filesUnder(dir.path());
    testing::internal::CaptureStdout();
    {
        AppDelegate app(LaunchOptions{}, {}, &services);
        EXPECT_FALSE(app.applicationDidFinishLaunching());
        EXPECT_EQ(app.exitCode(), kExitSaveFolderInUse);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("cannot be locked (cannot open the lock file: No such file or directory); the game does not "
                       "start"),
              std::string::npos)
        << log;
    EXPECT_EQ(count("notice Tarvossa 2: The game cannot lock its save folder:\n" + saveFolderLockPath() +
                    "\n(cannot open the lock file: No such file or directory).\n"
                    "Make that file yours, or remove it, then start the game again."),
              1);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(filesUnder(dir.path()), before);
}

TEST_F(LaunchTest, EffectsOffTheLogoIsSilentMusicOffTheTitleMusicWaitsPaused)
{
    ember::UserDefault::getInstance()->setBoolForKey(kSettingEffectsOn, false);
    ember::UserDefault::getInstance()->setBoolForKey(kSettingMusicOn, false);
    AppDelegate app(LaunchOptions {}, {}, &services);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    frame();
    runUntil(2.2);
    EXPECT_EQ(count("effect sound/se_brisvane.wav"), 0);
    const auto music
        = std::find(services.calls.begin(), services.calls.end(), "music loop sound/bgm_title.mp3");
    ASSERT_NE(music, services.calls.end());
    ASSERT_NE(music + 1, services.calls.end());
    EXPECT_EQ(*(music + 1), "music pause");
}

} // namespace
