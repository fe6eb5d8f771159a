// The inventory grid: its construction from the saved inventory, the
// layout of its icons, the coasting, the two orders, the red marks and the
// items going in and out.
#include "game/party/ItemListLayer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Director.h"
#include "ember/2d/Sprite.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/Unit.h"
#include "game/party/UnitDetail.h"
#include "game/save/UserData.h"

namespace {

// Cells are 62 points apart while an icon's touch box is 60 wide, so two points between
// neighbouring cells hit nothing.
constexpr float kCellSize = 62.0f;
constexpr float kTopRowY = 190.0f;
// Serves both as the pull back at the ends and as the braking of the coasting speed, per second.
constexpr float kSpringRate = 5.0f;
constexpr float kStopStep = 0.1f;
constexpr float kShadowDelay = 0.04f;
constexpr float kShadowFade = 0.02f;
constexpr int kSlotZOrder = 1;
constexpr int kShadowZOrder = 2;
constexpr int kIconZOrder = 3;


} // namespace

// Returns null when either the allocation or init fails. On success the grid is autoreleased, so
// the caller has to add it to a parent or retain it to keep it.
ItemListLayer* ItemListLayer::create()
{
    auto* grid = new (std::nothrow) ItemListLayer();
    if (grid && grid->init()) {
        grid->autorelease();
        return grid;
    }
    delete grid;
    return nullptr;
}

// The icon nodes leave the layer before the lists let go of the items that point to them.
ItemListLayer::~ItemListLayer()
{
    removeAllChildren();
    items.clear();
    saleSelection.clear();
}

// The 30 added both ways leads from a slot's bottom left corner, where init puts the slot, to its
// centre. At height 640, index 7 is column 2 of row 1: x is 124 + 30 = 154 and y is 540 - 62 =
// 478.
ember::Vec2 ItemListLayer::cellCentre(int index, float height)
{
    const int column = index % kInventoryColumns;
    const int row = index / kInventoryColumns;
    return ember::Vec2(kCellSize * static_cast<float>(column) + 30.0f,
                       std::trunc(height / 2 + kTopRowY + 30.0f) - kCellSize * static_cast<float>(row));
}

bool ItemListLayer::init()
{
    if (!Layer::init()) return false;
    visibleSize = ember::Director::getInstance()->getVisibleSize();
    gameData = GameData::getInstance();
    userData = UserData::getInstance();
    listMode = kListNormal;
    // Part of the upper scroll limit that updateScroll works out; a window 640 high gives 2100.
    listHeight = static_cast<std::int32_t>(std::trunc(2740.0f - visibleSize.height));
    art.loadSheet("ui/formation.plist");
    scrollState = 0;
    scrollPosition = ember::Vec2::ZERO;
    locked = false;
    scrollDistance = 0.0f;
    items.clear();
    saleSelection.clear();

    const float h = visibleSize.height;
    for (int row = 0; row < kInventoryRows; ++row) {
        for (int column = 0; column < kInventoryColumns; ++column) {
            ember::Sprite* slot = art.frameSprite("invenSlot.png");
            slot->setAnchorPoint(ember::Vec2::ZERO);
            slot->setPosition(kCellSize * static_cast<float>(column),
                              h / 2 + kTopRowY - kCellSize * static_cast<float>(row));
            addChild(slot, kSlotZOrder);
        }
    }
    // An empty record (type 0) makes no icon; the items after it close up.
    for (const ItemRecord& record : userData->inventory) {
        Item* item = Item::createWithRecord(record, true);
        if (item && item->type != kItemNone) items.pushBack(item);
    }
    // Placed directly instead of through sortInvenItemIcon: the shadows need no delayed return
    // here, and without an owner there is no unit to mark the items against.
    for (std::size_t i = 0; i < items.size(); ++i) placeIcons(items.at(i), cellCentre(static_cast<int>(i), h));
    nameCells();
    // Runs each frame from now on but does nothing until touchEnded sets scrollState to 2.
    schedule(ember::schedule_selector(&ItemListLayer::updateScroll), 0.0f);
    return true;
}

