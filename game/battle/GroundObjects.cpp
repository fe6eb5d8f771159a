/*
 * Fills in a ground field from its creator's figures and holds its sprite from init to destructor.
 */
#include "game/battle/GroundObjects.h"

#include "ember/2d/Sprite.h"
#include "game/model/SpriteLoading.h"

DamageObject::~DamageObject()
{
    if (sprite) sprite->release();
}

bool DamageObject::init(std::int32_t objectKind, std::int32_t ticks, std::int32_t ownerSide, std::int32_t size,
                        std::int32_t value, const ember::Vec2& centre, std::int32_t wait)
{
    if (!Node::init()) return false;
    kind = objectKind;
    lifetime = ticks;
    side = ownerSide;
    radius = size;
    // Whole division within 1 to 100: 14 gives 1, 200 gives 13, and 1515, which would give 101,
    // gives 100.
    power = value < 15 ? 1 : value >= 1515 ? 100 : value / 15;
    position = centre;
    delay = wait;
    if (sprite) sprite->release();
    sprite = nullptr;
    animation = nullptr;
    flag = armed = done = false;
    if (kind == kGroundMine) {
        sprite = spriteFromFile(side == 1 ? "ui/mineSpr_blue.png" : "ui/mineSpr_red.png");
        armed = true;
    } else if (kind == kGroundBurning) {
        sprite = spriteFromFile("ui/burnPlace.png");
    }
    // A kind without a picture leaves the sprite null.
    if (sprite) sprite->retain();
    return true;
}
