#include "game/shell/OstrevanScene.h"

#include "ember/2d/Sprite.h"
#include "game/battle/BoardArt.h"
#include "game/model/GameData.h"
#include "game/shell/ScreenChange.h"
#include "game/shell/ScreenMusic.h"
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
    BoardArt art(BoardArt::Mode::Full, "splash");
    ember::Sprite* picture = art.sprite("ui/ostrevan.png");
    picture->setPosition(visibleCentre());
    addChild(picture, 0);
    scheduleOnce(schedule_selector(&OstrevanScene::goNextScene), kSplashSeconds);
    startScreenMusic("sound/bgm_title.mp3");
    return true;
}

void OstrevanScene::goNextScene(float)
{
    GameData::getInstance()->sceneId = kSceneTitle;
    fadeToScreen(ScreenId::Title, kSplashFadeSeconds);
}
