// The support spells: heals, buffs, shields, the taunt, the cure, revivals,
// the weakening of every enemy and the turning of the undead. They share
// one scheme (caster test, a walk over a target set through a filter, a
// particle and an effect on each unit that passes, the caster's credit, one
// sound) and differ only by their row of the member table below.
#include <cmath>

#include "ember/2d/ActionInstant.h"
#include "game/battle/board/BattleBoard.h"
#include "game/battle/rules/BuffObj.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

enum class Targets
{
    // The caster's skill target list, every unit of the board, the
    // caster's current target, the caster itself.
    SkillList,
    Board,
    CurrentTarget,
    Caster,
};

// Filter terms; every filter also wants a fighter.
enum Filter : unsigned
{
    kAlly = 1u << 0,
    kEnemy = 1u << 1,
    kAlive = 1u << 2,
    kFallen = 1u << 3,
    // Active, and no shield running.
    kReady = 1u << 4,
    kNotCaster = 1u << 5,
    kPlayerClass = 1u << 6,
    kUndead = 1u << 7,
};

// What a member does to one unit. The caster is credited for every unit it
// works on, whether or not the unit took it (a refused buff or revival).
using SupportEffect = void (*)(BattleBoard& board, Unit* caster, Unit* unit, std::int32_t code);

struct SupportSpell
{
    bool fightingOnly;
    Targets targets;
    unsigned filter;
    // Particle: file (none when null), offset, seconds before its finish,
    // budget, and whether it follows the effect.
    const char* particle;
    ember::Vec2 offset;
    float seconds;
    ParticleBudget budget;
    bool particleAfter;
    SupportEffect effect;
    std::int32_t credit;
    const char* sound;
};

template <std::int32_t Type, std::int32_t Ticks>
void giveBuff(BattleBoard& board, Unit*, Unit* unit, std::int32_t)
{
    // The buff may be refused (a monster, a timed unit).
    board.attachBuff(unit, Type, Ticks);
}

void rollHeal(BattleBoard& board, Unit* caster, Unit* unit, double base)
{
    std::int32_t amount = board.random.healRoll(base);
    if (unit->specialSkill == kSpecialStrongHeals) amount *= 2;
    board.healUnit(caster, unit, amount, true);
}

void healByMagic(BattleBoard& board, Unit* caster, Unit* unit, std::int32_t)
{
    rollHeal(board, caster, unit, 2.0 * caster->magic);
}

void healAllByMagic(BattleBoard& board, Unit* caster, Unit* unit, std::int32_t)
{
    rollHeal(board, caster, unit, std::trunc(2.5 * caster->magic));
}

void cure(BattleBoard& board, Unit*, Unit* unit, std::int32_t)
{
    cureUnit(board, unit);
}

void revive(BattleBoard& board, Unit*, Unit* unit, std::int32_t)
{
    // The revival has conditions of its own (player classes only); a body
    // it refuses still counts as the caster's try.
    board.reviveUnit(unit);
}

void weaken(BattleBoard& board, Unit* caster, Unit* unit, std::int32_t code)
{
    board.attachBuff(unit, kBuffConfusion, 5);
    board.hitUnit(caster, unit, board.random.amountRoll(caster->magic), code);
}

void turnUndead(BattleBoard& board, Unit* caster, Unit* unit, std::int32_t code)
{
    // Straight through every defence, and no ether for it.
    unit->setLastAttacker(caster);
    board.damageUnit(caster, unit, unit->maxHp + 30, code);
}

constexpr const char* kHealing = "particle/healingEffect.plist";
constexpr const char* kBuffImpact = "particle/buffImpact.plist";
constexpr const char* kBlessing = "particle/bressEff.plist";
constexpr ember::Vec2 kAtUnit(0.0f, 0.0f);
constexpr ember::Vec2 kHigh(0.0f, 240.0f);
constexpr unsigned kLivingAlly = kAlly | kAlive;
constexpr unsigned kFallenAlly = kAlly | kFallen | kNotCaster;

constexpr ParticleBudget kCapped = ParticleBudget::Capped;

// The members, one row each.
enum class Member
{
    Heal,
    AllHeal,
    DefenceUp,
    PowerUp,
    Bless,
    AllBless,
    Protect,
    Taunt,
    Cure,
    Resurrect,
    AllResurrect,
    AllDebuff,
    TurnUndead,
};

