/*
 * Carries out the game's sound calls on the engine's shared SimpleAudioEngine and hands screen
 * views and the start-up notice to free functions. Each sound method fetches the engine anew
 * through sound() and does nothing when that gives null, so callers need no check of their own.
 */
#include "game/app/ShellServices.h"

#include "ember/audio/SimpleAudioEngine.h"
#include "ember/platform/SystemMessage.h"
#include "game/platform/UsageReports.h"

namespace {

// Null only when it cannot be allocated; the sound is then left out.
ember::audio::SimpleAudioEngine* sound()
{
    return ember::audio::SimpleAudioEngine::getInstance();
}

} // namespace

void ShellServices::setMusicVolume(float volume)
{
    if (auto* engine = sound()) engine->setBackgroundMusicVolume(volume);
}

void ShellServices::setEffectsVolume(float volume)
{
    if (auto* engine = sound()) engine->setEffectsVolume(volume);
}

void ShellServices::playEffect(const std::string& path)
{
    // Callers choose only the file; the other arguments are fixed, so effects differ in nothing
    // else here.
    if (auto* engine = sound()) engine->playEffect(path.c_str(), false, 1.0f, 0.0f, 1.0f);
}

void ShellServices::playMusic(const std::string& path, bool loop)
{
    if (auto* engine = sound()) engine->playBackgroundMusic(path.c_str(), loop);
}

void ShellServices::pauseMusic()
{
    if (auto* engine = sound()) engine->pauseBackgroundMusic();
}

void ShellServices::resumeMusic()
{
    if (auto* engine = sound()) engine->resumeBackgroundMusic();
}

void ShellServices::stopMusic()
{
    if (auto* engine = sound()) engine->stopBackgroundMusic(false);
}

// Effects and music are paused separately: silencing both takes this call and pauseMusic.
void ShellServices::pauseAllEffects()
{
    if (auto* engine = sound()) engine->pauseAllEffects();
}

void ShellServices::resumeAllEffects()
{
    if (auto* engine = sound()) engine->resumeAllEffects();
}

// The leading :: picks the free function of the same name; without it the method would call itself
// without end.
void ShellServices::reportScreenView(const std::string& screen)
{
    ::reportScreenView(screen);
}

void ShellServices::showStartupNotice(const std::string& title, const std::string& text)
{
    ember::platform::showSystemMessage(title, text);
}
