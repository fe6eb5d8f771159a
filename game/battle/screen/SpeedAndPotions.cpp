// The speed button, which cycles the battle speed divisor and stores it,
// and the four potion boxes, which show the quick slots and use one potion
// a tap.
#include <cmath>
#include <cstdio>
#include <iterator>

#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/screen/BattleScene.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"
#include "game/save/ConsumableSlots.h"
#include "game/save/UserData.h"
#include "game/ui/BattlePausePanel.h"
#include "game/ui/BattleText.h"
#include "game/ui/ConsumableSlotRow.h"

namespace {

// The speed button's pictures by index, and the divisor each sets.
struct SpeedStep
{
    const char* normalFrame;
    const char* selectedFrame;
    float divisor;
};
constexpr SpeedStep kSpeedSteps[] = {
    {"btn_speedx2_n.png", "btn_speedx2_s.png", 1.0f},
    {"btn_speedx4_n.png", "btn_speedx4_s.png", 0.5f},
    {"btn_speedx1_n.png", "btn_speedx1_s.png", 2.0f},
};

// The button's index for a stored divisor, whatever value was stored.
unsigned int speedIndexOf(float divisor)
{
    if (divisor < 1.0f) return 1;
    if (divisor > 1.5f) return 2;
    return 0;
}

constexpr std::int32_t kEtherPotion = 5004;
constexpr int kEtherPotionBalls = 5;
constexpr std::int32_t kEtherPerBall = 100;

} // namespace

void BattleScene::buildSpeedToggle()
{
    ember::Vector<ember::MenuItem*> pictures;
    for (const SpeedStep& step : kSpeedSteps) pictures.pushBack(makeButton(step.normalFrame, step.selectedFrame));
    speedToggle = ember::MenuItemToggle::createWithArray([this](ember::Ref* sender) { changeBattleSpeed(sender); },
                                                          pictures);
    speedToggle->setSelectedIndex(speedIndexOf(gameData->battleSpeed));
    speedToggle->setName("battle.speed");
}

void BattleScene::changeBattleSpeed(ember::Ref*)
{
    playClickSound();
    const unsigned int index = speedToggle->getSelectedIndex();
    if (index >= std::size(kSpeedSteps)) return;
    // The board reads the divisor every frame: the change is at once; the
    // banners and the end's steps take it as they start.
    gameData->setBattleSpeed(kSpeedSteps[index].divisor);
}

void BattleScene::buildPotionMenu()
{
    ember::Vector<ember::MenuItem*> boxes;
    if (hasPotionBoxes()) {
        boxes = makeConsumableSlotButtons(art, visibleSize.width, "battle.potion.",
                                          [this](ember::Ref* sender) { usePotion(sender); });
        for (ember::MenuItem* box : boxes) {
            // The boxes rise one after the other, from left to right.
            const ember::Vec2 shown = box->getPosition();
            box->setPosition(shown.x, -200.0f);
            const float delay = static_cast<float>(box->getTag()) * 0.125f;
            box->runAction(
                ember::Sequence::create(ember::DelayTime::create(delay), ember::MoveTo::create(0.2f, shown)));
        }
    }
    potionMenu = ember::Menu::createWithArray(boxes);
    potionMenu->setPosition(ember::Vec2::ZERO);
    addChild(potionMenu, 1);
}

void BattleScene::refreshPotionBoxes()
{
    if (!hasPotionBoxes() || !potionMenu) return;
    refreshConsumableSlotButtons(potionMenu, *userData);
}

void BattleScene::usePotion(ember::Ref* sender)
{
    if (optionLayer->isPaused() || !board || board->state != kBoardFighting) return;
    auto* box = dynamic_cast<ember::Node*>(sender);
    const int slot = box ? box->getTag() - 1 : -1;
    if (slot < 0 || slot >= kQuickSlotCount) return;
    const std::int32_t id = userData->quickSlotItem[slot];
    if (takeOneConsumable(*userData, slot)) {
        playEffect("sound/equip_potion.wav");
        if (id == kEtherPotion) {
            for (int ball = 0; ball < kEtherPotionBalls; ++ball) {
                board->playerEther += kEtherPerBall;
                drawEtherBall(ember::Vec2(visibleSize.width / 2, 0.0f));
            }
        } else {
            board->useItem(id);
        }
    }
    refreshPotionBoxes();
}
