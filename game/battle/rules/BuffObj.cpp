/*
 * Builds a buff together with its icon and ties the icon's reference to the buff's life. The buff
 * from create is autoreleased, so the caller must put it in a list that holds it, as attachBuff
 * does. The icon reference taken in init is given back by dropIcon, or by the destructor if the
 * buff was never ended.
 */
#include "game/battle/rules/BuffObj.h"

#include <new>

#include "ember/2d/Sprite.h"
#include "game/ui/BoardArt.h"

namespace {

// Indexed by type minus 1, so the order must follow the type numbers: the shield, type 14, reads
// entry 13.
constexpr const char* kIconFrames[kLastBuffType] = {
    "buff_poison.png",     "buff_speedUp.png",    "buff_attUp.png",     "buff_defUp.png",
    "buff_charm.png",      "buff_confuse.png",    "buff_bulletX1.png",  "buff_bulletX2.png",
    "buff_bulletX3.png",   "buff_bulletX4.png",   "buff_bulletX5.png",  "buff_dontMov.png",
    "buff_dontAct.png",    "buff_protect.png",    "buff_paralysis.png", "buff_icing.png",
    "buff_transform.png",  "buff_counter.png",    "buff_aggro.png",     "buff_invisible.png",
    "buff_invisible.png",
};

} // namespace

BuffObj* BuffObj::create(std::int32_t type, std::int32_t duration, BoardArt& art)
{
    auto* buff = new (std::nothrow) BuffObj();
    if (buff && buff->init(type, duration, art)) {
        buff->autorelease();
        return buff;
    }
    delete buff;
    return nullptr;
}

BuffObj::~BuffObj()
{
    if (icon) icon->release();
}

bool BuffObj::init(std::int32_t buffType, std::int32_t ticks, BoardArt& art)
{
    if (!Node::init()) return false;
    ended = false;
    type = buffType;
    duration = ticks;
    // A second init on the same buff must release the earlier icon before the pointer is
    // overwritten.
    dropIcon();
    art.loadSheet("ui/buffList.plist");
    if (type >= 1 && type <= kLastBuffType) {
        icon = art.frameSprite(kIconFrames[type - 1]);
        icon->retain();
    }
    return true;
}

void BuffObj::dropIcon()
{
    if (!icon) return;
    icon->removeFromParent();
    icon->release();
    icon = nullptr;
}
