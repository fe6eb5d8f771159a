// What the player can do with the reward items once the reveal is over:
// tap an icon for its details, pick items (one by one or all), sort them,
// and sell the picked ones on the spot so that only the kept ones join the
// inventory. Also the screen's touches: the first tap hurries the reveal.
#include <algorithm>
#include <cmath>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/base/Touch.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/model/GameServices.h"
#include "game/model/Item.h"
#include "game/model/StatusTexts.h"
#include "game/model/TextFormat.h"
#include "game/result/ResultLayout.h"
#include "game/result/ResultScene.h"

namespace {

constexpr std::int32_t kSellQuestionText = 30112;
constexpr std::int32_t kSellPriceText = 21035;
const ember::Vec2 kPanelHidden(-500.0f, -500.0f);

// Whether a's icon comes before b's in reading order: a row higher up
// first (rows differ by more than half an icon's height), then from the
// left.
bool readsBefore(const Item* a, const Item* b)
{
    if (!a->icon || !b->icon) return false;
    const ember::Vec2 pa = a->icon->getPosition();
    const ember::Vec2 pb = b->icon->getPosition();
    const float halfHeight = a->icon->getContentSize().height / 2;
    if (std::fabs(pa.y - pb.y) > halfHeight) return pa.y > pb.y;
    return pa.x < pb.x;
}

std::int64_t sellPriceSum(const ember::Vector<Item*>& items)
{
    std::int64_t sum = 0;
    for (const Item* item : items) sum += item->getSellPrice();
    return sum;
}

} // namespace

void ResultScene::buildInventoryMenu()
{
    trashButton = makeButton("btn_trash_n.png", "btn_trash_n.png", "",
                             [this](ember::Ref* sender) { onTrash(sender); });
    trashButton->setName("result.trash");
    trashButton->setPosition(28, 46);

    // A check box and the caption, both at the state's origin.
    auto pickState = [this](const char* checkFrame) {
        ember::MenuItem* state = makeButton("btn_small_n.png", "btn_small_s.png", "", nullptr);
        for (const char* frame : {checkFrame, "local_select.png"}) {
            ember::Sprite* sprite = art.frameSprite(frame);
            sprite->setAnchorPoint(ember::Vec2::ZERO);
            sprite->setPosition(ember::Vec2::ZERO);
            state->addChild(sprite);
        }
        return state;
    };
    selectToggle = ember::MenuItemToggle::createWithCallback([this](ember::Ref* sender) { onSelectToggle(sender); },
                                                             pickState("btn_checkToggle_n.png"),
                                                             pickState("btn_checkToggle_s.png"));
    selectToggle->setName("result.select");
    selectToggle->setPosition(118, 52);

    allButton = makeButton("btn_small_n.png", "btn_small_s.png", "local_all.png",
                           [this](ember::Ref* sender) { onSelectAll(sender); });
    allButton->setName("result.all");
    allButton->setPosition(216, 52);
    sortButton = makeButton("btn_small_n.png", "btn_small_s.png", "local_sort.png",
                            [this](ember::Ref* sender) { onSort(sender); });
    sortButton->setName("result.sort");
    sortButton->setPosition(314, 52);

    ember::Menu* menu = ember::Menu::create(trashButton, selectToggle, allButton, sortButton);
    menu->setPosition(visibleSize.width / 2 - 180, visibleSize.height - 573);
    inventoryMenu = menu;
    fadeInLater(menu);
    addChild(menu, 12);
}

// Panel buttons ------------------------------------------------------------------

void ResultScene::onTrash(ember::Ref*)
{
    if (step != kResultReady) return;
    itemInfoPanel->setPosition(kPanelHidden);
    playClickSound();
    if (selectedItems.empty()) return;
    const std::string question
        = formatText(gameData->getLocalString(kSellQuestionText), {TextValue(sellPriceSum(selectedItems))});
    showConfirmPopup(question, kSellPopupTag);
}

void ResultScene::onSelectToggle(ember::Ref*)
{
    if (step != kResultReady) {
        // The toggle moved on by itself; it keeps showing the mode.
        selectToggle->setSelectedIndex(selectMode == kSelectNone ? 0 : 1);
        return;
    }
    itemInfoPanel->setPosition(kPanelHidden);
    playClickSound();
    if (selectMode == kSelectNone) {
        selectMode = kSelectPick;
        selectToggle->setSelectedIndex(1);
    } else {
        unpickAll();
    }
}

void ResultScene::onSelectAll(ember::Ref*)
{
    if (step != kResultReady) return;
    itemInfoPanel->setPosition(kPanelHidden);
    playEffect("sound/se_equip.wav");
    if (selectMode == kSelectAll) {
        unpickAll();
        return;
    }
    for (Item* item : rewards->rewardItems()) setPicked(item, true);
    selectMode = kSelectAll;
    selectToggle->setSelectedIndex(1);
}

