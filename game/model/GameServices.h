// What the game asks of the device and the outside world: music and effect
// output (one background track at a time), the vibration at the end of a
// battle, the game-service achievements and leaderboard scores, the cloud
// copy of the save files, the usage reports and a message before the game
// starts. The game calls them through one replaceable object; the
// application installs the real services at start-up, and until then (and
// on a desktop without them) every call does nothing. Tests install a
// recorder to see the calls. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GameServices
{
public:
    virtual ~GameServices() = default;

    virtual void setMusicVolume(float) {}
    virtual void setEffectsVolume(float) {}
    // One effect, not looped, at pitch 1, pan 0 and gain 1.
    virtual void playEffect(const std::string&) {}
    // The background track: a new one replaces the one playing.
    virtual void playMusic(const std::string&, bool /*loop*/) {}
    virtual void pauseMusic() {}
    virtual void resumeMusic() {}
    virtual void stopMusic() {}
    virtual void pauseAllEffects() {}
    virtual void resumeAllEffects() {}
    // A short buzz; desktops have none.
    virtual void vibrate() {}
    // The achievement named (without the application prefix) as complete.
    virtual void unlockAchievement(const std::string&) {}
    // Progress current of maximum of the named achievement.
    virtual void reportAchievementProgress(const std::string&, std::int32_t, std::int32_t) {}
    // A score on the named leaderboard (without the application prefix).
    virtual void reportScore(const std::string&, std::int64_t) {}
    // Stores a save file's plain bytes in the cloud slot of its kind; true
    // when the cloud holds them (never without a cloud).
    virtual bool saveSlotToCloud(const std::vector<std::uint8_t>&, std::int32_t) { return false; }
    // Tells the usage reports which screen is shown ("Battle Scene", ...).
    virtual void reportScreenView(const std::string&) {}
    // A message for the player before any screen exists (the game cannot
    // start, say), in a box of the system's; returns once it is read.
    virtual void showStartupNotice(const std::string& /*title*/, const std::string& /*text*/) {}
};

// The installed services, or the silent default.
GameServices& gameServices();
// Installs services the caller keeps alive; null restores the default.
void setGameServices(GameServices* services);

// Vibrates the device (the end-of-battle signal).
void vibrate();

// A screen's looping track, paused at once while music is switched off, so
// that switching music on later resumes the right track.
void playLoopingMusic(const std::string& path);
// The button click, when effects are on.
void playClickSound();
