// The inventory grid's touches: a touch on an item takes it into the
// status panel's hand (or, during a sale selection, marks it); a moving
// finger scrolls the grid; lifting it starts the coasting.
#include <algorithm>
#include <cmath>

#include "ember/2d/Sprite.h"
#include "game/model/Item.h"
#include "game/party/FormationScene.h"
#include "game/party/ItemListLayer.h"
#include "game/party/PartyNodes.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitStatus.h"

namespace {

constexpr float kIconHalf = 30.0f;
constexpr float kClickDistance = 100.0f;
const char* const kScrollClick = "sound/se_click2.wav";

} // namespace

bool ItemListLayer::touchBegan(const ember::Vec2& point)
{
    // Recorded before the checks below, because touchMoved decides by the start point whether this
    // touch may scroll, even when it is refused here.
    touchLocation = touchStartLocation = point;
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    if (pageLocked() || locked) return false;
    // In a window 960 by 640 the grid takes touches from x 618 rightwards and from y 160 to 580.
    if (point.x < static_cast<float>(static_cast<int>(w / 2 + 138.0f))) return false;
    if (point.y < h / 2 - 160.0f || point.y > h / 2 + 260.0f) return false;
    const std::int32_t pageMode = owner ? owner->mode : kDetailIdle;
    // Items react when both page and list are idle, or during a sale selection whatever the page's
    // mode. Otherwise the touch counts as taken but picks nothing.
    if (!((pageMode == kDetailIdle && listMode == kListNormal) || listMode >= kListSale)) return true;

    // Icon positions are in grid coordinates. At height 640 with the grid scrolled up by 62, a
    // finger at y 540 is at local y 478, the centre of row 1.
    const ember::Vec2 local = point - getPosition();
    Item* hit = nullptr;
    for (Item* item : items) {
        if (!item->icon) continue;
        const ember::Vec2 centre = item->icon->getPosition();
        if (ember::Rect(centre.x - kIconHalf, centre.y - kIconHalf, 2 * kIconHalf, 2 * kIconHalf).containsPoint(local)) {
            hit = item;
            break;
        }
    }
    if (!hit) return true;
    UnitStatus* status = owner && owner->owner ? owner->owner->unitStatus : nullptr;
    if (listMode == kListNormal) {
        if (!owner || !status) return true;
        owner->mode = kDetailItemDrag;
        // The hand has to take the item before removeItem, which gives up the list's reference to
        // it.
        status->takeItemInHand(hit);
        playPartyEffect(kEquipSound);
        // Stops touchMoved and touchEnded at their first check, so the grid stands still while the
        // item is dragged.
        locked = true;
        removeItem(hit);
        return true;
    }
    // A second touch on the same item takes its mark off again.
    setMarked(hit, !isMarked(hit));
    if (status) {
        status->lastTouchPoint = point;
        status->showItemInfo(hit);
    }
    playPartyEffect(kEquipSound);
    return true;
}

bool ItemListLayer::touchMoved(const ember::Vec2& delta)
{
    if (pageLocked() || locked) return false;
    if (touchStartLocation.x < static_cast<float>(static_cast<int>(visibleSize.width / 2 + 138.0f))) return false;
    const float y = getPositionY();
    const float height = getContentSize().height;
    const float top = static_cast<float>(listHeight);
    // Pulled below its start the grid moves by more than the finger.
    float dy = delta.y;
    if (y <= height) {
        // With y negative the factor exceeds 1: at height 640 and y -64 it is 1.1, so a finger
        // step of 10 moves the grid 11.
        if (y < 0.0f) dy *= 1.0f - std::min(y / height, 1.0f);
    } else {
        dy *= std::min((y + top) / height, 1.0f);
    }
    setPosition(getPositionX(), y + dy);
    // The finger's own step, not the scaled one, and in points per move; updateScroll goes on with
    // it as points per frame.
    scrollVelocity = -delta.y;
    scrollPosition = getPosition();
    scrollDistance += std::abs(scrollVelocity);
    // One click for each stretch of more than 100 points, whichever way the finger goes. The
    // excess is dropped: two moves of 60 make 120, click once and start again from 0.
    if (scrollDistance > kClickDistance) {
        scrollDistance = 0.0f;
        playPartyEffect(kScrollClick);
    }
    return true;
}

void ItemListLayer::stopDrag()
{
    // Cleared before touchEnded starts the coasting, so only the spring can still move the grid;
    // inside its range it comes to rest on the next frame.
    scrollVelocity = 0.0f;
    touchEnded(touchLocation);
}

bool ItemListLayer::touchEnded(const ember::Vec2& point)
{
    touchLocation = point;
    if (pageLocked() || locked) return true;
    // Set wherever the touch began. If there is neither speed nor overshoot, updateScroll sets it
    // back to 0 on its first run.
    scrollState = 2;
    scrollPosition = getPosition();
    scrollDistance = 0.0f;
    locked = false;
    return true;
}
