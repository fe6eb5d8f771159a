// Damage effects of the skills: burning corpses, the three strikes on every
// enemy (magic backlash, poison seal, gravity), the blood drain that heals
// its caster, the instant-death roll, the fire wall and the trail of light
// that march along a line through the target, and the smoke of a landing
// rock.
#include <algorithm>

#include "ember/2d/ActionAppearance.h"
#include "ember/2d/ActionEase.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/rules/BuffObj.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

// Compared by drawCorpseFire through plainDistance, while the two reaches below go through
// boardDistance, so the values cannot be swapped freely.
constexpr float kCorpseFireReach = 180.0f;
constexpr float kFireWallReach = 45.0f;
constexpr float kShiningReach = 90.0f;
constexpr std::int32_t kHeadShotSkill = 2119;
constexpr std::int32_t kDeathProofSpecial = 11;
constexpr std::int32_t kBloodSuckerClass = 15;

// The marks of the instant-death roll.
constexpr std::int32_t kMissMark = 3;
constexpr std::int32_t kHeadShotMark = 4;
constexpr std::int32_t kInstantDeathMark = 5;

// A standing fighter of the other side than the caster (the caster itself
// need not stand: its strikes are already on their way).
bool isStruckEnemy(const Unit* caster, const Unit* unit)
{
    // Sides are compared as unequal, so a unit of any side but the caster's counts as an enemy.
    return isStandingFighter(unit) && unit->side != caster->side;
}

} // namespace

// Collects the dead enemies of the caster before any damage falls, so a unit killed by this fire
// does not become fuel in the same cast. Each corpse then burns the standing enemies around it and
// is disposed of.
void BattleBoard::drawCorpseFire(Unit* caster, std::int32_t code)
{
    if (state != kBoardFighting || !isEligibleCaster(caster)) return;
    std::vector<Retained<Unit>> corpses;
    for (Unit* unit : units) {
        if (isFighter(unit) && !unit->alive && unit->side != caster->side) corpses.emplace_back(unit);
    }
    for (const Retained<Unit>& held : corpses) {
        Unit* corpse = held.get();
        // The hold keeps the object in memory but not its standing as a fighter, so that is tested
        // again after the damage done around earlier corpses.
        if (!isFighter(corpse)) continue;
        const ember::Vec2 at = corpse->getPosition();
        particleFor(*this, "particle/prominences.plist", at, 10000, ParticleBudget::Capped, 0.25f);
        ember::Sprite* scorch = addScorchMark(*this, at, drawScorchScale(random), 0);
        fadeScorch(*this, scorch);
        // Measured on the screen, not in the board's distance.
        for (const Retained<Unit>& near : holdBoardUnits(*this)) {
            Unit* unit = near.get();
            // A unit felled by an earlier corpse's fire drops out here, since only standing ones
            // count. One that stands within 180 of two corpses is burned by both.
            if (!isStruckEnemy(caster, unit) || plainDistance(at, unit->getPosition()) >= kCorpseFireReach)
                continue;
            // The base is twice the caster's magic, so magic 50 gives 100, and it is rolled anew
            // for each unit and each corpse.
            damageUnit(caster, unit, random.amountRoll(2.0 * caster->magic), code);
            showFireBallBomb(corpse);
        }
        // Outside the inner loop, so the corpse is used up even when nobody stood near it.
        disposeUnit(corpse);
    }
}

namespace {

// Every standing enemy of the caster, in board order, that the strike takes
// (it says so) shows the strike's particle over it.
template <typename Strike>
void strikeEveryEnemy(BattleBoard& board, const Unit* caster, const char* particle, float seconds,
                      Strike strike)
{
    // Walks a held copy of the unit list, so a strike that changes the board's list does not
    // disturb the loop.
    for (const Retained<Unit>& held : holdBoardUnits(board)) {
        Unit* unit = held.get();
        // The strike runs inside this condition and has already landed when the particle is
        // placed. The hold keeps the unit readable even if the strike felled it.
        if (!isStruckEnemy(caster, unit) || !strike(unit)) continue;
        particleFor(board, particle, unit->getPosition(), frontDepthOf(unit), ParticleBudget::Capped,
                    seconds);
    }
}

} // namespace

