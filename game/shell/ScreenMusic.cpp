/*
 * Starts the track before reading bgmOn, so that the pause has a track to hold.
 */
#include "game/shell/ScreenMusic.h"

#include "game/model/GameData.h"
#include "game/model/GameServices.h"

void startScreenMusic(const std::string& path)
{
    gameServices().playMusic(path, true);
    if (!GameData::getInstance()->bgmOn) gameServices().pauseMusic();
}
