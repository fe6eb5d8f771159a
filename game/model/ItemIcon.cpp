// Item names and icon nodes.
#include <cstdio>

#include "ember/2d/Sprite.h"
#include "game/model/GameData.h"
#include "game/model/Item.h"
#include "game/model/SpriteLoading.h"
#include "game/model/StatMath.h"

namespace {

// Name texts by type: numbers first to last take text base + n.
struct NameRange
{
    std::int32_t type;
    std::int32_t first;
    std::int32_t last;
    std::int32_t textBase;
};

// A text id is the base plus the item number, so the bases sit one below the first text of each
// run. Weapon 106 takes 21077 + 106 = 21183 and accessory 1 follows with 21184, while weapon 107
// jumps to 21198 + 107 = 21305; such jumps are why one type needs several rows.
constexpr NameRange kNameRanges[] = {
    {kItemHead, 1, 17, 21040},      {kItemBody, 1, 20, 21057},      {kItemWeapon, 1, 106, 21077},
    {kItemWeapon, 107, 111, 21198}, {kItemAccessory, 1, 40, 21183}, {kItemAccessory, 41, 42, 21259},
    {kItemAccessory, 43, 47, 21283},
};

// Every type without its own case, an empty item's included, gets the potion picture, so
// createIcon always has a file to load.
const char* typeIconFile(std::int32_t type)
{
    switch (type) {
    case kItemHead:
        return "item/type_head.png";
    case kItemBody:
        return "item/type_body.png";
    case kItemWeapon:
        return "item/type_weapon.png";
    case kItemAccessory:
        return "item/type_acc.png";
    default:
        return "item/type_potion.png";
    }
}

// The sprite, retained for the item.
ember::Sprite* keep(ember::Sprite* sprite)
{
    // This reference belongs to the item and is given back in releaseIcon; without it an
    // autoreleased sprite with no parent, such as the icon before a screen adds it, would go with
    // the pool.
    sprite->retain();
    return sprite;
}

} // namespace

// The modulus strips type and level from the id: 13005 leaves number 5. With no matching range the
// name stays as it was.
void Item::setItemText()
{
    const std::int32_t number = itemId % 1000;
    for (const NameRange& range : kNameRanges) {
        if (range.type == type && number >= range.first && number <= range.last) {
            name = GameData::getInstance()->getLocalString(range.textBase + number);
            return;
        }
    }
}

void Item::loadDataNames()
{
    if (type == kItemConsumable) {
        char file[32];
        // Id 5003 gives "item_con003.png"; createIcon adds the "item/" folder.
        std::snprintf(file, sizeof file, "item_con%03d.png", itemId % 1000);
        imageFile = file;
        name = "consume";
        return;
    }
    // A type no table key can have finds nothing rather than overflowing.
    const ItemInfo info = GameData::getInstance()->tables().item(capAmount(itemId % 1000 + std::int64_t{type} * 10000));
    imageFile = info.ImageFileName;
    name = info.ItemName;
}

void Item::createIcon()
{
    releaseIcon();
    // An image name already set is kept, and the name with it, so the table is read only for an
    // item that has none.
    if (imageFile.empty()) loadDataNames();
    icon = keep(spriteFromFile("item/" + imageFile));
    iconShadow = keep(spriteFromFile("item/item_shadow.png"));
    lockMark = keep(spriteFromFile("item/item_lock.png"));
    selectBox = keep(spriteFromFile("ui/selectItemBox.png"));

    const ember::Size iconSize = icon->getContentSize();
    icon->addChild(lockMark, 2);
    lockMark->setPosition(iconSize.width / 2, iconSize.height / 2);
    // Copies the lock mark's position, so it has to follow the line that centres the mark.
    selectBox->setPosition(lockMark->getPosition());
    lockMark->setOpacity(0);
    selectBox->setOpacity(0);
    icon->addChild(selectBox, 1);

    typeIcon = keep(spriteFromFile(typeIconFile(type)));
    // The type icon hangs on the shadow, not on the icon, so it shows only where the shadow node
    // is placed too.
    iconShadow->addChild(typeIcon, 1);
    typeIcon->setAnchorPoint({0, 1});
    typeIcon->setPosition(-6, 64);

    newMark = keep(spriteFromFile("ui/newSpr.png"));
    icon->addChild(newMark, 2);
    newMark->setAnchorPoint({0, 1});
    newMark->setPosition(0, 120);
    newMark->setOpacity(0);

    // Below level 2 gradeMark stays null, so code that uses it must test it first.
    if (level > 1) {
        char file[40];
        std::snprintf(file, sizeof file, "item/grade_%d.png", level);
        gradeMark = keep(spriteFromFile(file));
        icon->addChild(gradeMark, 2);
        gradeMark->setAnchorPoint({1, 0});
        gradeMark->setPosition(60, 4);
        gradeMark->setScale(0.8f);
    }
}

void Item::releaseIcon()
{
    // Walks the addresses of the members so that each can be nulled after its release, which makes
    // a second call harmless.
    for (ember::Sprite** sprite : {&icon, &iconShadow, &lockMark, &typeIcon, &newMark, &selectBox, &gradeMark}) {
        if (*sprite) (*sprite)->release();
        *sprite = nullptr;
    }
}