void BattleBoard::drawMagicBacklash(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    strikeEveryEnemy(*this, caster, "particle/shining.plist", 0.25f, [&](Unit* unit) {
        // Only those with magic of their own to turn against them.
        if (unit->magic < 1) return false;
        // The base comes from the victim's own magic, not the caster's: an enemy with magic 12
        // faces a roll on 120.
        hitUnit(caster, unit, random.amountRoll(10.0 * unit->magic), code);
        return true;
    });
}

// The opposing side's ether is set to 0 before any enemy is looked at, so it is lost even when
// nobody is there to be poisoned.
void BattleBoard::drawPoisonImpact(Unit* caster)
{
    if (!isEligibleCaster(caster)) return;
    (caster->side == kSidePlayer ? enemyEther : playerEther) = 0;
    strikeEveryEnemy(*this, caster, "particle/poisonImpact.plist", 0.25f, [&](Unit* unit) {
        // Each buff gets its own roll from 2 to 5, so the three on one unit can differ.
        for (const std::int32_t type : {kBuffCannotAct, kBuffStun, kBuffConfusion})
            attachBuff(unit, type, random.uniformInt(2, 5));
        // Counted also where the buffs are refused.
        ++caster->battle.contribution;
        return true;
    });
}

// Empties the opposing side's ether first, as drawPoisonImpact does, then strikes each standing
// enemy by its own current health.
void BattleBoard::drawGravity(Unit* caster)
{
    if (!isEligibleCaster(caster)) return;
    (caster->side == kSidePlayer ? enemyEther : playerEther) = 0;
    strikeEveryEnemy(*this, caster, "particle/gravity.plist", 1.25f, [&](Unit* unit) {
        // Whole division: 101 hp gives 50. The kind is fixed to kGravitySkill, which computeDamage
        // treats as piercing unless the target is of a boss class.
        hitUnit(caster, unit, unit->hp / 2, kGravitySkill);
        return true;
    });
}

// Launches the ball and leaves the rest to its action sequence: suckBloodHit runs when the ball
// reaches the target and suckBloodReturn when it is back. The two share only the caster's
// battle.lastDamage, so it must be cleared here before the flight.
void BattleBoard::drawSucksBlood(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    Unit* target = caster->battle.target;
    if (!isStandingFighter(target)) return;
    target->battle.lastDamage = 0;
    // The return heals by what this drain's hit dealt, never by an older hit.
    caster->battle.lastDamage = 0;
    // Both ends of the flight are fixed now, so the ball does not follow a unit that moves while
    // it is under way.
    const ember::Vec2 far = target->getPosition() + ember::Vec2(0.0f, 24.0f);
    const ember::Vec2 near = caster->getPosition() + ember::Vec2(0.0f, 30.0f);
    // The ball always flies, whatever the budget.
    ember::Node* ball = spawnParticle(*this, "particle/bloodBall.plist", near, frontDepthOf(caster),
                                      ParticleBudget::Uncapped);
    const float flight = timesSpeed(*this, 0.05f);
    // The order carries the rule: the hit must come before the flight back, because the heal reads
    // the damage it left. The callbacks hold the caster, as the flight can outlast it on the
    // board, and the methods they call test it again.
    ball->runAction(ember::Sequence::create(
        ember::EaseOut::create(ember::MoveTo::create(flight, far), 0.8f),
        ember::CallFuncN::create([this](ember::Node* node) { drawBloodSplash(node); }),
        ember::CallFunc::create(
            [this, drainer = Retained<Unit>(caster), code] { suckBloodHit(drainer.get(), code); }),
        ember::EaseOut::create(ember::MoveTo::create(flight, near), 0.8f),
        ember::CallFuncN::create([this](ember::Node* node) { drawBloodSplash(node); }),
        ember::CallFunc::create([this, drainer = Retained<Unit>(caster)] { suckBloodReturn(drainer.get()); }),
        particleFinish(*this)));
    playSound("sound/se_flame.wav");
}

