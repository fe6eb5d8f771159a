// The skill table: for every skill cast through a row, its effect and its
// timing. Rows whose routine is still null belong to the effects built with
// the summons, machines, mines and the hurricane and earthquake; until then
// the macros refuse those casts (hasSkillDispatch) and nothing of them runs.
#include <algorithm>
#include <iterator>

#include "game/battle/BattleBoard.h"
#include "game/battle/BuffObj.h"
#include "game/battle/SkillPlan.h"
#include "game/battle/SpellMechanics.h"

namespace {

// A buff the caster gives itself, with a point of credit.
template <std::int32_t Type, std::int32_t Ticks>
void buffSelf(BattleBoard& board, Unit* caster, Unit*, std::int32_t)
{
    // Type and duration are template arguments, so each pair becomes a plain function with the
    // signature a row's effect needs. Row 2124 uses buffSelf<kBuffCounter, 10>, which asks for 10
    // ticks of the counter buff. The target and skill id are ignored, as the caster is the one who
    // receives the buff.
    board.attachBuff(caster, Type, Ticks);
    // attachBuff returns nothing, so the point is credited for the cast itself, whether or not a
    // buff took hold.
    ++caster->battle.contribution;
}

// Skill 2161 strikes the unit aimed at when the cast began.
void strikeHeld(BattleBoard& board, Unit* caster, Unit* heldTarget, std::int32_t skill)
{
    // The target comes from the parameter and is not looked up again here, so a change of the
    // caster's aim during the delay of 0.25 does not move the strike to another unit. The skill id
    // goes along so that attackHit knows which skill is striking.
    board.attackHit(caster, heldTarget, skill);
}

// The detection ring the reveal spreads at once, flat under the caster.
void showDetection(BattleBoard& board, Unit* caster, Unit*, std::int32_t)
{
    // Place and depth are read from the caster at the moment of the call: 24 units below its
    // position and one step under its own z order, so the ring is drawn behind the unit. Row 2103
    // sets this as its atOnce step, apart from drawDispel, which is the row's delayed effect; a
    // change to the ring therefore leaves the dispel itself alone.
    board.showBoardEffect(20001, caster->getPosition() - ember::Vec2(0.0f, 24.0f),
                          caster->getLocalZOrder() - 1, 5.5f, 1.0f, 0.5f, 1);
}

// The glow of the self heal at once, within the budget, for a quarter
// second of real time.
void showSelfHealGlow(BattleBoard& board, Unit* caster, Unit*, std::int32_t)
{
    // This is only the picture; the healing is selfHeal, the effect of row 2104. The 0.25 here
    // equals that row's delay but is a number of its own, so changing one does not change the
    // other. The depth comes from frontDepthOf, to put the glow before the caster and not behind
    // it.
    particleFor(board, "particle/healingEffect.plist", caster->getPosition(), frontDepthOf(caster),
                ParticleBudget::Capped, 0.25f);
}

// The snowman's frost: the balls, then the breath toward its target.
void frostAndBreath(BattleBoard& board, Unit* caster, Unit*, std::int32_t skill)
{
    // Row 2175 needs this wrapper because a row has room for one effect and the snowman's cast
    // makes two calls. The row's routine text names only drawFrozen, so the breath can be found
    // here and not in the table. The id passed on is the row's own, 2175, and not 2122, the other
    // skill that uses drawFrozen.
    board.drawFrozen(caster, skill);
    // The call takes the caster alone, so the breath has to find its target through the caster;
    // the target held since the cast began is not used.
    board.drawIceBreath(caster);
}

// By skill id, ascending (2154's row for the meister only).
const SkillRow kRows[] = {
    {.skill = 2103,
     .delay = 0.25f,
     .routine = "drawDispel",
     .effect = castByCaster<&BattleBoard::drawDispel>,
     .closing = 0.35f,
     .atOnce = showDetection},
    {.skill = 2104,
     .delay = 0.25f,
     .routine = "selfHeal",
     .effect = castByCaster<&BattleBoard::selfHeal>,
     .atOnce = showSelfHealGlow},
    {.skill = 2111, .delay = 0.15f, .routine = "drawDust", .effect = castByCaster<&BattleBoard::drawDust>},
    {.skill = 2112, .delay = 0.15f, .routine = "stealCoin", .effect = castByCaster<&BattleBoard::stealCoin>},
    {.skill = 2113,
     .delay = 0.15f,
     .routine = "drawCharmEffect",
     .effect = castWithSkill<&BattleBoard::drawCharmEffect>},
    {.skill = 2114,
     .delay = 0.2f,
     .routine = "drawHeal",
     .effect = castByCaster<&BattleBoard::drawHeal>,
     .castEffect = true},
    {.skill = 2115,
     .routine = "startGatherEther",
     .castEffect = true,
     .atOnce = castByCaster<&BattleBoard::startGatherEther>},
    {.skill = 2117,
     .delay = 0.2f,
     .routine = "drawDefenceUp",
     .effect = castByCaster<&BattleBoard::drawDefenceUp>},
    // The sniper's next bullet level.
    {.skill = 2118,
     .delay = 0.15f,
     .routine = "addBulletStack",
     .effect = castByCaster<&BattleBoard::addBulletStack>,
     .onlyClass = 7},
    {.skill = 2120,
     .delay = 0.25f,
     .routine = "drawFireMultiBall",
     .effect = castWithSkill<&BattleBoard::drawFireMultiBall>,
     .castEffect = true},
    {.skill = 2121,
     .delay = 0.25f,
     .routine = "drawSpark",
     .effect = castWithSkill<&BattleBoard::drawSpark>,
     .castEffect = true},
    {.skill = 2122,
     .delay = 0.25f,
     .routine = "drawFrozen",
     .effect = castWithSkill<&BattleBoard::drawFrozen>,
     .castEffect = true},
    {.skill = 2123,
     .delay = 0.2f,
     .routine = "drawFireWall",
     .effect = castWithSkill<&BattleBoard::drawFireWall>,
     .closing = 0.3f},
    {.skill = 2124, .delay = 0.15f, .routine = "counterBuff", .effect = buffSelf<kBuffCounter, 10>},
    {.skill = 2126, .delay = 0.25f, .routine = "drawKnife", .effect = castWithSkill<&BattleBoard::drawKnife>},
    {.skill = 2127, .delay = 0.25f, .routine = "invisibleBuff", .effect = buffSelf<kBuffInvisible, 5>},
    {.skill = 2128,
     .delay = 0.15f,
     .routine = "drawBottle",
     .effect = castWithSkill<&BattleBoard::drawBottle>,
     .closing = 0.25f},
    {.skill = 2129,
     .delay = 0.15f,
     .routine = "drawBottle",
     .effect = castWithSkill<&BattleBoard::drawBottle>,
     .closing = 0.25f},
    {.skill = 2130,
     .delay = 0.15f,
     .routine = "drawBottle",
     .effect = castWithSkill<&BattleBoard::drawBottle>,
     .closing = 0.25f},
    {.skill = 2131,
     .delay = 0.25f,
     .routine = "drawTaunt",
     .effect = castByCaster<&BattleBoard::drawTaunt>,
     .castEffect = true},
    {.skill = 2136, .delay = 0.25f, .routine = "raiseDeadUnit", .castEffect = true},
    {.skill = 2137, .delay = 0.25f, .routine = "raiseDeadUnit", .castEffect = true},
    {.skill = 2138, .delay = 0.2f, .routine = "makeSummonUnit"},
    {.skill = 2139,
     .delay = 0.2f,
     .routine = "drawCorpseFire",
     .effect = castWithSkill<&BattleBoard::drawCorpseFire>,
     .castEffect = true},
    {.skill = 2140,
     .delay = 0.2f,
     .routine = "drawSucksBlood",
     .effect = castWithSkill<&BattleBoard::drawSucksBlood>},
    {.skill = 2141,
     .delay = 0.2f,
     .routine = "drawDrainFlames",
     .effect = castWithSkill<&BattleBoard::drawDrainFlames>},
    {.skill = 2143,
     .delay = 0.25f,
     .routine = "drawKnifeAround",
     .effect = castWithSkill<&BattleBoard::drawKnifeAround>},
    {.skill = 2144,
     .delay = 0.2f,
     .routine = "drawHeal",
     .effect = castByCaster<&BattleBoard::drawHeal>,
     .castEffect = true},
    {.skill = 2145,
     .delay = 0.25f,
     .routine = "drawCure",
     .effect = castByCaster<&BattleBoard::drawCure>,
     .castEffect = true},
    {.skill = 2146,
     .delay = 0.25f,
     .routine = "drawProtect",
     .effect = castByCaster<&BattleBoard::drawProtect>,
     .castEffect = true},
    {.skill = 2147,
     .delay = 0.2f,
     .routine = "drawResurrect",
     .effect = castByCaster<&BattleBoard::drawResurrect>,
     .castEffect = true},
    {.skill = 2148,
     .delay = 0.2f,
     .routine = "drawTurnUndead",
     .effect = castWithSkill<&BattleBoard::drawTurnUndead>,
     .castEffect = true},
    {.skill = 2149,
     .delay = 0.2f,
     .routine = "drawBress",
     .effect = castByCaster<&BattleBoard::drawBress>,
     .castEffect = true},
    {.skill = 2150,
     .delay = 0.2f,
     .routine = "drawBless",
     .effect = castByCaster<&BattleBoard::drawBless>,
     .castEffect = true},
    {.skill = 2151, .delay = 0.2f, .routine = "makeMine"},
    {.skill = 2152, .delay = 0.2f, .routine = "makeTurret"},
    {.skill = 2153, .delay = 0.2f, .routine = "makeBattleMachine"},
    {.skill = 2154, .delay = 0.2f, .routine = "makeCastleMachine", .onlyClass = 19},
    {.skill = 2155, .delay = 0.1f, .routine = "showSummonCardEffect", .closing = 1.5f, .castEffect = true},
    {.skill = 2156, .delay = 0.1f, .routine = "showSummonCardEffect", .closing = 1.5f, .castEffect = true},
    {.skill = 2157, .delay = 0.1f, .routine = "showSummonCardEffect", .closing = 1.5f, .castEffect = true},
    {.skill = 2158, .delay = 0.1f, .routine = "showSummonCardEffect", .closing = 1.5f, .castEffect = true},
    {.skill = 2160,
     .delay = 0.2f,
     .routine = "drawShining",
     .effect = castWithSkill<&BattleBoard::drawShining>,
     .closing = 0.3f},
    {.skill = 2161, .delay = 0.25f, .routine = "attackHit", .effect = strikeHeld},
    {.skill = 2162, .delay = 0.25f, .routine = "drawHurricane"},
    {.skill = 2163,
     .delay = 0.2f,
     .routine = "drawMassCure",
     .effect = castByCaster<&BattleBoard::drawMassCure>,
     .closing = 0.75f,
     .fixedClosing = true,
     .castEffect = true},
    {.skill = 2164,
     .delay = 0.15f,
     .routine = "drawCharmEffect",
     .effect = castWithSkill<&BattleBoard::drawCharmEffect>,
     .castEffect = true},
    {.skill = 2165,
     .delay = 0.2f,
     .routine = "drawAllResurrect",
     .effect = castByCaster<&BattleBoard::drawAllResurrect>,
     .closing = 1.5f,
     .castEffect = true},
    {.skill = 2166,
     .delay = 0.2f,
     .routine = "instantDeathHit",
     .effect = castWithSkill<&BattleBoard::instantDeathHit>},
    {.skill = 2167,
     .delay = 0.2f,
     .routine = "drawAllBless",
     .effect = castByCaster<&BattleBoard::drawAllBless>},
    {.skill = 2168, .delay = 0.2f, .routine = "makeShadowUnits"},
    {.skill = 2169,
     .delay = 0.01f,
     .routine = "drawEarthquake",
     .closing = 0.5f,
     .castEffect = true,
     .risingEffect = true},
    {.skill = 2170,
     .delay = 0.01f,
     .routine = "drawProminences",
     .effect = castWithSkill<&BattleBoard::drawProminences>,
     .closing = 0.5f,
     .castEffect = true,
     .risingEffect = true},
    {.skill = 2171,
     .delay = 0.01f,
     .routine = "drawMeteor",
     .effect = castWithSkill<&BattleBoard::drawMeteor>,
     .closing = 0.5f,
     .castEffect = true,
     .risingEffect = true},
    {.skill = 2172,
     .delay = 0.25f,
     .routine = "drawShockWave",
     .effect = castByCaster<&BattleBoard::drawShockWave>},
    {.skill = 2173,
     .delay = 0.2f,
     .routine = "drawPowerUp",
     .effect = castByCaster<&BattleBoard::drawPowerUp>},
    {.skill = 2174,
     .delay = 0.2f,
     .routine = "drawDefenceUp",
     .effect = castByCaster<&BattleBoard::drawDefenceUp>},
    {.skill = 2175, .delay = 0.25f, .routine = "drawFrozen", .effect = frostAndBreath},
    {.skill = 2177,
     .delay = 0.25f,
     .routine = "drawProminenceBurst",
     .effect = castWithSkill<&BattleBoard::drawProminenceBurst>,
     .closing = 0.25f,
     .fixedClosing = true},
    {.skill = 2178,
     .delay = 0.25f,
     .routine = "drawAllSpark",
     .effect = castWithSkill<&BattleBoard::drawAllSpark>,
     .castEffect = true},
    {.skill = 2179,
     .delay = 0.01f,
     .routine = "drawAllFrozen",
     .effect = castWithSkill<&BattleBoard::drawAllFrozen>},
    {.skill = 2180,
     .delay = 0.2f,
     .routine = "drawAllDebuff",
     .effect = castWithSkill<&BattleBoard::drawAllDebuff>},
    {.skill = 2181, .delay = 0.2f, .routine = "makeSummonUnit"},
    {.skill = 2182, .delay = 0.2f, .routine = "makeSummonUnit"},
    {.skill = 2183, .delay = 0.2f, .routine = "makeSummonUnit"},
    {.skill = 2184, .delay = 0.2f, .routine = "makeSummonUnit"},
    {.skill = 2185, .delay = 0.2f, .routine = "makeSummonUnit"},
    {.skill = 2186, .delay = 0.2f, .routine = "makeSkeletonArmy"},
    {.skill = 2187, .delay = 0.2f, .routine = "invisibleBuff", .effect = buffSelf<kBuffInvisibleLong, 8>},
    {.skill = 2188,
     .delay = 0.2f,
     .routine = "drawMagicBacklash",
     .effect = castWithSkill<&BattleBoard::drawMagicBacklash>},
    {.skill = 2189,
     .delay = 0.2f,
     .routine = "drawPoisonImpact",
     .effect = castByCaster<&BattleBoard::drawPoisonImpact>},
    {.skill = 2190,
     .delay = 0.2f,
     .routine = "drawGravity",
     .effect = castByCaster<&BattleBoard::drawGravity>},
};

} // namespace