void ResultScene::onSort(ember::Ref*)
{
    if (step != kResultReady) return;
    itemInfoPanel->setPosition(kPanelHidden);
    playClickSound();
    rewards->orderRewardItems([](const Item* a, const Item* b) { return a->itemId < b->itemId; });
    sortInvenItemIcon();
}

void ResultScene::unpickAll()
{
    for (Item* item : rewards->rewardItems()) setPicked(item, false);
    selectedItems.clear();
    selectMode = kSelectNone;
    selectToggle->setSelectedIndex(0);
}

void ResultScene::setPicked(Item* item, bool picked)
{
    if (item->selectBox) item->selectBox->setOpacity(picked ? 255 : 0);
    if (!picked) {
        selectedItems.eraseObject(item);
    } else if (!selectedItems.contains(item)) {
        selectedItems.pushBack(item);
    }
}

bool ResultScene::isPicked(const Item* item) const
{
    return selectedItems.contains(const_cast<Item*>(item));
}

// Touches -------------------------------------------------------------------------

void ResultScene::onTouchesBegan(const std::vector<ember::Touch*>& touches, ember::Event*)
{
    if (!skipAnimation) {
        // The first tap only hurries the reveal.
        skipAnimation = true;
        ember::ui::inspector::clearMark(this);
        return;
    }
    // Two fingers never pick or inspect.
    if (step != kResultReady || touches.size() != 1) return;
    // In the screen's own points: it may be drawn smaller than the window.
    touchPoint = convertToNodeSpace(touches.front()->getLocation());
    touchedItem = nullptr;
    for (Item* item : rewards->rewardItems()) {
        // An item whose pack stayed closed is not on screen.
        if (!item->icon || !item->icon->getParent()) continue;
        if (!hitsRewardIcon(touchPoint, item->icon->getPosition())) continue;
        if (selectMode > kSelectNone) setPicked(item, !isPicked(item));
        playEffect("sound/se_equip.wav");
        showItemInfo(item);
        touchedItem = item;
    }
}

void ResultScene::onTouchesMoved(const std::vector<ember::Touch*>&, ember::Event*) {}

void ResultScene::onTouchesEnded(const std::vector<ember::Touch*>&, ember::Event*)
{
    if (!touchedItem) itemInfoPanel->setPosition(kPanelHidden);
}

// The info panel --------------------------------------------------------------------

void ResultScene::showItemInfo(Item* item)
{
    if (!item) return;
    setItemInfo(item);
    itemInfoPanel->setPosition(itemInfoPanelPosition(touchPoint, visibleSize.height));
}

void ResultScene::setItemInfo(Item* item)
{
    if (!item) return;
    setLabelText(itemNameLabel, item->name);
    itemNameLabel->setColor(getItemGradeColour(item->level));
    setLabelText(itemInfoLabel, getItemRequirementText(*item));
    setLabelText(itemStatLabel, getItemStatsText(*item));
    setLabelText(itemPriceLabel,
                 formatText(gameData->getLocalString(kSellPriceText), {TextValue(std::int64_t{item->getSellPrice()})}));
}

// Layout and sale ---------------------------------------------------------------------

void ResultScene::sortInvenItemIcon()
{
    const ember::Vector<Item*>& items = rewards->rewardItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        Item* item = items.at(i);
        if (!item->icon || !item->iconShadow) continue;
        const ember::Vec2 cell = rewardCell(static_cast<int>(i), visibleSize);
        ember::Sprite* shadow = item->iconShadow;
        shadow->setOpacity(0);
        item->icon->stopAllActions();
        item->icon->runAction(ember::Sequence::create(ember::MoveTo::create(0.04f, cell), ember::CallFunc::create([shadow, cell] {
            shadow->setPosition(cell);
            shadow->runAction(ember::FadeIn::create(0.02f));
        })));
    }
}

void ResultScene::removeRewardIcon(Item* item)
{
    if (!rewards->rewardItems().contains(item)) return;
    if (item->icon) removeChild(item->icon, true);
    if (item->iconShadow) removeChild(item->iconShadow, true);
}

void ResultScene::sellPickedItems()
{
    const std::vector<Item*> picked(selectedItems.begin(), selectedItems.end());
    for (Item* item : picked) removeRewardIcon(item);
    // The picked list still holds the items while the sale drops them.
    rewards->sellRewardItems(picked);
    playEffect("sound/se_ring.wav");
    selectMode = kSelectNone;
    selectToggle->setSelectedIndex(0);
    selectedItems.clear();
    // The kept items close the gaps in the order they stood in.
    rewards->orderRewardItems(readsBefore);
    sortInvenItemIcon();
}
