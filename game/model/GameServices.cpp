#include "game/model/GameServices.h"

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
    installedServices = services ? services : &silentServices;
}

void vibrate()
{
    gameServices().vibrate();
}