// Finds the row of a skill for a caster of the given class, or null when the skill has no row or
// its row belongs to another class. A row that is found may still have no effect: 2162 has none
// yet, and 2115 does its work in atOnce alone. Callers must therefore test the row's effect as
// well as the returned pointer. For example, skill 2154 gives its row to class 19 and null to
// class 18.
const SkillRow* findSkillRow(std::int32_t skill, std::int32_t classId)
{
    // The binary search relies on the rows standing in ascending order of skill id; a row put in
    // the wrong place could be missed, or hide others, without any error. It stops at the first
    // row whose id is not below the one asked for. If an id stood in the table twice, only the
    // first row would ever be found, so two classes cannot have separate rows for one skill.
    const auto found = std::lower_bound(std::begin(kRows), std::end(kRows), skill,
                                        [](const SkillRow& row, std::int32_t id) { return row.skill < id; });
    // The search gives a position even for an id that has no row. Skill 2116 stops at the row of
    // 2117, which the comparison rejects, and 2191 runs past the last row, 2190, to the end. The
    // end must be tested first, since there is no row there to read.
    if (found == std::end(kRows) || found->skill != skill) return nullptr;
    // An onlyClass of 0 leaves the row open to every class. Otherwise the class must match
    // exactly: 2118 is for class 7 and 2154 for class 19. Another class gets the same null as for
    // an unknown skill, so the caller cannot tell the two cases apart.
    if (found->onlyClass != 0 && found->onlyClass != classId) return nullptr;
    // The pointer leads into the constant table itself, which lasts as long as the program.
    // Callers may keep it and must not delete it.
    return &*found;
}
