// What buffs do over time and how they show: the tick (poison, count-down,
// end), the looping status overlay, the bullet levels and the thaw.
#include <algorithm>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteBatchNode.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Particles.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/GameData.h"

namespace {

// Indexes of effectSheets.
constexpr int kProtectSheet = 12;
constexpr int kShockSheet = 18;
constexpr int kShieldOverlay = 14;

} // namespace

void BattleBoard::tickBuffs(Unit* unit)
{
    // While the depth is above zero ended buffs stay in the list, so the index and the pointers
    // below remain good.
    ++unit->battle.buffWalkDepth;
    // By index: what a tick sets off may end buffs, which only marks them.
    for (std::size_t i = 0; i < unit->buffs.size(); ++i) {
        BuffObj* buff = asBuff(unit->buffs.at(i));
        if (buff->ended) continue;
        if (buff->type == kBuffPoison) {
            particleFor(*this, "particle/poisonImpact.plist", unit->getPosition() + ember::Vec2(0.0f, 30.0f), 5000,
                        ParticleBudget::Capped, 0.15f);
            // Each tick takes about 5% of the current hit points, with a floor of 5: at 200 the
            // roll gets 10, at 60 it gets 5 because 3 is under the floor.
            dealTickDamage(unit, random.amountRoll(std::max(0.05 * unit->hp, 5.0)), 0);
            // A poison that killed ended every buff with the unit.
            if (buff->ended) continue;
        }
        // The test uses the value before the decrement: a buff of 3 ticks reads 3, 2, 1 and ends
        // on its third tick. Poison deals its damage first, so its last tick still hurts. Removal
        // goes by type and finds this very buff, because attachBuff keeps one running buff per
        // type.
        const std::int32_t before = buff->duration--;
        if (before < 2 && buff->icon) removeBuff(unit, buff->type);
    }
    --unit->battle.buffWalkDepth;
}

void BattleBoard::showStatusAnimation(Unit* unit, std::int32_t effect)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    UnitBattleState& battle = unit->battle;
    // A unit has one overlay at a time, so a shield given to a paralysed unit replaces the shock
    // animation.
    if (battle.statusOverlay) battle.statusOverlay->removeFromParent();
    battle.statusOverlay = nullptr;

    const bool shield = effect == kShieldOverlay;
    ember::SpriteBatchNode* sheet = effectSheets[shield ? kProtectSheet : kShockSheet];
    ember::Texture2D* texture = sheet ? sheet->getTexture() : nullptr;
    ember::Sprite* overlay = art.cellSprite(texture, 128.0f);
    overlay->runAction(ember::RepeatForever::create(
        art.cellAnimation(texture, 128.0f, 4, 0, 16, 0.04f * gameData->battleSpeed)));
    overlay->setBlendFunc(ember::BlendFunc::ADDITIVE);
    unit->addChild(overlay, 5);
    overlay->setPosition(0.0f, 24.0f);
    // endBuff sets the same 130 again when invisibility ends, from its own constant; change both
    // together.
    overlay->setOpacity(130);
    if (shield) {
        overlay->setScaleY(1.5f);
        overlay->setAnchorPoint(ember::Vec2(0.5f, 0.4f));
        // An enemy's hidden unit keeps its shield out of sight too.
        if (battle.hidden && unit->side != kSidePlayer) overlay->setOpacity(0);
    }
    battle.statusOverlay = overlay;
}

void BattleBoard::addBulletStack(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    ++unit->battle.contribution;
    playSound("sound/se_make.wav");
    // The top level has nowhere to climb, so only its time is renewed. This writes the duration
    // directly, past attachBuff, and so has to apply the doubling for kSpecialLongBuffs itself.
    if (BuffObj* top = getBuff(unit, kBuffBullet5)) {
        top->duration = unit->specialSkill == kSpecialLongBuffs ? 200 : 100;
        return;
    }
    // Climbs one level: a running level 2 (type 8) is ended and level 3 (type 9) attached. Ending
    // the old one first keeps a single bullet type running, which getAttackUpLevel counts on.
    for (std::int32_t type = kBuffBullet1; type < kBuffBullet5; ++type) {
        if (!hasBuff(unit, type)) continue;
        removeBuff(unit, type);
        attachBuff(unit, type + 1, 10);
        return;
    }
    attachBuff(unit, kBuffBullet1, 10);
}

// Shows the thaw when endBuff ends an icing. It leaves disabledKind and active alone, since
// endBuff may clear those only when no paralysis still holds the unit.
void BattleBoard::drawSnowBallBomb(Unit* unit)
{
    if (!unit || !unit->isValid() || unit->classId > kLastFighterClass) return;
    if (unit->icedEffect) {
        // The fade to 200 that attachBuff started may still be running and would work against this
        // fade out.
        unit->icedEffect->stopAllActions();
        unit->icedEffect->runAction(ember::FadeOut::create(0.5f));
    }
    const ember::Vec2 position = unit->getPosition();
    particleFading(*this, "particle/snowBallBombEff.plist", position, static_cast<int>(10000.0f - position.y),
                   ParticleBudget::Capped, 0.5f);
    unit->resetColor();
    unit->battle.actionPhase = kPhaseDecide;
    playSound("sound/se_snow.wav");
}
