// The moving strikes of the fighting classes: the knight's charge, which
// closes in 90 at a time shoving aside whom it passes and strikes from
// within 180; the holy and shadow knights' leap onto their target and the
// jump back; and the templeKnight's spin, which carries it 90 toward (or
// past) the nearest enemy at every turn.
#include "ember/2d/ActionAnimate.h"
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Animation.h"
#include "ember/2d/Sprite.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Retained.h"
#include "game/model/Facing.h"
#include "game/model/GameData.h"

namespace {

// Each charge step starts the skill again under this number, whatever `skill` the step itself was
// called with.
constexpr std::int32_t kCharge = 2125;
constexpr float kChargeStep = 90.0f;
// Inclusive: at exactly 180 the unit strikes instead of taking another step.
constexpr float kStrikeReach = 180.0f;
constexpr float kComebackDistance = 45.0f;

// The point `step` of board distance from `from` toward `to` (past it when
// `to` is nearer than that).
ember::Vec2 stepToward(const ember::Vec2& from, const ember::Vec2& to, float step)
{
    // The share of the way that `step` covers. At distance 360 a step of 90 gives 0.25, a quarter
    // of the way; at distance 45 it gives 2, a point 45 beyond `to`.
    const float r = step / boardDistance(from, to);
    return from * (1.0f - r) + to * r;
}

} // namespace

// Does one step of the charge. Against a target standing still 400 away, moves of 90 leave 310,
// 220 and then 130, where the strike is due. Target and distance are read afresh on each call, so
// the charge follows a target that moves. True means a step or a strike was queued, false that the
// unit goes idle for want of a target.
bool BattleBoard::chargeAtTarget(Unit* unit, std::int32_t skill)
{
    Unit* target = unit->battle.target;
    if (!isFighter(target)) {
        unit->runAction(ember::CallFunc::create([this, held = Retained<Unit>(unit)] {
            toIdleAction(held.get());
        }));
        return false;
    }
    const float distance = boardDistance(unit->getPosition(), target->getPosition());
    const ember::Vec2 step = stepToward(unit->getPosition(), target->getPosition(), kChargeStep);
    // Done before the reach is tested, so the strike faces the target too. When the point lies
    // past a near target it is still in the target's direction.
    unit->setDirectionToward(step);
    // Copied into the callbacks below in place of the bare pointer, because they run after this
    // method has returned.
    const Retained<Unit> held(unit);
    if (distance <= kStrikeReach) {
        unit->runAction(ember::CallFunc::create([this, held, skill] {
            toComebackAction(held.get(), skill);
        }));
        return true;
    }
    unit->runAction(ember::Sequence::create(ember::MoveTo::create(0.1f * gameData->battleSpeed, step),
                                            ember::CallFunc::create([this, held, skill] {
                                                // Shoving comes first, while the unit stands where
                                                // the step ended; starting the skill again comes
                                                // last, since it takes over the unit.
                                                knockBackAround(held.get(), skill);
                                                noteLaterStep(held.get(), "repeat");
                                                toSkillAction(held.get(), kCharge);
                                            })));
    playSound("sound/se_walk.wav");
    return true;
}

// The charge's closing strike. The landing point is worked out from where the caster stands now,
// then the animation of slot 3 and the strike with its jump are started.
void BattleBoard::toComebackAction(Unit* caster, std::int32_t skill)
{
    if (!isFighter(caster)) return;
    Unit* target = caster->battle.target;
    if (!isFighter(target)) {
        caster->runAction(ember::CallFunc::create([this, held = Retained<Unit>(caster)] {
            toIdleAction(held.get());
        }));
        return;
    }
    // Old actions must be stopped before the new ones are queued; done later, this would also
    // cancel the skill animation.
    if (caster->sprite) caster->sprite->stopAllActions();
    caster->stopAllActions();
    caster->battle.motionState = kMotionWalk;
    // 45 straight back from the target.
    const ember::Vec2 from = caster->getPosition();
    const float distance = boardDistance(from, target->getPosition());
    // The gap to the target is scaled to 45. At distance 90 the factor is 0.5, so the caster lands
    // 135 from the target unless keepOnBoard moves the point.
    const ember::Vec2 landing
        = keepOnBoard(from + (from - target->getPosition()) * (kComebackDistance / distance));
    // On false the cast has already been ended there, so no strike may follow.
    if (!playSkillSlot(caster, 3, true)) return;
    noteSkillStep("toComebackAction");
    strikeAndJumpBack(caster, target, landing, 40.0f, skill);
}

