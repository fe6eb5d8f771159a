/*
 * Shows the splash while the title's pictures load, and leaves once both the timer has fired and
 * the pictures are ready.
 */
#include "game/shell/OstrevanScene.h"

#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/router/ScreenChange.h"
#include "game/shell/ShellLayer.h"
#include "game/shell/ShellTimings.h"

ember::Scene* OstrevanScene::createScene()
{
    return createSceneWithLayer<OstrevanScene>();
}

OstrevanScene* OstrevanScene::create()
{
    return createScreenLayer<OstrevanScene>();
}

bool OstrevanScene::init()
{
    if (!initWithColor(ember::Color4B(255, 255, 255, 255))) return false;
    addCentredPicture(this, "ui/ostrevan.png", "splash");
    // Started before the timer, so that the splash's own second is used for loading.
    _titleArt.load(ScreenId::Title);
    scheduleOnce(schedule_selector(&OstrevanScene::goNextScene), kSplashSeconds);
    playLoopingMusic("sound/bgm_title.mp3");
    return true;
}

void OstrevanScene::goNextScene(float)
{
    _titleArt.whenReady([] {
        // Set before the fade, because fadeToScreen builds the title screen at once.
        GameData::getInstance()->sceneId = kSceneTitle;
        fadeToScreen(ScreenId::Title, kSplashFadeSeconds);
    });
}
