/*
 * Reads GameData's sound switches at each call, before an effect plays and after a track starts.
 */
#include "game/model/GameSounds.h"

#include "game/model/GameData.h"
#include "game/model/GameServices.h"

void playSoundEffect(const std::string& path)
{
    if (GameData::getInstance()->seOn) gameServices().playEffect(path);
}

void startLoopedMusic(const std::string& path)
{
    gameServices().playMusic(path);
    if (!GameData::getInstance()->bgmOn) gameServices().pauseMusic();
}