// Takes the place from the ball itself, so the same callback serves both ends of the flight.
void BattleBoard::drawBloodSplash(ember::Node* node)
{
    if (!node) return;
    particleFor(*this, "particle/bloodEff.plist", node->getPosition(), frontDepth(node->getPosition()),
                ParticleBudget::Capped, 0.4f);
}

void BattleBoard::suckBloodHit(Unit* caster, std::int32_t code)
{
    if (state != kBoardFighting || !isEligibleCaster(caster)) return;
    // The target is read again at impact, so the caster's target of this moment is struck, not
    // necessarily the one the ball was aimed at. If it no longer stands, the drain deals nothing.
    Unit* target = caster->battle.target;
    if (!isStandingFighter(target)) return;
    if (caster->classId == kBloodSuckerClass) {
        showBoardEffect(20012, target->getPosition() + ember::Vec2(0.0f, 60.0f), target->getLocalZOrder() + 1,
                        1.0f, 1.0f, 2.0f, 1);
    }
    hitUnit(caster, target, random.amountRoll(caster->attack), code);
}

void BattleBoard::suckBloodReturn(Unit* caster)
{
    if (!isEligibleCaster(caster)) return;
    playSound("sound/se_heal.wav");
    std::int32_t heal = caster->battle.lastDamage;
    // Doubled for this special: a hit of 40 heals 80.
    if (caster->specialSkill == kSpecialStrongHeals) heal *= 2;
    // A drain that dealt nothing heals nothing (and thaws nothing).
    if (heal > 0) healUnit(caster, caster, heal, true);
    // Cleared once used, so the same damage cannot be healed a second time.
    caster->battle.lastDamage = 0;
}

void BattleBoard::instantDeathHit(Unit* caster, std::int32_t code)
{
    if (!isStandingFighter(caster)) return;
    Unit* target = caster->battle.target;
    if (!isStandingFighter(target) || target == caster) return;
    // A level above 100 widens the roll and so lowers the odds, while the caster's critical counts
    // as at least 20. At level 150 against critical 35, a roll between 0 and 150 must come out
    // below 35.
    const int roll = random.uniformInt(0, std::max(100, target->level));
    // The failed roll is the default: it still deals one point, shown under the miss mark.
    std::int32_t amount = 1;
    std::int32_t mark = kMissMark;
    // Boss classes and holders of this special can never be killed by the roll, but they still
    // take the single point.
    const bool proof = isBossClass(target->classId) || target->specialSkill == kDeathProofSpecial;
    if (!proof && roll < std::max(20, caster->critical)) {
        // More than full health, so the target's present hp does not matter: a maxHp of 200 gives
        // 230.
        amount = target->maxHp + 30;
        mark = code == kHeadShotSkill ? kHeadShotMark : kInstantDeathMark;
    }
    showBattleMessage(mark, target->getPosition());
    // Set before the damage, so the attacker is already known if this blow fells the target.
    target->setLastAttacker(caster);
    damageUnit(caster, target, amount, code);
}

namespace {

// Where a line effect runs: through the caster's target, or the nearest
// enemy when it aims at itself; none without a fighter to aim at.
std::vector<ember::Vec2> lineOfCast(BattleBoard& board, Unit* caster)
{
    Unit* target = caster->battle.target;
    if (target == caster) target = board.findNearestUnit(caster, false);
    // Only a fighter is asked for, not a standing one, so a target that has fallen still gives the
    // line its direction. With an empty result the callers' loops draw nothing.
    if (!isFighter(target)) return {};
    return linePoints(board, caster->getPosition(), target->getPosition());
}

} // namespace

