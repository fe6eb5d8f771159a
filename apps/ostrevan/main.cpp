// The game's program: reads the command line (see LaunchOptions.h), runs
// the game until the player quits (the exit screen ends the frame loop) or
// closes the window, then writes the settings and closes the sound device
// before returning.
#include <cstdio>
#include <string>

#include "ember/audio/SimpleAudioEngine.h"
#include "ember/platform/UserDefault.h"
#include "game/app/AppDelegate.h"
#include "game/app/LaunchOptions.h"

int main(int argc, char** argv)
{
    LaunchOptions options;
    std::string error;
    if (!parseLaunchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "ostrevan: %s\n%s\n", error.c_str(), kLaunchUsage);
        return 2;
    }
    if (options.help) {
        std::printf("%s\n", kLaunchUsage);
        return 0;
    }
    useDataFolder(options.dataFolder);

    int status = 0;
    {
        AppDelegate app(options);
        status = app.runGame();
        if (status == 0) std::printf("ostrevan: drew %ld frames\n", app.framesDrawn());
    }
    // Writes what the settings still hold (the director's end has normally
    // done so already).
    ember::UserDefault::destroyInstance();
    ember::audio::SimpleAudioEngine::end();
    return status;
}
