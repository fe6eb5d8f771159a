// The pieces the skills' casts share: the pick of a repeat target, the marks
// of a cast, the gathering of ether, the shove of the enemies a charge
// passes and the templeKnight's spin.
#include "ember/2d/ActionInstant.h"
#include "ember/2d/ActionInterval.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/board/BattleConstants.h"
#include "game/battle/board/Fighters.h"
#include "game/battle/board/Particles.h"
#include "game/battle/board/Retained.h"
#include "game/battle/skills/SpellMechanics.h"
#include "game/model/GameData.h"

namespace {

// The comparison is strict: a unit exactly 90 away is not shoved.
constexpr float kShoveReach = 90.0f;
// Half as far again as the shove, so an enemy 100 away is caught by the spin but not by a charge.
constexpr float kSpinReach = 135.0f;

} // namespace

// Draws a random entry from what remains of the caster's skill list. The pick stays in the list,
// so a repeating cast can draw the same unit again. The result may be null or a unit no longer
// valid, which aimCast tests.
Unit* BattleBoard::pickSkillTarget(Unit* caster)
{
    if (!isFighter(caster)) return nullptr;
    // A reference, so the fallen are erased from the caster's own list for good; the repeat test
    // in toSkillAction then sees the shorter list.
    ember::Vector<ember::Node*>& list = caster->skillTargets;
    // The fallen leave the list; units gone from the board stay.
    for (std::size_t i = list.size(); i-- > 0;) {
        // Going from the end keeps the indices still to be visited unchanged: in a list of three,
        // erasing index 2 leaves 0 and 1 in place.
        const Unit* entry = asUnit(list.at(i));
        if (isFighter(entry) && !entry->alive) list.erase(i);
    }
    // Tested after the erasing, since the list may have just emptied and the draw below needs at
    // least one entry.
    if (list.empty()) return nullptr;
    return asUnit(list.at(static_cast<std::size_t>(random.pickIndex(static_cast<int>(list.size())))));
}

void BattleBoard::showCastMark(const char* particle, const ember::Vec2& point, float seconds)
{
    particleFor(*this, particle, point, 10000, ParticleBudget::Capped, seconds);
}

void BattleBoard::showRisingEffect(const ember::Vec2& point)
{
    showCastMark("particle/risingEff.plist", point, 2.25f);
}

void BattleBoard::showChargeEffect(const ember::Vec2& point)
{
    showCastMark("particle/skillChargeEffect.plist", point, 0.25f);
}

// Placed one step below the unit in depth, so the effect shows behind it.
void BattleBoard::showCastEffect(Unit* unit)
{
    if (!isFighter(unit)) return;
    showBoardEffect(20013, unit->getPosition(), unit->getLocalZOrder() - 1, 1.2f, 1.0f, 0.5f, 1);
}

// Only starts the particle; the ether is paid out by finishGatherEther after the short delay.
void BattleBoard::startGatherEther(Unit* caster)
{
    if (!isFighter(caster)) return;
    // The gathering always shows, whatever the budget.
    ember::Node* particle = startParticle("particle/gatherEther.plist", caster->getPosition(), 10000, true);
    // The action runs on the particle, so a new cast, which stops the caster's actions, does not
    // cut the payout. The callback holds the particle because finishGatherEther removes it.
    particle->runAction(
        ember::Sequence::create(ember::DelayTime::create(0.01f * gameData->battleSpeed),
                                ember::CallFunc::create([this, held = Retained<ember::Node>(particle),
                                                         gatherer = Retained<Unit>(caster)] {
                                    finishGatherEther(held.get(), gatherer.get());
                                })));
}

// Pays one share for each standing unit of the caster's side, the caster included if it stands.
// Three such units bring 12 to 24 ether, or 24 to 48 when doubled.
void BattleBoard::finishGatherEther(ember::Node* particle, Unit* caster)
{
    // A gathering whose caster has gone gives its budget place back but
    // leaves its particle on the board until the wave change clears it.
    if (!isFighter(caster)) {
        releaseParticlePlace(particle);
        return;
    }
    removeParticle(particle);
    playSound("sound/se_poison.wav");
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit* unit = units.at(i);
        if (!isStandingFighter(unit) || unit->side != caster->side) continue;
        std::int32_t share = random.uniformInt(4, 8);
        // The doubling goes by the caster's special skill, not by that of the unit counted.
        if (caster->specialSkill == kSpecialDoubleKillEther) share *= 2;
        if (caster->side == kSidePlayer) {
            playerEther += share;
            // One ball for each share, all leaving from the caster. The enemy side's gain is added
            // without a ball.
            host().drawEtherBall(caster->getPosition());
        } else {
            enemyEther += share;
        }
    }
}

// Shoves the enemies near a charging caster but leaves out its current target.
void BattleBoard::knockBackAround(Unit* caster, std::int32_t skill)
{
    if (state != kBoardFighting || !isFighter(caster)) return;
    // Holds the units through the loop, so one stays usable even if an earlier hit takes it off
    // the board.
    for (const Retained<Unit>& held : holdBoardUnits(*this)) {
        Unit* unit = held.get();
        if (!isStandingFighter(unit) || unit->side == caster->side || unit == caster->battle.target) continue;
        if (plainDistance(unit->getPosition(), caster->getPosition()) < kShoveReach) {
            // The attack is passed as it stands, without the roll that spinStrike makes.
            knockBackUnit(caster, unit, caster->attack, skill);
        }
    }
}

// The shoved unit takes no damage here. It is only marked, and the amount goes to whichever unit
// findUnitAt finds at the knock-back point; with nobody there, no hit is made.
void BattleBoard::knockBackUnit(Unit* attacker, Unit* struck, std::int32_t amount, std::int32_t skill)
{
    if (!isFighter(attacker) || !isFighter(struck)) return;
    // Its next hit reaction throws it back.
    struck->battle.disabledKind = 4;
    const ember::Vec2 point = getKnockBackPoint(attacker->getPosition(), struck->getPosition());
    if (Unit* landedOn = findUnitAt(point)) hitUnit(attacker, landedOn, amount, skill);
}

// Hits every standing enemy within reach, the current target included, with a separate roll for
// each.
void BattleBoard::spinStrike(Unit* caster, std::int32_t skill)
{
    if (state != kBoardFighting || !isFighter(caster)) return;
    for (const Retained<Unit>& held : holdBoardUnits(*this)) {
        Unit* unit = held.get();
        if (!isStandingFighter(unit) || unit->side == caster->side) continue;
        if (plainDistance(unit->getPosition(), caster->getPosition()) < kSpinReach) {
            hitUnit(caster, unit, random.amountRoll(caster->attack), skill);
        }
    }
    playSound("sound/se_wheelWind.wav");
}