void ItemListLayer::placeIcons(Item* item, const ember::Vec2& point)
{
    if (item->icon) {
        item->icon->setPosition(point);
        addChild(item->icon, kIconZOrder);
        ember::ui::inspector::markTapTarget(item->icon);
    }
    if (item->iconShadow) {
        item->iconShadow->setPosition(point);
        addChild(item->iconShadow, kShadowZOrder);
    }
}

bool ItemListLayer::pageLocked() const
{
    // Without an owner the page counts as unlocked.
    return owner && owner->locked;
}

// Layout and order -------------------------------------------------------------

void ItemListLayer::updateScroll(float dt)
{
    if (scrollState != 2) return;
    const float y = getPositionY();
    const float top = static_cast<float>(listHeight);
    const float height = getContentSize().height;
    // For a positive listHeight the grid's range is 0 to listHeight plus the content height, and
    // lowEnd is the negated upper limit. With 2100 and 640 the limit is 2740: at y 2840 and a dt
    // of 0.02 the spring is -0.1 * (2840 - 2740), so the grid moves back 10 points. Below 0
    // highEnd is 0 and the pull goes towards 0.
    const float lowEnd = std::min(-top - height, 0.0f);
    const float highEnd = std::max(-top - height, 0.0f);
    float spring = 0.0f;
    bool springing = false;
    if (y > lowEnd && y - top > height) {
        spring = -kSpringRate * dt * (y + lowEnd);
        springing = true;
    } else if (y < highEnd && y - top < height) {
        spring = -kSpringRate * dt * (y + highEnd);
        springing = true;
    }
    // Past an end the spring alone moves the grid; speed left over from the finger would work
    // against it or overshoot.
    if (springing) scrollVelocity = 0.0f;
    scrollVelocity *= 1.0f - kSpringRate * dt;
    // The speed is stored with the opposite sign of the finger's step, so subtracting it carries
    // the grid on in the finger's direction.
    const float step = spring - scrollVelocity;
    // The last small step is still applied below. With a dt of 0.02 the spring therefore ends
    // about one point short of the limit.
    if (std::abs(step) <= kStopStep) scrollState = 0;
    setPosition(getPositionX(), y + step);
    scrollPosition = getPosition();
}

void ItemListLayer::sortInvenItemIcon()
{
    // Only moves nodes: the order of the list has to be settled before the call. Shadows are
    // hidden first, so that none shows in its old cell while its icon already stands in the new
    // one.
    const float h = visibleSize.height;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Item* item = items.at(i);
        const ember::Vec2 target = cellCentre(static_cast<int>(i), h);
        ember::Sprite* shadow = item->iconShadow;
        if (shadow) shadow->setOpacity(0);
        if (!item->icon) continue;
        // The icon stands in its cell at once (a later sort reads where it
        // is); its shadow comes back under it a moment later.
        item->icon->stopAllActions();
        item->icon->setPosition(target);
        item->icon->runAction(ember::Sequence::create(ember::DelayTime::create(kShadowDelay),
                                                      ember::CallFunc::create([shadow, target] {
                                                          // The callback holds a bare pointer to the shadow.
                                                          // It runs as an action of the icon, so stopping the
                                                          // icon's actions also drops a callback still waiting
                                                          // from an earlier sort, with its outdated target.
                                                          if (!shadow) return;
                                                          shadow->runAction(ember::FadeIn::create(kShadowFade));
                                                          shadow->setPosition(target);
                                                      })));
    }
    nameCells();
    markUnusableItems();
}

void ItemListLayer::nameCells()
{
    // Names follow the index, so they have to be given again after the list is reordered.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (ember::Sprite* icon = items.at(i)->icon) icon->setName("formation.items.cell." + std::to_string(i));
    }
}

bool ItemListLayer::compareById(const Item* a, const Item* b)
{
    return a->itemId < b->itemId;
}

