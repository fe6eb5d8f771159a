// The support spells as one table over a small board: for each member the
// units it touches among a fixed cast of allies, enemies, the fallen, the
// shielded and monsters, the caster's credit, the particles it takes from
// the budget and its sound; then the budget under thirty blessings at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "BehaviourTestSupport.h"
#include "game/battle/skills/SpellMechanics.h"

namespace {

using battletest::BehaviourTest;

// Runs support spells directly on the fixture's board and compares the units, the caster's credit,
// the particle count and the sounds before and after. makeCast supplies nine units in known
// states, the caster already aimed at them, and the table test builds such a cast for each row,
// casts one spell and asks a predicate which units changed. The later tests narrow that cast or
// use units of their own to pin the fight-only spells, the heal roll, refused revivals and the
// particle budget. They share the board's state, its scripted random source and the recorded
// calls, so a test sets or clears what it depends on before it casts.
class SupportSpellsTest : public BehaviourTest
{
protected:
    // A fresh cast for one row: the cleric casting, its allies (a plain
    // one, a monster, a shielded one, the fallen ones of a player and of a
    // monster class), its enemies (a plain one, an undead one, a corpse).
    struct Cast
    {
        Unit* caster;
        Unit* ally;
        Unit* monsterAlly;
        Unit* shieldedAlly;
        Unit* fallenAlly;
        Unit* fallenMonster;
        Unit* enemy;
        Unit* undead;
        Unit* corpse;

        // This order is relied on: the table test gathers touched units in it and compares
        // vectors, so each row's expected members must be listed in the same sequence.
        std::vector<Unit*> all() const
        {
            return {caster,        ally,  monsterAlly, shieldedAlly, fallenAlly,
                    fallenMonster, enemy, undead,      corpse};
        }
    };

    // Sets the fallen state by hand instead of dealing damage, so lastAttacker stays empty and the
    // slain predicate can tell these units from one a spell has killed.
    static void fell(Unit* unit)
    {
        unit->alive = false;
        unit->hp = 0;
        unit->lifeCounter = kFallenLifeCounter;
    }

