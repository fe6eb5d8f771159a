// The visible side of hits and heals: sounds, sparks, floating numbers,
// blood marks and message marks; damage and heals that bypass the attack
// rules; and the unit standing at a point.
#include <cstdio>
#include <cstdlib>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "ember/math/Geometry.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/GameData.h"

namespace {

// Both lists are indexed by a roll from 0 to 2, so a change in their length needs the same change
// in playHitSound or showBloodMark.
constexpr const char* kHitSounds[] = {"sound/se_hitEffect1.wav", "sound/se_hitEffect2.wav",
                                      "sound/se_hitEffect3.wav"};
constexpr const char* kBloodMarks[] = {"effect/bloodMark1.png", "effect/bloodMark2.png", "effect/bloodMark3.png"};

// Anything outside 1 to 6 falls to the critical mark, including the 7 that computeDamage passes.
// The instant-death roll uses 3, 4 and 5, so the numbers must stay in step with both.
const char* messageFrame(std::int32_t kind)
{
    switch (kind) {
    case 1:
        return "msg_success.png";
    case 2:
        return "msg_fail.png";
    case 3:
        return "msg_miss.png";
    case 4:
        return "msg_headShot.png";
    case 5:
        return "msg_instantDeath.png";
    case 6:
        return "msg_sorry.png";
    default:
        return "msg_criticalSpr.png";
    }
}

} // namespace

void BattleBoard::playHitSound()
{
    playSound(kHitSounds[random.uniformInt(0, 2)]);
}

void BattleBoard::showHitSpark(const ember::Vec2& position, std::int32_t zOrder)
{
    const int dx = random.uniformInt(-20, 20);
    const int dy = random.uniformInt(-20, 20);
    // Between 0.8 and 1.2 of the normal size; with the shifted position it keeps repeated sparks
    // from looking alike.
    const float scale = 0.8f + 0.4f * static_cast<float>(random.fraction());
    showBoardEffect(20017, position + ember::Vec2(static_cast<float>(dx), static_cast<float>(dy)), zOrder, scale, 1.0f,
                    1.0f, 1);
}

// Shows a hit but does not deal it, so it belongs after takeDamage, as in directDamage, for the
// bar to be drawn from the new health.
void BattleBoard::showHitMarks(Unit* unit, std::int32_t amount)
{
    showDamageNumber(amount, unit->getPosition(), unit->side);
    updateHpBar(unit);
    showBloodMark(unit->getPosition());
}

// Deals an amount that is already final, with no evasion or defence applied. The unit is used
// untested, so callers must pass a real one.
void BattleBoard::directDamage(Unit* unit, std::int32_t amount)
{
    unit->takeDamage(amount);
    // A hit ends the icing, for turrets as well, since this comes before their early return.
    if (hasBuff(unit, kBuffIcing)) removeBuff(unit, kBuffIcing);
    // A turret shows only its own damage action: no sound, spark, number, bar update or blood.
    if (unit->classId == kTurretClassId) {
        toSelfDamageAction(unit);
        return;
    }
    playHitSound();
    const ember::Vec2 position = unit->getPosition();
    showHitSpark(position, static_cast<std::int32_t>(position.y + 1.0f));
    toSelfDamageAction(unit);
    showHitMarks(unit, amount);
}

// Uses the same path as damage, with the sign turned: a heal of 30 is passed as -30, which
// showDamageNumber prints as a green 30.
void BattleBoard::applyHeal(Unit* unit, std::int32_t amount)
{
    if (!unit || !unit->isValid() || !unit->alive) return;
    unit->takeDamage(amount);
    // A heal lifts paralysis as well as icing, while directDamage lifts only icing.
    for (std::int32_t type : {kBuffIcing, kBuffParalysis}) {
        if (hasBuff(unit, type)) removeBuff(unit, type);
    }
    showDamageNumber(amount, unit->getPosition(), unit->side);
    updateHpBar(unit);
}

TextStyle BattleBoard::damageNumberStyle()
{
    TextStyle style;
    style.fontSize = 24.0f;
    style.outline = 2;
    style.shadow = true;
    return style;
}

