// The earthquake: every enemy on the board (but the steady ones) is pinned
// under a cloud of smoke, the ground cracks under those with a home tile,
// and a short chain of rocks falls on each, one after the other.
#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Retained.h"
#include "game/battle/rules/BuffObj.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

// Enemies of this special skill stand through an earthquake.
constexpr std::int32_t kSpecialSteady = 4;
constexpr std::int32_t kPinTicks = 5;
// The rock and its landing share this depth.
constexpr int kRockDepth = 8000;

} // namespace

// Gives each enemy it strikes its own smoke, stun and chain of rocks. Only the smoke and the stun
// start here; the rocks come from toDrawRockUnit, first called by the smoke's actions. The chains
// run side by side, each with its own count.
void BattleBoard::drawEarthquake(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    // The size and the caster's life are looked at again on each pass, so the loop ends early if
    // the caster falls during it.
    for (std::size_t i = 0; i < units.size() && caster->alive; ++i) {
        Unit* unit = units.at(i);
        if (!isStandingFighter(unit) || unit->side == caster->side || unit->specialSkill == kSpecialSteady)
            continue;
        const int rocks = random.uniformInt(2, 4);
        // The smoke takes a place of the budget without asking for one.
        ember::Node* smoke = spawnParticle(*this, "particle/smokeEffect.plist", unit->getPosition(), 10000,
                                           ParticleBudget::Uncapped);
        unit->setLastAttacker(caster);
        attachBuff(unit, kBuffStun, kPinTicks);
        // Counted once for each enemy struck, however many rocks follow.
        ++caster->battle.contribution;
        // The chain hangs on the smoke's actions. The caster's magic is read now, so later changes
        // to it do not alter the rocks, and both units are held until the callback is gone.
        smoke->runAction(ember::Sequence::create(
            ember::DelayTime::create(timesSpeed(*this, 0.25f)),
            ember::CallFunc::create([this, held = Retained<Unit>(caster), target = Retained<Unit>(unit),
                                     power = static_cast<float>(caster->magic), code, rocks] {
                toDrawRockUnit(held.get(), target.get(), power, code, rocks);
            }),
            ember::DelayTime::create(1.25f), particleFinish(*this)));
        if (unit->battle.homeTile) {
            ember::Sprite* crack
                = addEffectSprite(*this, "effect/earthGround.png", unit->getPosition(), 1, false);
            crack->setOpacity(0);
            crack->setScale(drawScorchScale(random));
            crack->runAction(ember::Sequence::create(ember::FadeIn::create(0.25f),
                                                     ember::DelayTime::create(10.0f), ember::FadeOut::create(1.25f),
                                                     spriteRemoval(*this)));
        }
    }
    playSound("sound/se_meteorBomb.wav");
}

// Drops one rock and, as it lands, calls itself with one fewer, so the rocks of a chain never
// overlap in flight. Started with 3, it drops rocks at 3, 2 and 1 and returns at 0. The checks run
// anew for each rock.
void BattleBoard::toDrawRockUnit(Unit* caster, Unit* target, float power, std::int32_t code,
                                 std::int32_t rocksLeft)
{
    if (state != kBoardFighting || rocksLeft < 1 || !isStandingFighter(caster) || !isStandingFighter(target))
        return;
    const int u = random.uniformInt(-15, 15);
    const int v = random.uniformInt(-5, 5);
    const int height = random.uniformInt(50, 150);
    // Taken from where the target stands now, so each rock follows a target that has moved since
    // the last.
    const ember::Vec2 landing
        = target->getPosition() + ember::Vec2(static_cast<float>(u), static_cast<float>(v));

    // The rock is placed at its landing point and jumps to the same point, so it rises and falls
    // on the spot.
    ember::Sprite* rock = addEffectSprite(*this, "effect/rockSpr.png", landing, kRockDepth, false);
    const int wait = random.uniformInt(0, 2);
    const int size = random.uniformInt(0, 2);
    rock->setScale(0.4f + 0.1f * static_cast<float>(size));
    rock->setOpacity(0);
    rock->runAction(ember::Sequence::create(
        ember::DelayTime::create(timesSpeed(*this, 0.1f * static_cast<float>(wait) + 0.1f)),
        ember::Spawn::create(
            ember::JumpTo::create(timesSpeed(*this, 0.3f), landing, static_cast<float>(height), 1),
            ember::FadeTo::create(timesSpeed(*this, 0.3f), 180)),
        ember::CallFunc::create([this, held = Retained<Unit>(caster), struck = Retained<Unit>(target), power,
                                 code, rocksLeft, landing] {
            // The next rock starts before this one's hit is dealt. If the hit fells the target,
            // that rock still falls, and the chain stops at the check in the call after it.
            toDrawRockUnit(held.get(), struck.get(), power, code, rocksLeft - 1);
            landRock(landing, kRockDepth);
            rockHit(held.get(), struck.get(), code, power);
        }),
        spriteRemoval(*this)));
}
