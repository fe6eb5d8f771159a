// The device services the running game installs (see GameServices.h): the
// platform's game service and cloud (PlatformServices), sound through the
// engine's sound engine, the usage reports kept on this machine, the
// system's message box, and no vibration (desktops have none).
#pragma once

#include "game/platform/PlatformServices.h"

class ShellServices : public PlatformServices
{
public:
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;
    void playEffect(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void reportScreenView(const std::string& screen) override;
    void showStartupNotice(const std::string& title, const std::string& text) override;
};
