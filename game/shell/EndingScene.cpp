/*
 * Runs the credits as a chain of labels driven by their own actions. A new label rises one step,
 * then calls moveCredit, which lets it rise again, removes it or stops it, and then
 * showNextCredit, which makes its successor. The successor starts as the label ends its first
 * step, so the two stay kRiseStep apart. The closing label leads out by scheduling goLogoScene.
 */
#include "game/shell/EndingScene.h"

#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Director.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/router/ScreenChange.h"
#include "game/shell/ShellLayer.h"
#include "game/shell/ShellTimings.h"
#include "game/ui/BattleText.h"

namespace {

constexpr float kRiseSeconds = 4.0f;
constexpr float kRiseStep = 200.0f;
constexpr float kStartY = -196.0f;
constexpr float kStopAboveY = 200.0f;
constexpr float kHoldSeconds = 24.0f;

ember::FiniteTimeAction* riseBy()
{
    return ember::MoveBy::create(kRiseSeconds, ember::Vec2(0.0f, kRiseStep));
}

} // namespace

ember::Scene* EndingScene::createScene()
{
    return createSceneWithLayer<EndingScene>();
}

EndingScene* EndingScene::create()
{
    return createScreenLayer<EndingScene>();
}

bool EndingScene::init()
{
    if (!Layer::init()) return false;
    gameServices().reportScreenView("Ending Scene");
    nextIndex = 0;
    lastTextIndex = 23;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    gameServices().playMusic("sound/BGM_ending.mp3", false);
    // The credits rise over black of the screen's own, not over whatever the
    // frame was cleared to.
    addChild(ember::LayerColor::create(ember::Color4B::BLACK), -1);
    showNextCredit(nullptr);
    return true;
}

void EndingScene::showNextCredit(ember::Node*)
{
    // Indexes 0 to 24 pass: the closing label also calls this after its first rise and makes an
    // empty label 24, whose own call finds 25 and ends the chain.
    if (nextIndex > lastTextIndex + 1) return;
    GameData* gameData = GameData::getInstance();
    TextStyle style;
    style.fontSize = 20.0f;
    style.box = ember::Size(800.0f, 400.0f);
    style.horizontalAlignment = 1;
    style.verticalAlignment = 0;
    ember::Node* label = _art.label(getCreditText(nextIndex), gameData->fontPath, style);
    label->setAnchorPoint(ember::Vec2(0.5f, 0.5f));
    label->setPosition(visibleSize.width / 2.0f, kStartY + gameData->labelOffsetY);
    label->setTag(nextIndex);
    ++nextIndex;
    addChild(label, 1);
    label->runAction(ember::Sequence::create(
        riseBy(), ember::CallFuncN::create([this](ember::Node* node) { moveCredit(node); }),
        ember::CallFuncN::create([this](ember::Node* node) { showNextCredit(node); })));
}

void EndingScene::moveCredit(ember::Node* label)
{
    const float y = label->getPositionY();
    // On a height of 640 the limit is 840: with no label offset, a label is at 804 after five
    // rises and is removed at 1004 after six.
    if (y > visibleSize.height + kRiseStep) {
        label->removeFromParentAndCleanup(true);
        return;
    }
    // The tag is the credit's index. With no label offset the closing text goes from -196 to 4 and
    // then to 204, where it stops.
    if (label->getTag() == lastTextIndex && y > kStopAboveY) {
        label->stopAllActions();
        scheduleOnce(schedule_selector(&EndingScene::goLogoScene), kHoldSeconds);
        return;
    }
    label->runAction(ember::Sequence::create(
        riseBy(), ember::CallFuncN::create([this](ember::Node* node) { moveCredit(node); })));
}

void EndingScene::goLogoScene(float)
{
    gameServices().stopMusic();
    crossFadeToScreen(ScreenId::Logo, kCreditsFadeSeconds);
}
