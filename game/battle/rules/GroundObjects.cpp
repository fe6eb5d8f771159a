/*
 * Sets up and tears down the effects that stay on the battlefield after the action that made them.
 * A ground object only stores its numbers and picks its image; BattleBoard::addBurnPlace then puts
 * the image on the board, and tickGroundObjects does the striking. The hurricane builds its own
 * whirling sprite as a child and starts with no path and nobody hit.
 */
#include "game/battle/rules/GroundObjects.h"

#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "game/model/SpriteLoading.h"
#include "game/ui/BoardArt.h"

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
    // Whole division between the two limits: 14 gives 1, 44 gives 2, 1514 gives 100.
    power = value < 15 ? 1 : value >= 1515 ? 100 : value / 15;
    position = centre;
    delay = wait;
    // Drops the sprite of an earlier init, so that each retain is matched by one release.
    if (sprite) sprite->release();
    sprite = nullptr;
    animation = nullptr;
    flag = armed = done = false;
    if (const char* file = spriteFile(kind, side)) {
        sprite = spriteFromSheetOrFile(file);
        sprite->retain();
    }
    armed = kind == kGroundMine;
    return true;
}

const char* DamageObject::spriteFile(std::int32_t kind, std::int32_t side)
{
    if (kind == kGroundMine) return side == 1 ? "ui/mineSpr_blue.png" : "ui/mineSpr_red.png";
    if (kind == kGroundBurning) return "ui/burnPlace.png";
    return nullptr;
}

HurricaneObject::~HurricaneObject()
{
    removeAllChildren();
    hitList.clear();
}

bool HurricaneObject::init(Unit* casterUnit, std::int32_t damagePower, std::int32_t ownerSide, BoardArt& art)
{
    if (!Node::init()) return false;
    caster = Retained<Unit>(casterUnit);
    power = damagePower;
    side = ownerSide;
    hitList.clear();
    path.clear();

    ember::SpriteBatchNode* sheet = art.retainedSheet("effect/eff_hurricane.png");
    ember::Texture2D* texture = sheet ? sheet->getTexture() : nullptr;
    sprite = art.cellSprite(texture, 128.0f);
    sprite->setBlendFunc(ember::BlendFunc::ADDITIVE);
    sprite->runAction(ember::RepeatForever::create(art.cellAnimation(texture, 128.0f, 4, 0, 16, 0.04f)));
    // Starts small for the growth below, which overshoots to 1.1 and settles at 1.0 while the
    // frames keep looping.
    sprite->setScale(0.1f);
    sprite->runAction(ember::Sequence::create(ember::ScaleTo::create(0.1f, 1.1f), ember::ScaleTo::create(0.1f, 1.0f)));
    addChild(sprite);
    // The sprite keeps the texture.
    if (sheet) sheet->release();
    return true;
}
