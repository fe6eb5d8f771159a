// The ways off the result screen: world map (or title, or the epilogue
// after the first clear of the final stage), retry, next stage and the
// formation screen, which comes back to a result screen that grants nothing
// again. Every one commits the result first; while the save fails the
// screen says so and stays, and pressing again tries again.
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/result/ResultLayout.h"
#include "game/result/ResultScene.h"
#include "game/router/ScreenRouter.h"

namespace {

constexpr float kLeaveFadeSeconds = 0.3f;

// Waits 0.5 s, then moves in 0.2 s from `from` to `to`; then `then`.
void slideIn(ember::Node* node, const ember::Vec2& from, const ember::Vec2& to,
             ember::FiniteTimeAction* then = nullptr)
{
    node->setPosition(from);
    node->runAction(then ? ember::Sequence::create(ember::DelayTime::create(0.5f), ember::MoveTo::create(0.2f, to),
                                                   then)
                         : ember::Sequence::create(ember::DelayTime::create(0.5f), ember::MoveTo::create(0.2f, to)));
}

ScreenId screenAfter(ResultExit exit)
{
    switch (exit) {
    case ResultExit::Epilogue: return ScreenId::Epilogue;
    case ResultExit::Formation: return ScreenId::Formation;
    default: return ScreenId::Loading;
    }
}

} // namespace

void ResultScene::buildLeavingButtons()
{
    art.loadSheet("ui/buttonList.plist");
    art.loadSheet(gameData->captionSheet());
    const float w = visibleSize.width;
    const bool toTitle = gameData->gameState == kGameStateTitle;

    worldButton = makeButton("btn_shot_n.png", "btn_shot_s.png", toTitle ? "local_exit.png" : "local_world.png",
                             [this](ember::Ref* sender) { goWorldMap(sender); });
    worldButton->setName("result.worldmap");
    worldButton->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
    slideIn(worldButton, ember::Vec2(w / 2 + 300, 10), ember::Vec2(w / 2 - 20, 10),
            ember::CallFunc::create([this] { step = kResultReady; }));

    retryButton = makeButton("btn_shot_n.png", "btn_shot_s.png", "local_retry.png",
                             [this](ember::Ref* sender) { retryStage(sender); });
    retryButton->setName("result.retry");
    if (rewards->nextStageOpen()) {
        const float spread = leavingButtonSpread(w);
        retryButton->setAnchorPoint(ember::Vec2::ZERO);
        slideIn(retryButton, ember::Vec2(-spread, -100), ember::Vec2(-spread, 10));
        nextButton = makeButton("btn_shot_n.png", "btn_shot_s.png", "local_next.png",
                                [this](ember::Ref* sender) { goNextStage(sender); });
        nextButton->setName("result.next");
        nextButton->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
        slideIn(nextButton, ember::Vec2(spread, -100), ember::Vec2(spread, 10));
    } else {
        retryButton->setAnchorPoint(ember::Vec2(0.5f, 0.0f));
        slideIn(retryButton, ember::Vec2(0, -100), ember::Vec2(0, 10));
    }

    formationButton = makeButton("btn_shot_n.png", "btn_shot_s.png", "local_formation.png",
                                 [this](ember::Ref* sender) { goFormation(sender); });
    formationButton->setName("result.formation");
    formationButton->setAnchorPoint(ember::Vec2::ZERO);
    slideIn(formationButton, ember::Vec2(-w / 2 - 300, 10), ember::Vec2(-w / 2 + 20, 10));

    ember::Menu* menu = nextButton ? ember::Menu::create(worldButton, retryButton, nextButton, formationButton)
                                   : ember::Menu::create(worldButton, retryButton, formationButton);
    menu->setPosition(w / 2, 2);
    addChild(menu, 8);
}

void ResultScene::goWorldMap(ember::Ref* sender)
{
    leaveFor(ResultButton::WorldMap, sender);
}

void ResultScene::goFormation(ember::Ref* sender)
{
    leaveFor(ResultButton::Formation, sender);
}

void ResultScene::retryStage(ember::Ref* sender)
{
    leaveFor(ResultButton::Retry, sender);
}

void ResultScene::goNextStage(ember::Ref* sender)
{
    if (!rewards->nextStageOpen()) {
        if (auto* item = dynamic_cast<ember::MenuItem*>(sender)) item->setEnabled(false);
        playClickSound();
        goWorldMap(nullptr);
        return;
    }
    leaveFor(ResultButton::NextStage, sender);
}

void ResultScene::leaveFor(ResultButton button, ember::Ref* sender)
{
    playClickSound();
    auto* pressed = dynamic_cast<ember::MenuItem*>(sender);
    // A second tap during the fade must not leave twice.
    if (pressed) pressed->setEnabled(false);
    const ResultExit exit = rewards->leave(button);
    if (exit == ResultExit::Stay) {
        showSaveFailure();
        if (pressed) pressed->setEnabled(true);
        return;
    }
    // When that screen cannot be built (logged by the router) the screen
    // stays listening and the other buttons still lead on.
    _input.leaveTo(screenAfter(exit), kLeaveFadeSeconds);
}