    Cast makeCast()
    {
        // The values fill the fields by position, so reordering Cast's fields means reordering
        // these calls too. Allies stand in column 2, enemies in column 8.
        Cast cast {
            addUnit(17, kSidePlayer, 2, 2), addUnit(3, kSidePlayer, 2, 3), addUnit(60, kSidePlayer, 2, 4),
            addUnit(1, kSidePlayer, 2, 5),  addUnit(5, kSidePlayer, 2, 6), addUnit(60, kSidePlayer, 2, 7),
            addUnit(51, kSideEnemy, 8, 3),  addUnit(55, kSideEnemy, 8, 4), addUnit(51, kSideEnemy, 8, 5)};
        // Has to run before fell, which sets hp to 0 and the fallen life counter; the other way
        // round the fallen would end up with 500 hp. The 500 is also the baseline that the healed
        // and revived predicates compare with.
        for (Unit* unit : cast.all()) {
            unit->hp = 500;
            unit->lifeCounter = 1;
        }
        // Only the timer is set and no kBuffShield is attached, so a blessing that wrongly took
        // this unit would show up as a new buff.
        cast.shieldedAlly->battle.shieldTimer = 30.0f;
        for (Unit* unit : {cast.fallenAlly, cast.fallenMonster, cast.corpse}) fell(unit);
        for (Unit* unit : cast.all()) {
            // Everyone is poisoned so that a cure has something to remove, and everyone is listed,
            // enemies and fallen included, so a spell that reads the list has to pick its own
            // targets from it.
            board->attachBuff(unit, kBuffPoison, 50);
            cast.caster->skillTargets.pushBack(unit);
        }
        cast.caster->battle.target = cast.fallenAlly;
        // The fixture's own three stand out of it.
        for (Unit* unit : {soldier, scout, goblin}) unit->valid = false;
        return cast;
    }
};

TEST_F(SupportSpellsTest, EveryMemberTouchesItsTargetsCreditsAndSounds)
{
    using Touched = std::function<bool(BattleBoard&, Unit*)>;
    const auto healed = [](BattleBoard&, Unit* unit) { return unit->alive && unit->hp > 500; };
    const auto buffed = [](std::int32_t type) {
        return [type](BattleBoard& board, Unit* unit) { return board.hasBuff(unit, type); };
    };
    const auto cured
        = [](BattleBoard& board, Unit* unit) { return unit->alive && !board.hasBuff(unit, kBuffPoison); };
    // Living units that were left alone stand at exactly 500 and the fallen at 0, so a unit that
    // is alive with any other hp has been raised. A revival that gave exactly 500 would go
    // unnoticed here.
    const auto revived
        = [](BattleBoard&, Unit* unit) { return unit->alive && unit->hp > 0 && unit->hp != 500; };
    // Fallen in this cast (the fallen of the cast have no last attacker).
    const auto slain = [](BattleBoard&, Unit* unit) { return !unit->alive && unit->lastAttacker; };
    struct Case
    {
        const char* member;
        std::function<void(BattleBoard&, Unit*)> cast;
        Touched touched;
        // Pointers to members, not units: the units differ from row to row, so each name is looked
        // up in the cast built for that row.
        std::vector<Unit * Cast::*> expected;
        std::int32_t credit; // -1: by the heal's or the kill's own credit
        // The count straight after the cast, starting from 0 and with no step run, so no particle
        // has had time to end.
        int particles;
        std::string sound;
    };
    using C = Cast;
    const std::vector<Unit* C::*> livingAllies = {&C::caster, &C::ally, &C::monsterAlly, &C::shieldedAlly};
    // Leaves out the shielded ally, whose running shieldTimer keeps a new shield off it.
    const std::vector<Unit* C::*> readyAllies = {&C::caster, &C::ally, &C::monsterAlly};
    // Where credit is given per unit, it follows the targets: power up reaches four living allies
    // for 4, bless three ready ones for 3. Defence up credits 4 yet takes no particle places, as
    // its particles are not counted.
    const Case cases[] = {
        {"heal", [](BattleBoard& b, Unit* c) { b.drawHeal(c); }, healed, livingAllies, -1, 4,
         "sound/se_heal.wav"},
        {"all heal", [](BattleBoard& b, Unit* c) { b.drawAllHeal(c); }, healed, livingAllies, -1, 4,
         "sound/se_heal.wav"},
        {"defence up", [](BattleBoard& b, Unit* c) { b.drawDefenceUp(c); }, buffed(kBuffDefenceUp),
         livingAllies, 4, 0, "sound/se_recovery1.wav"},
        {"power up", [](BattleBoard& b, Unit* c) { b.drawPowerUp(c); }, buffed(kBuffAttackUp), livingAllies,
         4, 4, "sound/se_recovery1.wav"},
        {"bless", [](BattleBoard& b, Unit* c) { b.drawBless(c); }, buffed(kBuffShield), readyAllies, 3, 3,
         "sound/se_protect.wav"},
        {"all bless", [](BattleBoard& b, Unit* c) { b.drawAllBless(c); }, buffed(kBuffShield), readyAllies, 3,
         3, "sound/se_protect.wav"},
        {"protect", [](BattleBoard& b, Unit* c) { b.drawProtect(c); }, buffed(kBuffShield), readyAllies, 3, 3,
         "sound/se_protect.wav"},
        {"taunt",
         [](BattleBoard& b, Unit* c) { b.drawTaunt(c); },
         buffed(kBuffTaunt),
         {&C::caster},
         0,
         0,
         "sound/se_protect.wav"},
        {"cure",
         [](BattleBoard& b, Unit* c) { b.drawCure(c); },
         cured,
         {&C::caster, &C::ally, &C::shieldedAlly},
         0,
         3,
         "sound/se_cure.wav"},
        {"resurrect",
         [](BattleBoard& b, Unit* c) { b.drawResurrect(c); },
         revived,
         {&C::fallenAlly},
         10,
         1,
         "sound/se_recovery2.wav"},
        // The fallen monster is refused, yet counts as a try: 10 for each.
        {"all resurrect",
         [](BattleBoard& b, Unit* c) { b.drawAllResurrect(c); },
         revived,
         {&C::fallenAlly},
         20,
         1,
         "sound/se_recovery2.wav"},
        {"all debuff",
         [](BattleBoard& b, Unit* c) { b.drawAllDebuff(c, 2180); },
         buffed(kBuffConfusion),
         {&C::enemy, &C::undead},
         2,
         2,
         ""},
        {"turn undead",
         [](BattleBoard& b, Unit* c) { b.drawTurnUndead(c, 2148); },
         slain,
         {&C::undead},
         -1,
         1,
         "sound/se_recovery2.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const Cast cast = makeCast();
        board->liveParticleCount = 0;
        const std::int32_t credit = cast.caster->battle.contribution;
        services.calls.clear();
        c.cast(*board, cast.caster);
        std::vector<Unit*> expected;
        for (Unit* C::*member : c.expected) expected.push_back(cast.*member);
        std::vector<Unit*> touched;
        for (Unit* unit : cast.all()) {
            if (c.touched(*board, unit)) touched.push_back(unit);
        }
        // Compares whole lists, so a unit touched by mistake fails the row just as a missed one
        // does.
        EXPECT_EQ(touched, expected);
        if (c.credit >= 0) {
            EXPECT_EQ(cast.caster->battle.contribution, credit + c.credit);
        }
        EXPECT_EQ(board->liveParticleCount, c.particles);
        // Its own sound once (hits and deaths sound as they do).
        const std::vector<std::string> played = sounds();
        for (const char* sound : {"sound/se_heal.wav", "sound/se_recovery1.wav", "sound/se_protect.wav",
                                  "sound/se_cure.wav", "sound/se_recovery2.wav"}) {
            EXPECT_EQ(std::count(played.begin(), played.end(), sound), sound == c.sound ? 1 : 0) << sound;
        }
        // Takes this row's units out of play before the next row puts a new cast on the same
        // tiles.
        for (Unit* unit : cast.all()) unit->valid = false;
    }
}

// Protect, taunt and cure are checked by their silence alone, while heal and turn undead are also
// checked by their effect. The silence has to be checked before drawPowerUp, which plays a sound
// of its own.
TEST_F(SupportSpellsTest, MembersMarkedFightingDoNothingOutOfTheFight)
{
    const Cast cast = makeCast();
    board->state = kBoardWaveCleared;
    services.calls.clear();
    board->drawHeal(cast.caster);
    board->drawProtect(cast.caster);
    board->drawTaunt(cast.caster);
    board->drawCure(cast.caster);
    board->drawTurnUndead(cast.caster, 2148);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(cast.ally->hp, 500);
    EXPECT_TRUE(cast.undead->alive);
    // The others act between waves too.
    board->drawPowerUp(cast.caster);
    EXPECT_TRUE(board->hasBuff(cast.ally, kBuffAttackUp));
    board->state = kBoardFighting;
}

TEST_F(SupportSpellsTest, HealsRollFromHalfToOneAndAFifthOfTheBaseAndDoubleForStrongHeals)
{
    struct Case
    {
        double fraction;
        std::int32_t special;
        std::int32_t healed;
    };
    // Base 2 x 100: [100, 240).
    const Case cases[] = {{0.0, 0, 100}, {0.5, 0, 170}, {0.999999, 0, 239}, {0.5, kSpecialStrongHeals, 340}};
    for (const Case& c : cases) {
        const Cast cast = makeCast();
        // Cut to one target, so that the single scripted fraction belongs to the ally's heal.
        cast.caster->skillTargets.clear();
        cast.caster->skillTargets.pushBack(cast.ally);
        // From 100 the largest heal ends at 440, below the 500 that other heals in these tests go
        // beyond, so the unit's maximum never clips the result.
        cast.ally->hp = 100;
        // The special sits on the unit being healed, not on the caster.
        cast.ally->specialSkill = c.special;
        board->random.script({c.fraction});
        board->drawHeal(cast.caster);
        EXPECT_EQ(cast.ally->hp, 100 + c.healed);
        for (Unit* unit : cast.all()) unit->valid = false;
    }
}

TEST_F(SupportSpellsTest, ARefusedResurrectionStillCreditsButOneOfATargetGoneDoesNothingAtAll)
{
    const Cast cast = makeCast();
    board->disposeUnit(cast.fallenAlly);
    // Cleared after the disposal, so only the cast itself can account for a sound.
    services.calls.clear();
    const std::int32_t credit = cast.caster->battle.contribution;
    board->drawResurrect(cast.caster);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(cast.caster->battle.contribution, credit);
    // A target the revival refuses: the sound, and the caster's 10 for the
    // try.
    cast.caster->battle.target = cast.fallenMonster;
    board->drawResurrect(cast.caster);
    EXPECT_EQ(sounds(), std::vector<std::string> {"sound/se_recovery2.wav"});
    // The credit was read before both casts, so a rise of exactly 10 also confirms that the first
    // one gave nothing.
    EXPECT_EQ(cast.caster->battle.contribution, credit + 10);
    EXPECT_FALSE(cast.fallenMonster->alive);
}

TEST_F(SupportSpellsTest, ThirtyBlessingsAtOnceNeverHoldMoreThanTenParticles)
{
    std::vector<Unit*> allies;
    // Three rows of ten: i = 0 stands at column 1, row 4, and i = 29 at column 10, row 6.
    for (int i = 0; i < 30; ++i) allies.push_back(addUnit(3, kSidePlayer, i % 10 + 1, i / 10 + 4));
    board->liveParticleCount = 0;
    int most = 0;
    for (int cast = 0; cast < 30; ++cast) {
        Unit* caster = allies[static_cast<std::size_t>(cast)];
        caster->skillTargets.clear();
        // Each caster blesses the next ally and the last wraps round to the first, so every ally
        // is the target of exactly one cast.
        caster->skillTargets.pushBack(allies[static_cast<std::size_t>((cast + 1) % 30)]);
        board->drawPowerUp(caster);
        // Read before the step, while the places just taken are still held. The later equality
        // demands that the budget is reached, not merely respected.
        most = std::max(most, board->liveParticleCount);
        if (cast % 3 == 0) stepper->step();
    }
    EXPECT_EQ(most, kParticleBudget);
    // Every buff landed, whatever the budget.
    for (Unit* ally : allies) EXPECT_TRUE(board->hasBuff(ally, kBuffAttackUp));
    // Lets the remaining particles run out; each counted one must give its place back for the
    // total to return to 0.
    stepper->step(30);
    EXPECT_EQ(board->liveParticleCount, 0);
}

TEST_F(SupportSpellsTest, TheDefenceUpsUncountedParticlesGiveNoPlaceBack)
{
    soldier->skillTargets.clear();
    soldier->skillTargets.pushBack(scout);
    soldier->skillTargets.pushBack(soldier);
    // Starts above zero so that a wrong release would show: if both uncounted particles gave a
    // place back, the count would end at 1 instead of 3.
    board->liveParticleCount = 3;
    const std::size_t listed = board->particles.size();
    board->drawDefenceUp(soldier);
    EXPECT_EQ(board->particles.size(), listed + 2);
    EXPECT_EQ(board->liveParticleCount, 3);
    stepper->step(30);
    EXPECT_EQ(board->particles.size(), listed);
    EXPECT_EQ(board->liveParticleCount, 3);
}

} // namespace
