/*
 * Forwards the game's audio calls to the shared AuSimpleAudioEngine, which is fetched anew for
 * each call. File names are first resolved to full paths and volumes are clamped on the way. When
 * there is no engine, commands do nothing and queries answer false, 0 or kAuSoundNotPlayed. This
 * object keeps no audio state itself, so it stays usable after end().
 */
#include "ember/audio/SimpleAudioEngine.h"

#include <cmath>
#include <new>
#include <string>

#include "ember/audio/AuConstants.h"
#include "ember/audio/AuSimpleAudioEngine.h"
#include "ember/base/Log.h"
#include "ember/platform/FileUtils.h"

namespace ember::audio {

namespace {

// Made by getInstance() and not deleted by end(), so pointers the game holds stay valid.
SimpleAudioEngine* g_instance = nullptr;

// The file's full path; empty (and said in the log) when it is nowhere.
std::string fullPath(const char* filePath)
{
    // A null name is treated as an empty one, which gives an empty path without a log line.
    const std::string name = filePath ? filePath : "";
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files ? files->fullPathForFilename(name) : "";
    if (path.empty() && !name.empty()) log("audio: sound file \"%s\" not found", name.c_str());
    return path;
}

// fmin and fmax give the other operand for a NaN, so NaN becomes 1.
float clampVolume(float volume)
{
    // Clamped in two steps: 1.5 is cut to 1 by fmin, and -0.2 is raised to 0 by fmax.
    return static_cast<float>(std::fmax(std::fmin(static_cast<double>(volume), 1.0), 0.0));
}

AuSimpleAudioEngine* engine()
{
    return AuSimpleAudioEngine::sharedEngine();
}

} // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance()
{
    // nothrow turns a failed allocation into null, and g_instance then stays null so that a later
    // call retries. There is no lock, which is why callers must keep to the main thread.
    if (!g_instance) g_instance = new (std::nothrow) SimpleAudioEngine();
    return g_instance;
}

void SimpleAudioEngine::end()
{
    AuSimpleAudioEngine::end();
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath)
{
    // The path is resolved before the engine is asked for, so a missing file is logged even when
    // there is no engine. The empty path is still handed on.
    const std::string path = fullPath(filePath);
    if (auto* e = engine()) e->preloadBackgroundMusic(path);
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop)
{
    const std::string path = fullPath(filePath);
    if (auto* e = engine()) e->playBackgroundMusic(path, loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool)
{
    if (auto* e = engine()) e->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    if (auto* e = engine()) e->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    if (auto* e = engine()) e->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    if (auto* e = engine()) e->rewindBackgroundMusic();
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    auto* e = engine();
    // The null test comes first in these queries, so a missing engine reads as "no".
    return e && e->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    auto* e = engine();
    return e && e->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume()
{
    auto* e = engine();
    // A missing engine reports silence, whatever volume was set earlier.
    return e ? e->backgroundMusicVolume() : 0.0f;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    if (auto* e = engine()) e->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume()
{
    auto* e = engine();
    return e ? e->effectsVolume() : 0.0f;
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    // The engine receives a value from 0 to 1, whatever the caller passed.
    if (auto* e = engine()) e->setEffectsVolume(clampVolume(volume));
}

uint32_t SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain)
{
    const std::string path = fullPath(filePath);
    auto* e = engine();
    // Only the file name is adjusted here; loop, pitch, pan and gain pass through unclamped.
    return e ? e->playEffect(path, loop, pitch, pan, gain) : kAuSoundNotPlayed;
}

void SimpleAudioEngine::pauseEffect(uint32_t soundId)
{
    if (auto* e = engine()) e->pauseEffect(soundId);
}

void SimpleAudioEngine::pauseAllEffects()
{
    if (auto* e = engine()) e->pauseAllEffects();
}

void SimpleAudioEngine::resumeEffect(uint32_t soundId)
{
    if (auto* e = engine()) e->resumeEffect(soundId);
}

void SimpleAudioEngine::resumeAllEffects()
{
    if (auto* e = engine()) e->resumeAllEffects();
}

void SimpleAudioEngine::stopEffect(uint32_t soundId)
{
    if (auto* e = engine()) e->stopEffect(soundId);
}

void SimpleAudioEngine::stopAllEffects()
{
    if (auto* e = engine()) e->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* filePath)
{
    const std::string path = fullPath(filePath);
    if (auto* e = engine()) e->preloadEffect(path);
}

void SimpleAudioEngine::unloadEffect(const char* filePath)
{
    // Resolved the same way as in preloadEffect() and playEffect(), so the same name leads to the
    // same path.
    const std::string path = fullPath(filePath);
    if (auto* e = engine()) e->unloadEffect(path);
}

} // namespace ember::audio
