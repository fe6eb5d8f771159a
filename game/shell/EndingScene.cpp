#include "game/shell/EndingScene.h"

#include <algorithm>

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
#include "ember/2d/text/Label.h"

namespace {

constexpr float kRiseSeconds = 4.0f;
constexpr float kRiseStep = 200.0f;
constexpr float kStartY = -196.0f;
constexpr float kStopAboveY = 200.0f;
constexpr float kHoldSeconds = 24.0f;
// Half the height of a credit's box: its text hangs from the box's top.
constexpr float kBoxHalfHeight = 200.0f;
// A credit fades in over this much rise once all of it is on screen, and
// out over the same before it reaches the top: a text is never seen cut
// by the window's edge.
constexpr float kFadeRise = 24.0f;

// How much of a credit shows at its height: none while a line of it is
// off screen, all of it in between the fades.
std::uint8_t creditOpacity(float boxCentreY, float textHeight, float visibleHeight)
{
    const float top = boxCentreY + kBoxHalfHeight;
    const float bottom = top - textHeight;
    const float in = std::clamp(bottom / kFadeRise, 0.0f, 1.0f);
    const float out = std::clamp((visibleHeight - top) / kFadeRise, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(255.0f * std::min(in, out));
}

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
    scheduleUpdate();
    return true;
}

void EndingScene::update(float)
{
    for (ember::Node* child : getChildren()) {
        auto* credit = dynamic_cast<ember::Label*>(child);
        if (!credit) continue;
        credit->setOpacity(creditOpacity(credit->getPositionY(), credit->getTextDesiredHeight(), visibleSize.height));
    }
}

void EndingScene::showNextCredit(ember::Node*)
{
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
    label->setOpacity(0);
    ++nextIndex;
    addChild(label, 1);
    label->runAction(ember::Sequence::create(
        riseBy(), ember::CallFuncN::create([this](ember::Node* node) { moveCredit(node); }),
        ember::CallFuncN::create([this](ember::Node* node) { showNextCredit(node); })));
}

void EndingScene::moveCredit(ember::Node* label)
{
    const float y = label->getPositionY();
    if (y > visibleSize.height + kRiseStep) {
        label->removeFromParentAndCleanup(true);
        return;
    }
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
