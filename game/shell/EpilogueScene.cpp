/*
 * Lays out the whole epilogue in init as action sequences that start together and differ only in
 * their opening delays. The last of them opens the way out by setting leaveAllowed, which
 * onTouchesBegan checks before it leaves through the screen's input. Until then touches have no
 * effect.
 */
#include "game/shell/EpilogueScene.h"

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/shell/ShellLayer.h"
#include "game/shell/ShellTimings.h"
#include "game/ui/BattleText.h"

namespace {

constexpr std::int32_t kClosingText = 30174;

} // namespace

ember::Scene* EpilogueScene::createScene()
{
    return createSceneWithLayer<EpilogueScene>();
}

EpilogueScene* EpilogueScene::create()
{
    return createScreenLayer<EpilogueScene>();
}

bool EpilogueScene::init()
{
    if (!Layer::init()) return false;
    setName("epilogue.screen");
    playLoopingMusic("sound/bgm_world.mp3");
    setUpStory(nullptr);
    leaveAllowed = false;
    const float centreX = visibleSize.width / 2.0f;
    const float centreY = visibleSize.height / 2.0f;

    titlePicture = art.frameSprite("congratulations.png");
    titlePicture->setPosition(centreX, centreY);
    titlePicture->setOpacity(0);
    titlePicture->setScale(2.0f);
    addChild(titlePicture, 3);
    // The spawn runs the fade and the shrinking side by side, so the picture is opaque and at
    // normal size 9 s after the start, 1 s before the text begins to appear.
    titlePicture->runAction(ember::Sequence::create(
        ember::DelayTime::create(4.0f),
        ember::Spawn::create(ember::FadeTo::create(5.0f, 255), ember::ScaleTo::create(5.0f, 1.0f))));

    TextStyle style;
    style.fontSize = 24.0f;
    style.box = ember::Size(800.0f, 400.0f);
    style.horizontalAlignment = 1;
    style.verticalAlignment = 1;
    style.shadow = true;
    textLabel = art.label(gameData->getLocalString(kClosingText), gameData->fontPath, style);
    textLabel->setOpacity(0);
    textLabel->setPosition(centreX, centreY - 96.0f + gameData->labelOffsetY);
    addChild(textLabel, 4);
    textLabel->runAction(
        ember::Sequence::create(ember::DelayTime::create(10.0f), ember::FadeTo::create(2.0f, 255)));

    prompt = art.frameSprite("toBeContinued.png");
    prompt->setOpacity(0);
    prompt->setPosition(centreX, 100.0f);
    addChild(prompt, 4);
    // The flag, the tappable state and the blinking change in one callback, so the prompt does not
    // invite a tap that would be ignored.
    prompt->runAction(
        ember::Sequence::create(ember::DelayTime::create(14.0f), ember::CallFunc::create([this] {
                                    leaveAllowed = true;
                                    setTappable(true);
                                    blink(prompt);
                                })));
    return true;
}

void EpilogueScene::onTouchesBegan(const std::vector<ember::Touch*>&, ember::Event*)
{
    if (!leaveAllowed) return;
    // When the next screen cannot be built, leaveTo listens again and leaveAllowed is still true,
    // so another tap tries again. After a success the flag is cleared, and a further touch cannot
    // start a second fade.
    if (!input.leaveTo(ScreenId::Credits, kStoryFadeSeconds)) return;
    leaveAllowed = false;
    setTappable(false);
}