// Takes the size from the first icon only. With icons 60 high, y 540 and y 515 are one row, since
// 25 is less than 30, and the smaller x comes first; y 540 and y 478 are two rows. An item without
// an icon compares as equal to its neighbours and keeps its relative order in the stable sort.
bool ItemListLayer::compareByPosition(const Item* a, const Item* b)
{
    if (!a->icon || !b->icon) return false;
    const ember::Vec2 first = a->icon->getPosition();
    const ember::Vec2 second = b->icon->getPosition();
    const ember::Size size = a->icon->getContentSize();
    if (first.y < second.y - size.height / 2) return false;
    if (first.y > second.y + size.height / 2) return true;
    if (first.x > second.x + size.width / 4) return false;
    return first.x < second.x;
}

// A stable sort: the row tolerance of the position order is no strict
// weak order for every layout, which an unstable sort may not be given.
void ItemListLayer::sortById()
{
    std::stable_sort(items.begin(), items.end(), compareById);
    sortInvenItemIcon();
}

void ItemListLayer::sortByPosition()
{
    std::stable_sort(items.begin(), items.end(), compareByPosition);
    sortInvenItemIcon();
}

void ItemListLayer::markUnusableItems()
{
    const Unit* unit = owner ? owner->unit : nullptr;
    // Without a unit the earlier tints and flags stay as they are.
    if (!unit) return;
    for (Item* item : items) {
        // A weapon type of 0 on the item suits a unit of whatever weapon type; the level is still
        // checked. An item of level 10 is red for a unit of level 9 and white for one of level 10.
        const bool unusable = item->requiredLevel > unit->level ||
                              (item->weaponType != 0 && item->weaponType != unit->weaponType);
        item->unusable = unusable;
        if (item->icon) item->icon->setColor(unusable ? ember::Color3B::RED : ember::Color3B::WHITE);
    }
}

// Items ---------------------------------------------------------------------------

void ItemListLayer::removeItem(Item* item)
{
    // The nodes are removed before the item is erased, because erasing gives up the list's
    // reference and the item may not outlive it. The other icons keep their places, leaving a gap
    // until the next sort.
    if (!item || !items.contains(item)) return;
    if (item->icon) removeChild(item->icon, true);
    if (item->iconShadow) removeChild(item->iconShadow, true);
    items.eraseObject(item);
}

// The grid holds and returns its own copy; the item passed in stays the caller's. The 250 places
// are not checked here, so ask hasRoomFor first.
Item* ItemListLayer::addItem(const Item* item, bool sort)
{
    if (!item) return nullptr;
    Item* copy = Item::createWithItem(item, true);
    if (!copy) return nullptr;
    items.pushBack(copy);
    const ember::Vec2 position = getPosition();
    // Subtracting the grid's position turns the screen corner into grid coordinates, so the sort
    // puts the item near the rows now at the top of the screen. At height 640 with the grid
    // scrolled to 310, the icon's y is 340: within half an icon of row 3 at 354 and right of its
    // items, it lands just after them.
    placeIcons(copy, ember::Vec2(visibleSize.width - 10.0f - position.x, visibleSize.height + 10.0f - position.y));
    if (sort) {
        sortByPosition();
    } else {
        nameCells();
    }
    return copy;
}

void ItemListLayer::writeInventory()
{
    userData->saveInventory(std::span<Item* const>(items.begin(), items.end()));
}

bool ItemListLayer::hasRoomFor(std::size_t count) const
{
    // With 249 items there is room for one more but not for two.
    return items.size() + count <= static_cast<std::size_t>(kMaxInventoryItems);
}

// Sale marks ------------------------------------------------------------------------

void ItemListLayer::setMarked(Item* item, bool marked)
{
    if (!item) return;
    if (item->selectBox) item->selectBox->setOpacity(marked ? 255 : 0);
    // An item already marked is not added again, so the selection holds it once.
    if (marked && !saleSelection.contains(item)) saleSelection.pushBack(item);
    if (!marked) saleSelection.eraseObject(item);
}

void ItemListLayer::clearSaleSelection()
{
    // Goes through the whole grid, not the selection, so a box is hidden even if its item is not
    // in the selection.
    for (Item* item : items) {
        if (item->selectBox) item->selectBox->setOpacity(0);
    }
    saleSelection.clear();
    listMode = kListNormal;
}
