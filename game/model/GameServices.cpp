/*
 * Keeps the pointer to the installed services and offers shortcuts that consult GameData's sound
 * switches.
 */
#include "game/model/GameServices.h"

#include "game/model/GameData.h"

namespace {

GameServices silentServices;
GameServices* installedServices = &silentServices;

} // namespace

GameServices& gameServices()
{
    return *installedServices;
}

void setGameServices(GameServices* services)
{
    // The pointer is never null, so gameServices() can dereference it unchecked. The object is not
    // owned.
    installedServices = services ? services : &silentServices;
}

void vibrate()
{
    gameServices().vibrate();
}

void playLoopingMusic(const std::string& path)
{
    gameServices().playMusic(path, true);
    if (!GameData::getInstance()->bgmOn) gameServices().pauseMusic();
}

void playClickSound()
{
    GameData::getInstance()->playEffect("sound/se_click1.wav");
}