// Sends the unit to a point 70% of the way to the target and 0.7 * 324 = 226.8 higher, then hands
// over to toFallingAttack. False means nothing was queued.
bool BattleBoard::leapAtTarget(Unit* unit, std::int32_t skill)
{
    const Unit* target = unit->battle.target;
    if (!target || !target->isValid()) return false;
    // The top of the jump, high over the way to the target.
    const ember::Vec2 apex
        = (target->getPosition() + ember::Vec2(0.0f, 324.0f)) * 0.7f + unit->getPosition() * 0.3f;
    // Kept for the fall: it stands in for the target's position if the target is no fighter by
    // then.
    unit->battle.approachPoint = target->getPosition();
    unit->runAction(
        ember::Sequence::create(ember::JumpTo::create(0.125f * gameData->battleSpeed, apex, 50.0f, 1),
                                ember::CallFunc::create([this, held = Retained<Unit>(unit), skill] {
                                    toFallingAttack(held.get(), skill);
                                })));
    return true;
}

// Second part of the leap, from the top down to 24 above the target's present position, so a
// target that moved during the jump is still met.
void BattleBoard::toFallingAttack(Unit* caster, std::int32_t skill)
{
    if (!isFighter(caster)) return;
    if (caster->sprite) caster->sprite->stopAllActions();
    caster->stopAllActions();
    const Unit* target = caster->battle.target;
    ember::Vec2 landing = (isFighter(target) ? target->getPosition() : caster->battle.approachPoint)
        + ember::Vec2(0.0f, 24.0f);
    // The substitute tile is sought around the take-off aim, not around the landing point that
    // missed the board.
    if (!getTileAtPoint(landing)) landing = getNearestTileCenter(caster->battle.approachPoint);
    if (!playSkillSlot(caster, 1, false)) return;
    noteSkillStep("toFallingAttack");
    caster->runAction(
        ember::Sequence::create(ember::MoveTo::create(0.1f * gameData->battleSpeed, landing),
                                ember::CallFunc::create([this, held = Retained<Unit>(caster), skill] {
                                    toFallingComeBack(held.get(), skill);
                                })));
}

// Last part of the leap. The way back is taken from the caster's facing alone, so it doesn't
// depend on where the target is now.
void BattleBoard::toFallingComeBack(Unit* caster, std::int32_t skill)
{
    if (!isFighter(caster)) return;
    if (caster->sprite) caster->sprite->stopAllActions();
    caster->stopAllActions();
    caster->battle.motionState = kMotionWalk;
    // Back the way it came, by its facing.
    const ember::Vec2 landing = keepOnBoard(caster->getPosition() - facingOffset(caster->facing, 120.0f, 60.0f));
    if (!playSkillSlot(caster, 2, false)) return;
    noteSkillStep("toFallingComeBack");
    strikeAndJumpBack(caster, caster->battle.target, landing, 50.0f, skill);
}

// False means the slot has no animation for this facing and the cast is over, so callers must
// return at once. True also covers an animation without frames or a caster without a sprite:
// nothing is played, but the strike goes on.
bool BattleBoard::playSkillSlot(Unit* caster, int slot, bool turn)
{
    ember::Animation* animation = caster->skillAnimations[slot][unitSheetRow(caster->facing)];
    if (!animation) {
        // Without it the caster would stay where it stopped.
        endCast(caster);
        return false;
    }
    if (animation->getFrames().empty() || !caster->sprite) return true;
    // Set at every play, before the Animate is made, so that the present battle speed counts.
    animation->setDelayPerUnit(kUnitFrameDelay * gameData->battleSpeed);
    if (turn) caster->sprite->setFlippedX(isUnitFacingMirrored(caster->facing));
    caster->sprite->runAction(ember::Animate::create(animation));
    return true;
}

// Shared ending of charge and leap. Shove, hit, jump and end of cast form one sequence, so the hit
// falls at take-off and the cast ends only once the caster has landed.
void BattleBoard::strikeAndJumpBack(Unit* caster, Unit* target, const ember::Vec2& landing, float height,
                                    std::int32_t skill)
{
    const Retained<Unit> held(caster);
    caster->runAction(
        ember::Sequence::create(ember::CallFunc::create([this, held, struck = Retained<Unit>(target), skill] {
                                    knockBackAround(held.get(), skill);
                                    attackHit(held.get(), struck.get(), skill);
                                }),
                                ember::JumpTo::create(0.2f * gameData->battleSpeed, landing, height, 1),
                                ember::CallFunc::create([this, held] {
                                    noteLaterStep(held.get(), "closed");
                                    endCast(held.get());
                                })));
}

// Moves only while another turn is due; at a repeatCount of 1 the unit stays put. An enemy 60 away
// gives a step ratio of 1.5, which carries the unit 30 past it. The result tells the caller
// whether the spin goes on.
bool BattleBoard::spinToNearest(Unit* unit, std::int32_t)
{
    UnitBattleState& battle = unit->battle;
    const Unit* nearest = findNearestUnit(unit, false);
    const bool repeats = battle.repeatMode == 2 && nearest && battle.repeatCount > 1 && nearest->alive;
    if (repeats) {
        const ember::Vec2 step = stepToward(unit->getPosition(), nearest->getPosition(), kChargeStep);
        unit->runAction(ember::MoveTo::create(0.1f * gameData->battleSpeed, step));
    }
    return repeats;
}
