// The single shots of the skills: the spinning knife, the dust cloud that
// confuses, and the charm, whose roll grows with the wounds of its target.
#include <cmath>

#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "ember/2d/ActionMotion.h"
#include "ember/2d/Sprite.h"
#include "game/battle/behaviour/ShotPoints.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Retained.h"
#include "game/battle/rules/BuffObj.h"
#include "game/model/Facing.h"
#include "game/model/GameData.h"

namespace {

constexpr std::int32_t kPriestCharm = 2164;
// Never charmed.
constexpr std::int32_t kSpecialSteadfast = 12;
constexpr int kMessageSuccess = 1;
constexpr int kMessageFail = 2;

// In percent: 10 at full health, nearly 80 close to death; the priest's
// charm 20 more.
int charmChance(const Unit* target, std::int32_t code)
{
    // A unit without a positive maxHp counts as unhurt, which avoids a division by zero and leaves
    // the base chance of 10.
    const double missing = target->maxHp > 0
        ? static_cast<double>(target->maxHp - target->hp) / static_cast<double>(target->maxHp)
        : 0.0;
    // With 50 of 100 health left, missing is 0.5 and the chance is 0.5 * 70 + 10 = 45, or 65 for
    // the priest's charm. The fraction is cut off, not rounded.
    const int chance = static_cast<int>(std::trunc(missing * 70.0 + 10.0));
    return code == kPriestCharm ? chance + 20 : chance;
}

} // namespace

// The target is the one the caster has at this moment; if it no longer stands, nothing is thrown.
void BattleBoard::drawKnife(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster) || !isStandingFighter(caster->battle.target)) return;
    throwKnife(caster, muzzlePoint(caster), caster->battle.target, code);
}

// Makes no checks on caster or target itself; drawKnife has made them before calling.
void BattleBoard::throwKnife(Unit* caster, const ember::Vec2& from, Unit* target, std::int32_t code)
{
    const ember::Vec2 to = aimPoint(target);
    ember::Sprite* knife = launchSprite("ui/throwingKnifeSpr.png", from, to);
    // Four turns of the blade, 64 x 64 each, two to a row.
    ember::Texture2D* texture = knife->getTexture();
    // Shows the first cell from the start, as the sprite would otherwise cover the whole sheet
    // until the animation sets a frame.
    if (texture) knife->setTextureRect(ember::Rect(0.0f, 0.0f, 64.0f, 64.0f));
    knife->setScaleY(0.5f);
    // A RepeatForever has no end, so the spin runs beside the flight instead of as a step in its
    // Sequence.
    knife->runAction(ember::RepeatForever::create(
        art.cellAnimation(texture, 64.0f, 2, 0, 4, 0.015f * gameData->battleSpeed)));
    // The knife covers 1000 units a second at battle speed 1: a distance of 500 takes 0.5 s, and
    // 0.25 s when battleSpeed is 0.5.
    const float time = plainDistance(from, to) / 1000.0f * gameData->battleSpeed;
    knife->runAction(
        ember::Sequence::create(ember::MoveTo::create(time, to), landAsHit(knife, caster, target, code)));
}

void BattleBoard::drawDust(Unit* caster)
{
    if (!isFighter(caster) || !isStandingFighter(caster->battle.target)) return;
    Unit* target = caster->battle.target;
    const ember::Vec2 from
        = caster->getPosition() + ember::Vec2(0.0f, 24.0f) + facingOffset(caster->facing, 20.0f, 10.0f);
    // The landing point is fixed at launch. The dust does not follow a target that moves, yet
    // landDust still strikes that unit wherever it then is.
    const ember::Vec2 to = target->getPosition() + ember::Vec2(0.0f, 30.0f);
    // The attacker and the contribution are credited at launch, so they count even if the target
    // falls before the dust lands.
    target->setLastAttacker(caster);
    ++caster->battle.contribution;
    ember::Sprite* dust = art.sprite("ui/dust.png");
    dust->setScale(0.5f);
    dust->setOpacity(180);
    // The lower on the board the caster stands, the further in front the dust is drawn: y 600
    // gives depth 2401, y 200 gives 2801.
    addChild(dust, static_cast<int>(3001.0f - caster->getPosition().y));
    dust->setPosition(from);
    // The callback runs after the flight, so it holds both the dust and the target; a bare pointer
    // could outlive its object by then.
    dust->runAction(ember::Sequence::create(
        ember::JumpTo::create(0.2f * gameData->battleSpeed, to, 10.0f, 1),
        ember::CallFunc::create([this, held = Retained<ember::Node>(dust), struck = Retained<Unit>(target)] {
            landDust(held.get(), struck.get());
        })));
}

void BattleBoard::landDust(ember::Node* dust, Unit* target)
{
    // The dust goes before the target is checked, so that a target fallen during the flight does
    // not leave it on the board.
    removeEffectNode(dust);
    if (!isStandingFighter(target)) return;
    showBoardEffect(20002, target->getPosition(), target->getLocalZOrder() + 1, 1.0f, 1.0f, 1.0f, 1);
    playSound("sound/se_smoke.wav");
    attachBuff(target, kBuffConfusion, 5);
    toDamageAction(target);
}

void BattleBoard::drawCharmEffect(Unit* caster, std::int32_t code)
{
    if (!isFighter(caster) || !isStandingFighter(caster->battle.target)) return;
    Unit* target = caster->battle.target;
    target->setLastAttacker(caster);
    // The charm always shows, whatever the budget.
    ember::Node* charm
        = startParticle("particle/charmEffect.plist", target->getPosition() + ember::Vec2(0.0f, 100.0f),
                        frontDepth(caster->getPosition()), true);
    ++caster->battle.contribution;
    // The attempt waits 0.25 s, scaled by the battle speed. The particle is removed after tryCharm
    // returns, so it goes whether the charm succeeds, fails or is skipped.
    charm->runAction(
        ember::Sequence::create(ember::DelayTime::create(0.25f * gameData->battleSpeed),
                                ember::CallFunc::create([this, held = Retained<ember::Node>(charm),
                                                         charmed = Retained<Unit>(target), code] {
                                    tryCharm(charmed.get(), code);
                                    removeParticle(held.get());
                                })));
}

void BattleBoard::tryCharm(Unit* target, std::int32_t code)
{
    if (state != kBoardFighting || !isFighter(target)) return;
    // Health is read now, not when the charm was cast, so wounds taken during the wait raise the
    // chance.
    const int chance = charmChance(target, code);
    // The roll is drawn before immunity is looked at, so an immune target uses up one random
    // number as well. With a chance of 45, rolls 0 to 44 succeed and 45 to 99 fail.
    const int roll = random.uniformInt(0, 99);
    if (target->specialSkill == kSpecialSteadfast || roll >= chance || isBossClass(target->classId)) {
        showBattleMessage(kMessageFail, target->getPosition());
        return;
    }
    attachBuff(target, kBuffCharm, code == kPriestCharm ? 20 : 5);
    showBattleMessage(kMessageSuccess, target->getPosition());
}
