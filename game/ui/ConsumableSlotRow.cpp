/*
 * Builds the buttons once and redraws them from the slots on request. The builder gives a button
 * its tag and the refresh finds it again by that tag, so the tags are what ties a button to a
 * quick slot. In between, the caller puts the buttons under one row node, since the refresh looks
 * only at that node's direct children. The builder reads no slots, so a new row needs a refresh
 * before it shows real contents.
 */
#include "game/ui/ConsumableSlotRow.h"

#include <cmath>

#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/model/Item.h"
#include "game/save/ConsumableSlots.h"
#include "game/ui/BattleText.h"
#include "game/ui/BoardArt.h"

namespace {

// The count's lower right corner in its button.
const ember::Vec2 kCountCorner(74.0f, 14.0f);

} // namespace

ember::Vector<ember::MenuItem*> makeConsumableSlotButtons(BoardArt& art, float visibleWidth,
                                                          const std::string& namePrefix,
                                                          const std::function<void(ember::Ref*)>& onTap)
{
    ember::Vector<ember::MenuItem*> buttons;
    // Cut to a whole point: a width of 1137 gives 568.5 + 184 = 752.5, so the row ends at 752.
    const float rightEdge = std::trunc(visibleWidth / 2 + 184.0f);
    for (int i = 0; i < kQuickSlotCount; ++i) {
        ember::MenuItem* button = ember::MenuItemSprite::createWithCallback(
            art.frameSprite("btn_itemBox_n.png"), art.frameSprite("btn_itemBox_s.png"), onTap);
        button->setTag(kQuickSlotCount - i);
        button->setName(namePrefix + std::to_string(kQuickSlotCount - i));
        button->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
        button->setPosition(rightEdge - static_cast<float>(i) * button->getContentSize().width, 0.0f);
        ember::Node* count = art.charMapLabel("ui/numSpr.png", 44, 82, '.', "0");
        count->setScale(0.4f);
        count->setAnchorPoint(ember::Vec2(1.0f, 0.0f));
        count->setPosition(kCountCorner);
        // Above the picture (2) and the shadow (1) that the refresh adds.
        button->addChild(count, 10, kSlotCountTag);
        buttons.pushBack(button);
    }
    return buttons;
}

void refreshConsumableSlotButtons(ember::Node* row, SaveSlot& slots)
{
    if (!row) return;
    // Old pictures go first, so repeated refreshes do not stack them. Only the buttons' children
    // change here, not the list being walked.
    for (ember::Node* button : row->getChildren()) {
        for (int tag : {kSlotPictureTag, kSlotShadowTag}) {
            if (ember::Node* picture = button->getChildByTag(tag)) button->removeChild(picture, true);
        }
    }
    for (int slot = 0; slot < kQuickSlotCount; ++slot) {
        // Comes before the two reads, so that they see the slot as the clearing left it.
        clearIfEmpty(slots, slot);
        const std::int32_t id = slots.quickSlotItem[slot];
        const std::int32_t count = slots.quickSlotCount[slot];
        auto* button = dynamic_cast<ember::MenuItem*>(row->getChildByTag(slot + 1));
        if (!button) continue;
        ember::Node* label = button->getChildByTag(kSlotCountTag);
        if (count < 1 || id == 0) {
            button->setEnabled(false);
            // An empty slot shows no count.
            setLabelText(label, "0");
            if (label) label->setOpacity(0);
            continue;
        }
        button->setEnabled(true);
        // Only the item's two pictures stay; the item itself goes.
        if (Item* consumable = Item::createConsumable(id)) {
            const ember::Size size = button->getContentSize();
            const ember::Vec2 centre(size.width / 2, size.height / 2);
            consumable->icon->setPosition(centre);
            consumable->iconShadow->setPosition(centre);
            button->addChild(consumable->icon, 2, kSlotPictureTag);
            button->addChild(consumable->iconShadow, 1, kSlotShadowTag);
        }
        setLabelText(label, std::to_string(count));
        // Undoes the hiding from a time when the slot was empty.
        if (label) label->setOpacity(255);
    }
}
