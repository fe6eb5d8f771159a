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
#include "game/battle/BattleBoard.h"
#include "game/battle/BattleConstants.h"
#include "game/battle/BattlePausePanel.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BattleText.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/save/UserData.h"

namespace {

// The speed button's pictures by index, and the divisor each sets.
struct SpeedStep
{
    const char* normalFrame;
    const char* selectedFrame;
    // Action durations are multiplied by this, so a smaller divisor means a faster fight: a 0.2
    // second delay lasts 0.1 seconds at 0.5 and 0.4 seconds at 2.0.
    float divisor;
};
// The position in this table is the toggle's index. buildSpeedToggle adds the pictures in this
// order, changeBattleSpeed looks the divisor up by index, and speedIndexOf returns the indexes as
// plain numbers, so a reordering must change that function too.
constexpr SpeedStep kSpeedSteps[] = {
    {"btn_speedx2_n.png", "btn_speedx2_s.png", 1.0f},
    {"btn_speedx4_n.png", "btn_speedx4_s.png", 0.5f},
    {"btn_speedx1_n.png", "btn_speedx1_s.png", 2.0f},
};

// The button's index for a stored divisor, whatever value was stored.
unsigned int speedIndexOf(float divisor)
{
    // The limits lie between the three divisors, so no exact float comparison is needed: 0.5 gives
    // 1, 2.0 gives 2, and 1.0 or an odd value such as 1.2 gives 0.
    if (divisor < 1.0f) return 1;
    if (divisor > 1.5f) return 2;
    return 0;
}

constexpr std::int32_t kEtherPotion = 5004;
// One ether potion is worth 5 balls of 100, which makes 500 ether.
constexpr int kEtherPotionBalls = 5;
constexpr std::int32_t kEtherPerBall = 100;

// Children of a potion box.
constexpr int kPotionPictureTag = 3;
constexpr int kPotionShadowTag = 4;
constexpr int kPotionCountTag = 1000;

} // namespace

void BattleScene::buildSpeedToggle()
{
    ember::Vector<ember::MenuItem*> pictures;
    for (const SpeedStep& step : kSpeedSteps) pictures.pushBack(makeButton(step.normalFrame, step.selectedFrame));
    speedToggle = ember::MenuItemToggle::createWithArray([this](ember::Ref* sender) { changeBattleSpeed(sender); },
                                                          pictures);
    // Starts the button on the stored divisor, so that its picture agrees with the speed already
    // in force.
    speedToggle->setSelectedIndex(speedIndexOf(gameData->battleSpeed));
}

void BattleScene::changeBattleSpeed(ember::Ref*)
{
    playEffect("sound/se_click1.wav");
    const unsigned int index = speedToggle->getSelectedIndex();
    if (index >= std::size(kSpeedSteps)) return;
    // The board reads the divisor every frame: the change is at once.
    gameData->setBattleSpeed(kSpeedSteps[index].divisor);
}

// Lays the boxes out from right to left but tags them from left to right. With four slots, i = 0
// gets tag 4 at the right end and i = 3 gets tag 1 at the left. Tag minus one is the quick slot,
// which refreshPotionBoxes and usePotion both rely on.
void BattleScene::buildPotionMenu()
{
    ember::Vector<ember::MenuItem*> boxes;
    if (hasPotionBoxes()) {
        const float x0 = std::trunc(visibleSize.width / 2 + 184.0f);
        for (int i = 0; i < kQuickSlotCount; ++i) {
            const int tag = kQuickSlotCount - i;
            ember::MenuItem* box = makeButton("btn_itemBox_n.png", "btn_itemBox_s.png",
                                              [this](ember::Ref* sender) { usePotion(sender); });
            box->setTag(tag);
            // The anchor is the bottom right corner, so x is the box's right edge and neighbours
            // touch without a gap.
            box->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
            // The boxes rise one after the other, from left to right.
            const float x = x0 - static_cast<float>(i) * box->getContentSize().width;
            box->setPosition(x, -200.0f);
            // Tag 1 starts after 0.125 seconds and tag 4 after 0.5, each sliding for 0.2. The
            // battle divisor plays no part here.
            box->runAction(ember::Sequence::create(ember::DelayTime::create(static_cast<float>(tag) * 0.125f),
                                                   ember::MoveTo::create(0.2f, ember::Vec2(x, 0.0f))));
            ember::Node* count = art.charMapLabel("ui/numSpr.png", 44, 82, '.', "0");
            count->setScale(0.4f);
            count->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
            count->setPosition(74.0f, 14.0f);
            box->addChild(count, 10, kPotionCountTag);
            boxes.pushBack(box);
        }
    }
    // The menu is created even without boxes, so potionMenu is then an empty menu and not null.
    potionMenu = ember::Menu::createWithArray(boxes);
    potionMenu->setPosition(ember::Vec2::ZERO);
    addChild(potionMenu, 1);
}