// Places all flames at once and lets each wait its turn, which makes the wall seem to march along
// the line.
void BattleBoard::drawFireWall(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    ember::Texture2D* texture = effectTexture(20008);
    const std::vector<ember::Vec2> points = lineOfCast(*this, caster);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const ember::Vec2 point = points[k];
        ember::Sprite* flame = art.cellSprite(texture, 128.0f);
        flame->setBlendFunc(ember::BlendFunc::ADDITIVE);
        flame->setPosition(point);
        // A lower y gives a higher order, so nearer flames cover farther ones: y 400 is drawn at
        // 2630.
        addChild(flame, static_cast<int>(3030.0f - point.y));
        effectSprites.pushBack(flame);
        // The delay grows by 0.05 per point, so the third flame waits 0.15 before timesSpeed
        // adjusts it. The hit comes before the animation, so damage falls as the flame starts to
        // burn.
        flame->runAction(ember::Sequence::create(
            ember::DelayTime::create(timesSpeed(*this, 0.05f * static_cast<float>(k + 1))),
            ember::CallFunc::create([this, burner = Retained<Unit>(caster), point, code] {
                fireWallHit(burner.get(), point, code);
            }),
            art.cellAnimation(texture, 128.0f, 4, 0, 16, timesSpeed(*this, 0.04f)), spriteRemoval(*this)));
    }
}

// Runs once per point of the wall and keeps no list of those struck, so a unit closer than 45 to
// two points is hit by both.
void BattleBoard::fireWallHit(Unit* caster, const ember::Vec2& point, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    for (const Retained<Unit>& held : holdBoardUnits(*this)) {
        Unit* unit = held.get();
        if (unit == caster || !isStruckEnemy(caster, unit)) continue;
        if (boardDistance(point, unit->getPosition()) < kFireWallReach)
            hitUnit(caster, unit, random.amountRoll(caster->magic), code);
    }
    // A patch stays behind even where nobody was hit, for 2 to 6 ticks. The caster's level sets
    // its power: level 45 gives 45 / 15 = 3.
    addBurnPlace(point, random.uniformInt(2, 6), caster->side, 2, caster->getLevel());
    playSmallBomb(*this);
}

void BattleBoard::drawShining(Unit* caster, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    const std::vector<ember::Vec2> points = lineOfCast(*this, caster);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const ember::Vec2 point = points[k];
        ember::Sprite* light
            = addEffectSprite(*this, "effect/shiningEff.png", point, frontDepth(point), true);
        // All lights are placed at once, so each must stay unseen until its own delay has passed.
        light->setOpacity(0);
        // The hit waits for the fade-in: the third light strikes after 0.075 + 0.125 = 0.2, before
        // timesSpeed adjusts it.
        light->runAction(ember::Sequence::create(
            ember::DelayTime::create(timesSpeed(*this, 0.025f * static_cast<float>(k + 1))),
            ember::FadeIn::create(timesSpeed(*this, 0.125f)),
            ember::CallFunc::create([this, shiner = Retained<Unit>(caster), point, code] {
                shiningHit(shiner.get(), point, code);
            }),
            ember::FadeOut::create(timesSpeed(*this, 0.25f)), spriteRemoval(*this)));
    }
}

// Works like fireWallHit with twice the reach, but shows a particle at the point and leaves no
// burning patch. Here too a unit near several points is hit from each.
void BattleBoard::shiningHit(Unit* caster, const ember::Vec2& point, std::int32_t code)
{
    if (!isEligibleCaster(caster)) return;
    particleFor(*this, "particle/shining.plist", point, frontDepth(point), ParticleBudget::Capped, 0.25f);
    for (const Retained<Unit>& held : holdBoardUnits(*this)) {
        Unit* unit = held.get();
        if (unit == caster || !isStruckEnemy(caster, unit)) continue;
        if (boardDistance(point, unit->getPosition()) < kShiningReach)
            hitUnit(caster, unit, random.amountRoll(caster->magic), code);
    }
    playSmallBomb(*this);
}

void BattleBoard::landRock(const ember::Vec2& point, std::int32_t rockZOrder)
{
    // One above the rock's own order, so the smoke is drawn over it.
    showBoardEffect(20002, point, rockZOrder + 1, 1.0f, 1.0f, 1.0f, 1);
}
