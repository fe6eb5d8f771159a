/*
 * Sets up the picture, a one-shot timer and the sound in init; after that the timer alone moves
 * the game on, as nothing here reads input.
 */
#include "game/shell/BrisvaneScene.h"

#include "game/model/GameData.h"
#include "game/router/ScreenChange.h"
#include "game/shell/ShellLayer.h"
#include "game/shell/ShellTimings.h"

ember::Scene* BrisvaneScene::createScene()
{
    return createSceneWithLayer<BrisvaneScene>();
}

BrisvaneScene* BrisvaneScene::create()
{
    return createScreenLayer<BrisvaneScene>();
}

bool BrisvaneScene::init()
{
    if (!initWithColor(ember::Color4B(255, 255, 255, 255))) return false;
    addCentredPicture(this, "ui/brisvane.png", "logo");
    scheduleOnce(schedule_selector(&BrisvaneScene::goNextScene), kLogoSeconds);
    GameData::getInstance()->playEffect("sound/se_brisvane.wav");
    return true;
}

void BrisvaneScene::goNextScene(float)
{
    // The splash is built during this call, while the logo is still the running scene.
    crossFadeToScreen(ScreenId::Splash, kLogoFadeSeconds);
}