// The sign picks the colour and is not printed: negative amounts are green, damage is white on the
// enemy side and orange on any other. Zero shows nothing and returns null, so the result needs a
// test before use.
ember::Node* BattleBoard::showDamageNumber(std::int32_t amount, const ember::Vec2& position, std::int32_t side)
{
    if (amount == 0) return nullptr;
    char text[16];
    // Widened before the sign is dropped, because the positive of -2147483648 does not fit in 32
    // bits. Ten digits and the end mark fit well within the 16 characters.
    std::snprintf(text, sizeof text, "%lld", std::llabs(static_cast<long long>(amount)));
    ember::Node* number = art.label(text, kDamageNumberFont, damageNumberStyle());
    addChild(number, 6000);
    number->setOpacity(180);
    const int dx = random.uniformInt(-40, 40);
    const int dy = random.uniformInt(40, 100);
    number->setPosition(position + ember::Vec2(static_cast<float>(dx), static_cast<float>(dy)));
    number->setScale(0.1f);
    if (amount < 1) {
        number->setColor(ember::Color3B(30, 255, 0));
    } else {
        number->setColor(side == kSideEnemy ? ember::Color3B(255, 255, 255) : ember::Color3B(255, 100, 0));
    }
    // Only the hold is stretched by battleSpeed, the growth is not: at 2 the number stands for 0.4
    // between the same 0.3 of growth and its removal.
    number->runAction(ember::Sequence::create(
        ember::ScaleTo::create(0.1f, 1.2f), ember::ScaleTo::create(0.2f, 1.0f),
        ember::DelayTime::create(0.2f * gameData->battleSpeed),
        ember::CallFuncN::create([this](ember::Node* node) { removeEffectNode(node); })));
    return number;
}

void BattleBoard::showBloodMark(const ember::Vec2& position)
{
    ember::Sprite* mark = art.packedSprite(kBloodMarks[random.uniformInt(0, 2)]);
    mark->setOpacity(50);
    mark->setPosition(position);
    // Multiplies the scale the sprite came with, so the mark ends at 0.3 to 0.8 of that size.
    mark->setScale(mark->getScale() * static_cast<float>(random.uniformInt(3, 8)) * 0.1f);
    mark->setRotation(static_cast<float>(random.uniformInt(0, 360)));
    addChild(mark, 1);
    effectSprites.pushBack(mark);
    bloodMarks.pushBack(mark);
    // A faded mark stays on the board, unseen (a sprite at opacity 0 records
    // no draw), until the next wave clears the effects; a wave's marks are
    // as many as its hits.
    const float divisor = gameData->battleSpeed;
    // At a battleSpeed of 2 the mark waits 20 and fades over 5.
    mark->runAction(
        ember::Sequence::create(ember::DelayTime::create(10.0f * divisor), ember::FadeTo::create(2.5f * divisor, 0)));
}

Unit* BattleBoard::findUnitAt(const ember::Vec2& point) const
{
    // Null matches no unit, so nobody is left out of the search.
    return firstUnitInBox(point, nullptr);
}

// Returns the first living unit in list order, not the nearest, or null when the box is empty.
Unit* BattleBoard::firstUnitInBox(const ember::Vec2& point, const Unit* exclude) const
{
    // Reaches 30 to each side but only 7 down and 8 up, so a point must match a unit's height far
    // more closely than its x.
    const ember::Rect box(point.x - 30.0f, point.y - 7.0f, 60.0f, 15.0f);
    for (Unit* unit : units) {
        if (unit != exclude && unit->alive && box.containsPoint(unit->getPosition())) return unit;
    }
    return nullptr;
}

void BattleBoard::showBattleMessage(std::int32_t kind, const ember::Vec2& point)
{
    // The mark frames are looked up by name among the board's sheets; the
    // words on them are drawn in the player's language, in the caption
    // sheet the board loads with its art.
    art.loadSheet("ui/buffList.plist");
    ember::Sprite* mark = art.frameSprite(messageFrame(kind));
    // Named by its frame, so tools can tell the marks apart without art.
    mark->setName(messageFrame(kind));
    addChild(mark, 6000);
    mark->setPosition(point + ember::Vec2(0.0f, 130.0f));
    mark->setScale(0.1f);
    // Head shots and instant deaths come smaller.
    const bool small = kind == 4 || kind == 5;
    const float divisor = gameData->battleSpeed;
    // Grows past its final size, settles, holds, then swells while fading, for 0.9 times
    // battleSpeed in all. The removal must stay last, as it ends the node the sequence runs on.
    mark->runAction(ember::Sequence::create(
        ember::ScaleTo::create(0.1f * divisor, small ? 0.7f : 1.2f),
        ember::ScaleTo::create(0.2f * divisor, small ? 0.6f : 1.0f), ember::DelayTime::create(0.5f * divisor),
        ember::Spawn::create(ember::FadeOut::create(0.1f * divisor),
                             ember::ScaleTo::create(0.1f * divisor, small ? 0.8f : 1.3f)),
        ember::CallFuncN::create([this](ember::Node* node) { removeEffectNode(node); })));
    effectSprites.pushBack(mark);
}
