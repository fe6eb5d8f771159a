// What the game's command line may ask for. A player starts it without
// options; the rest is for machines without a screen and for scripted runs:
//   --headless             no window: draws offscreen (needs --frames)
//   --frames N             ends the run after N frames
//   --size WxH             the window's (or offscreen frame's) size in pixels
//   --ui-dump FILE         keeps FILE holding the screen's tappable buttons
//   --seed N               the game's random source starts from N, not the clock
//   --steady-frames        every frame counts as one frame interval of game
//                          time, however long it took: a scripted run plays
//                          the same battles on a busy machine as on a quiet one
//   --data-dir DIR         saves, settings and caches under DIR instead of
//                          the user's folders
//   --help                 what the options are
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct LaunchOptions
{
    bool headless = false;
    // 0: until the player quits.
    long frames = 0;
    int width = 960;
    int height = 640;
    // Empty: no listing file.
    std::string uiDump;
    std::optional<std::uint32_t> seed;
    bool steadyFrames = false;
    // Empty: the user's folders (or the EMBER_*_DIR environment).
    std::string dataFolder;
    bool help = false;
};

inline constexpr const char* kLaunchUsage
    = "usage: ostrevan [--headless --frames N] [--frames N] [--size WxH] [--ui-dump FILE] [--seed N] "
      "[--steady-frames] [--data-dir DIR] [--help]";

// False, with the reason in `error`, on anything it does not understand.
bool parseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, std::string& error);

// Points the per-user data, settings and cache folders (the EMBER_DATA_DIR,
// EMBER_CONFIG_DIR and EMBER_CACHE_DIR the platform reads) at "data",
// "config" and "cache" inside `folder`, and Mesa's shader cache into that
// cache folder unless the user placed it. Call before anything reads them
// and before the GL context is made.
void useDataFolder(const std::string& folder);
