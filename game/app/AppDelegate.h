// The game's application: the launch (the hold on the save folder, the
// window, the design resolution, the seeded random source, the device services, the screens and the first
// one, the maker's logo), and the life cycle: minimising the window stops
// the frames and pauses the sound (and a fight, which stays paused), and
// restoring it starts them again with the sound as the music switch says.
// One per process, made by main.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "ember/platform/Application.h"
#include "ember/platform/PlatformFiles.h"
#include "game/app/LaunchOptions.h"
#include "game/app/ShellServices.h"

// The exit status of a launch refused because another copy of the game
// runs on the same save folder, or because the folder cannot be locked
// against one.
inline constexpr int kExitSaveFolderInUse = 3;

class AppDelegate : private ember::Application
{
public:
    // The wall clock, in seconds, that seeds the game's random source when
    // no seed is given; tests fix it.
    using SeedClock = std::function<std::time_t()>;

    // `services` (kept alive by the caller) replaces the device services the
    // launch installs; tests record the calls with it.
    explicit AppDelegate(LaunchOptions options, SeedClock clock = {}, GameServices* services = nullptr);
    ~AppDelegate() override;

    // Launches and runs the frame loop until the game ends; then hands the
    // services back. The process's exit status.
    int runGame();

    void initGLContextAttrs() override;
    // False (the frame loop does not start) when another copy of the game
    // holds the save folder (the player is told, and nothing is written), or
    // when the data tables, the window or the first screen cannot be had;
    // exitCode says so.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // Only http and https addresses, through the desktop's opener, never
    // through a shell.
    bool openURL(const std::string& url) override;

    int exitCode() const { return _exitCode; }
    long framesDrawn() const { return _framesDrawn; }
    // The seed the game's random source started from.
    std::uint32_t seed() const { return _seed; }

private:
    // One running game per save folder: holds its lock for the whole run.
    // False (the player told) when another copy holds it or it cannot be
    // taken.
    bool holdSaveFolder();
    bool installView();
    void countFrames();

    // With --steady-frames the director's clock: moved on by one frame
    // interval for each frame the director has drawn since it last looked.
    std::chrono::steady_clock::time_point _steadyNow;
    unsigned int _steadyFrame = 0;
    LaunchOptions _options;
    SeedClock _clock;
    ShellServices _shellServices;
    GameServices* _services;
    ember::platform::FileLock _saveFolderLock;
    int _exitCode = 0;
    long _framesDrawn = 0;
    std::uint32_t _seed = 0;
};