// Redraws every box from the user data. The old pictures go first, so repeated calls do not stack
// them.
void BattleScene::refreshPotionBoxes()
{
    if (!hasPotionBoxes() || !potionMenu) return;
    for (ember::Node* box : potionMenu->getChildren()) {
        for (int tag : {kPotionPictureTag, kPotionShadowTag}) {
            if (ember::Node* picture = box->getChildByTag(tag)) box->removeChild(picture, true);
        }
    }
    for (int slot = 0; slot < kQuickSlotCount; ++slot) {
        const std::int32_t count = userData->quickSlotCount[slot];
        // A slot without potions is empty, whatever id it kept.
        if (count < 1) userData->quickSlotItem[slot] = 0;
        const std::int32_t id = userData->quickSlotItem[slot];
        auto* box = dynamic_cast<ember::MenuItem*>(potionMenu->getChildByTag(slot + 1));
        if (!box) continue;
        ember::Node* label = box->getChildByTag(kPotionCountTag);
        if (count < 1 || id == 0) {
            // An empty slot keeps its box, but the box takes no taps and its count is hidden by
            // opacity, ready to be shown again.
            box->setEnabled(false);
            setLabelText(label, "0");
            if (label) label->setOpacity(0);
            continue;
        }
        // A box whose item cannot be created stays usable and shows its count without a picture.
        box->setEnabled(true);
        // Only the item's two pictures stay; the item itself goes.
        if (Item* potion = Item::createConsumable(id)) {
            const ember::Size size = box->getContentSize();
            const ember::Vec2 centre(size.width / 2, size.height / 2);
            potion->icon->setPosition(centre);
            potion->iconShadow->setPosition(centre);
            box->addChild(potion->icon, 2, kPotionPictureTag);
            box->addChild(potion->iconShadow, 1, kPotionShadowTag);
        }
        char text[16];
        std::snprintf(text, sizeof text, "%d", count);
        setLabelText(label, text);
        if (label) label->setOpacity(255);
    }
}

void BattleScene::usePotion(ember::Ref* sender)
{
    // A tap while paused or outside the fight is dropped before any sound or change to the slots.
    if (optionLayer->isPaused() || !board || board->state != kBoardFighting) return;
    auto* box = dynamic_cast<ember::Node*>(sender);
    const int slot = box ? box->getTag() - 1 : -1;
    if (slot < 0 || slot >= kQuickSlotCount) return;
    // These are references, so the changes below go straight into the user data.
    std::int32_t& id = userData->quickSlotItem[slot];
    std::int32_t& count = userData->quickSlotCount[slot];
    if (id != 0 && count >= 1) {
        playEffect("sound/equip_potion.wav");
        if (id == kEtherPotion) {
            for (int ball = 0; ball < kEtherPotionBalls; ++ball) {
                board->playerEther += kEtherPerBall;
                drawEtherBall(ember::Vec2(visibleSize.width / 2, 0.0f));
            }
        } else {
            board->useItem(id);
        }
        --count;
        // Using the last potion also clears the id, and the refresh below then draws the slot as
        // empty.
        if (count <= 0) id = 0;
    }
    refreshPotionBoxes();
}