// Targets and filter, particle (file, offset, seconds, budget, after the
// effect), effect, credit, sound.
const SupportSpell kMembers[] = {
    {true, Targets::SkillList, kLivingAlly, kHealing, kAtUnit, 0.2f, kCapped, false, healByMagic, 0,
     "sound/se_heal.wav"}, // drawHeal
    {true, Targets::Board, kLivingAlly, kHealing, kAtUnit, 0.2f, kCapped, false, healAllByMagic, 0,
     "sound/se_heal.wav"}, // drawAllHeal
    {false, Targets::SkillList, kLivingAlly, kBuffImpact, kAtUnit, 0.25f, ParticleBudget::Uncounted, false,
     giveBuff<kBuffDefenceUp, 5>, 1, "sound/se_recovery1.wav"}, // drawDefenceUp
    {false, Targets::SkillList, kLivingAlly, kBuffImpact, kAtUnit, 0.25f, kCapped, false,
     giveBuff<kBuffAttackUp, 5>, 1, "sound/se_recovery1.wav"}, // drawPowerUp
    {false, Targets::SkillList, kLivingAlly | kReady, kBlessing, kHigh, 0.4f, kCapped, false,
     giveBuff<kBuffShield, 5>, 1, "sound/se_protect.wav"}, // drawBless
    {false, Targets::Board, kLivingAlly | kReady, kBlessing, kHigh, 0.4f, kCapped, false,
     giveBuff<kBuffShield, 5>, 1, "sound/se_protect.wav"}, // drawAllBless
    {true, Targets::SkillList, kLivingAlly | kReady, kBuffImpact, kAtUnit, 0.5f, kCapped, false,
     giveBuff<kBuffShield, 5>, 1, "sound/se_protect.wav"}, // drawProtect
    {true, Targets::Caster, 0, nullptr, kAtUnit, 0.0f, kCapped, false, giveBuff<kBuffTaunt, 10>, 0,
     "sound/se_protect.wav"}, // drawTaunt
    {true, Targets::SkillList, kAlive | kPlayerClass, kBuffImpact, kAtUnit, 0.5f, kCapped, false, cure, 0,
     "sound/se_cure.wav"}, // drawCure
    {false, Targets::CurrentTarget, kFallenAlly, nullptr, kAtUnit, 0.0f, kCapped, false, revive, 10,
     "sound/se_recovery2.wav"}, // drawResurrect
    {false, Targets::Board, kFallenAlly, nullptr, kAtUnit, 0.0f, kCapped, false, revive, 10,
     "sound/se_recovery2.wav"}, // drawAllResurrect
    {false, Targets::Board, kEnemy | kAlive, kBuffImpact, kAtUnit, 0.25f, kCapped, false, weaken, 1,
     nullptr}, // drawAllDebuff
    {true, Targets::Board, kEnemy | kAlive | kUndead, kBlessing, kHigh, 0.4f, kCapped, true, turnUndead, 0,
     "sound/se_recovery2.wav"}, // drawTurnUndead
};

bool isUndeadClass(std::int32_t classId)
{
    return classId == 54 || classId == 55 || classId == 56 || classId == 59;
}

bool passes(unsigned filter, const Unit* caster, const Unit* unit)
{
    if (!isFighter(unit)) return false;
    if ((filter & kAlly) && unit->side != caster->side) return false;
    if ((filter & kEnemy) && unit->side == caster->side) return false;
    if ((filter & kAlive) && !unit->alive) return false;
    if ((filter & kFallen) && unit->alive) return false;
    if ((filter & kReady) && (!unit->battle.active || unit->battle.shieldTimer > 0.0f)) return false;
    if ((filter & kNotCaster) && unit == caster) return false;
    if ((filter & kPlayerClass) && unit->classId > kLastPlayerClass) return false;
    if ((filter & kUndead) && !isUndeadClass(unit->classId)) return false;
    return true;
}

std::vector<Retained<Unit>> targetsOf(const BattleBoard& board, Targets targets, Unit* caster)
{
    switch (targets) {
    case Targets::SkillList:
        return holdSkillTargets(caster);
    case Targets::Board:
        return holdBoardUnits(board);
    case Targets::CurrentTarget:
        return {Retained<Unit>(caster->battle.target)};
    case Targets::Caster:
        return {Retained<Unit>(caster)};
    }
    return {};
}

void castSupport(BattleBoard& board, Member member, Unit* caster, std::int32_t code)
{
    const SupportSpell& spell = kMembers[static_cast<int>(member)];
    if (!isEligibleCaster(caster)) return;
    if (spell.fightingOnly && board.state != kBoardFighting) return;
    // A revival needs a target still on the board, fallen or not.
    if (spell.targets == Targets::CurrentTarget && !isFighter(caster->battle.target)) return;
    for (const Retained<Unit>& held : targetsOf(board, spell.targets, caster)) {
        Unit* unit = held.get();
        if (spell.targets != Targets::Caster && !passes(spell.filter, caster, unit)) continue;
        const auto showParticle = [&] {
            if (spell.particle)
                particleFor(board, spell.particle, unit->getPosition() + spell.offset, frontDepthOf(unit),
                            spell.budget, spell.seconds);
        };
        if (!spell.particleAfter) showParticle();
        spell.effect(board, caster, unit, code);
        if (spell.particleAfter) showParticle();
        caster->battle.contribution += spell.credit;
    }
    if (spell.sound) board.playSound(spell.sound);
}

} // namespace

void BattleBoard::drawHeal(Unit* caster)
{
    castSupport(*this, Member::Heal, caster, 0);
}

void BattleBoard::drawAllHeal(Unit* caster)
{
    castSupport(*this, Member::AllHeal, caster, 0);
}

void BattleBoard::drawDefenceUp(Unit* caster)
{
    castSupport(*this, Member::DefenceUp, caster, 0);
}

void BattleBoard::drawPowerUp(Unit* caster)
{
    castSupport(*this, Member::PowerUp, caster, 0);
}

void BattleBoard::drawBless(Unit* caster)
{
    castSupport(*this, Member::Bless, caster, 0);
}

void BattleBoard::drawAllBless(Unit* caster)
{
    castSupport(*this, Member::AllBless, caster, 0);
}

void BattleBoard::drawProtect(Unit* caster)
{
    castSupport(*this, Member::Protect, caster, 0);
}

void BattleBoard::drawTaunt(Unit* caster)
{
    castSupport(*this, Member::Taunt, caster, 0);
}

void BattleBoard::drawCure(Unit* caster)
{
    castSupport(*this, Member::Cure, caster, 0);
}

void BattleBoard::drawResurrect(Unit* caster)
{
    castSupport(*this, Member::Resurrect, caster, 0);
}

void BattleBoard::drawAllResurrect(Unit* caster)
{
    castSupport(*this, Member::AllResurrect, caster, 0);
}

void BattleBoard::drawAllDebuff(Unit* caster, std::int32_t code)
{
    castSupport(*this, Member::AllDebuff, caster, code);
}

void BattleBoard::drawTurnUndead(Unit* caster, std::int32_t code)
{
    castSupport(*this, Member::TurnUndead, caster, code);
}
