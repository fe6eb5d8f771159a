// Casting a skill on the board: the table of casts with their effect and
// closing frames, repeats (volleys of bolts, the spin), the basic attack as
// the fallback, the knight's charge and the leap, and the casts that cannot
// go on (no animation, a unit gone, a new cast).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SkillTestSupport.h"
#include "game/battle/skills/SkillPlan.h"

namespace {

using battletest::endFrame;
using battletest::SkillTest;

// Seconds a cast's animation lasts at battle speed 1: 0.256. Closings are added to this length,
// and the repeats of a volley follow each other at this pace.
constexpr float kAttackLength = 8 * 0.032f;

class SkillDispatchTest : public SkillTest
{
protected:
    // The base set-up has to run first, since the goblin is used right after it. With 100000 hp it
    // outlasts a cast of several strikes, and a hit reads as hp below that number.
    void SetUp() override
    {
        SkillTest::SetUp();
        place(goblin, 5, 5);
        goblin->maxHp = goblin->hp = 100000;
    }

    // Adds a new unit on each call, on the tile one column before the goblin, so the two start
    // close together.
    Unit* caster(std::int32_t classId) { return addUnit(classId, kSidePlayer, 4, 5); }
};

// Both times count from the start of the cast, not from each other. For skill 2105 the arrow
// leaves at 0.25 s, frame 15, and the cast closes at 0.256 + 0.15 = 0.406 s, about frame 24.
TEST_F(SkillDispatchTest, EachCastCallsItsEffectAfterItsDelayAndClosesAfterItsAnimation)
{
    struct Case
    {
        std::int32_t skill;
        std::int32_t classId;
        const char* routine;
        // Seconds from the start of the cast to the routine, at battle speed 1.
        float delay;
        float animation; // seconds of the cast's animation
        // Seconds from the end of the animation, not from the routine, until the cast closes.
        float closing;
    };
    const Case cases[] = {
        {2105, 2, "drawArrow", 0.25f, kAttackLength, 0.15f},
        {2107, 3, "drawBolt", 0.15f, kAttackLength, 0.15f},
        {2111, 4, "drawDust", 0.15f, kAttackLength, 0.15f},
        {2113, 4, "drawCharmEffect", 0.15f, kAttackLength, 0.15f},
        {2124, 9, "counterBuff", 0.15f, kAttackLength, 0.15f},
        {2126, 10, "drawKnife", 0.25f, kAttackLength, 0.15f},
        {2127, 10, "invisibleBuff", 0.25f, kAttackLength, 0.15f},
        {2128, 11, "drawBottle", 0.15f, kAttackLength, 0.25f},
        {2161, 22, "attackHit", 0.25f, kAttackLength, 0.15f},
        {2120, 8, "drawFireMultiBall", 0.25f, kAttackLength, 0.15f},
        {2177, 78, "drawProminenceBurst", 0.25f, kAttackLength, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skill " << c.skill << " class " << c.classId);
        Unit* unit = caster(c.classId);
        readySkill(unit, c.skill, goblin, {goblin});
        // Emptied before the cast, which is journaled inside toSkillAction itself; otherwise the
        // first step could be one left by the row before.
        journal.clear();
        board->toSkillAction(unit, c.skill);
        // Laid out: the attack charge starts again.
        EXPECT_EQ(unit->battle.charge, 0.0f);
        const std::vector<Step> steps = runCast();
        ASSERT_FALSE(steps.empty());
        // The animation's number is asked of the plan instead of being listed in the table, so
        // this checks that the board plays what the plan names, not which number that is.
        const int animation = planSkill(c.skill, c.classId, false).animation;
        EXPECT_EQ(steps.front().what,
                  "cast " + std::to_string(c.skill) + " animation " + std::to_string(animation));
        EXPECT_NEAR(frameOf(steps, c.routine), endFrame(c.delay), 1);
        EXPECT_NEAR(frameOf(steps, "closed"), endFrame(c.animation + c.closing), 1);
        // Closed: the caster stands and decides again.
        EXPECT_EQ(unit->battle.motionState, kMotionIdle);
        EXPECT_EQ(unit->battle.actionPhase, kPhaseDecide);
        EXPECT_EQ(unit->battle.target, nullptr);
        // Takes this caster out of play before the next row adds its own on the same tile.
        unit->alive = false;
    }
}

// The ninja's whole cast shrinks: the knife at 0.125 s, closed at 0.406 * 0.5 = 0.203 s. Skill
// 2177 halves its animation but keeps its closing: 0.128 + 0.25 = 0.378 s, where a scaled closing
// would give 0.253 s.
TEST_F(SkillDispatchTest, AtHalfTheBattleSpeedEveryDelayHalvesButARealTimeClosing)
{
    // The speed multiplies durations, so 0.5 makes a cast take half as long, not twice.
    game()->battleSpeed = 0.5f;
    Unit* ninja = caster(10);
    readySkill(ninja, 2126, goblin);
    std::vector<Step> steps = cast(ninja, 2126);
    EXPECT_NEAR(frameOf(steps, "drawKnife"), endFrame(0.125f), 1);
    EXPECT_NEAR(frameOf(steps, "closed"), endFrame((kAttackLength + 0.15f) * 0.5f), 1);
    Unit* volcano = caster(78);
    readySkill(volcano, 2177, goblin, {goblin});
    steps = cast(volcano, 2177);
    EXPECT_NEAR(frameOf(steps, "closed"), endFrame(kAttackLength * 0.5f + 0.25f), 1);
    game()->battleSpeed = 1.0f;
}

// The journal is read after each frame, because the test compares the gaps between casts and
// between a cast and its bolt, not just their number. Four casts of 0.256 s take about 62 frames,
// well inside the 120 stepped.
TEST_F(SkillDispatchTest, AVolleyOfBoltsRepeatsAtRandomTargetsWithTheChargeMarkOnTheFirstOnly)
{
    Unit* second = addUnit(51, kSideEnemy, 6, 4);
    Unit* third = addUnit(51, kSideEnemy, 6, 6);
    readySkill(scout, 2110, goblin, {goblin, second, third}, 1, 4);
    place(scout, 3, 5);
    journal.clear();
    board->toSkillAction(scout, 2110);
    // The first cast shows the charge mark.
    EXPECT_EQ(board->liveParticleCount, 1);
    // The cast just begun has used up one of the four.
    EXPECT_EQ(scout->battle.repeatCount, 3);
    // The first cast was journaled inside toSkillAction, before the loop reads anything, so its
    // frame is entered by hand as 0.
    std::vector<int> casts {0};
    std::vector<int> bolts;
    // Starts past what is already journaled, so the first cast is not counted twice.
    std::size_t seen = journal.size();
    for (int frame = 1; frame <= 120; ++frame) {
        stepper->step();
        for (; seen < journal.size(); ++seen) {
            if (journal[seen].rfind("cast ", 0) == 0) {
                casts.push_back(frame);
                // Later casts show no mark (the first one's has ended).
                EXPECT_EQ(board->liveParticleCount, 0) << frame;
            }
            if (journal[seen] == "drawBolt") bolts.push_back(frame);
        }
    }
    ASSERT_EQ(casts.size(), 4u);
    ASSERT_EQ(bolts.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Each repeat starts as the animation ends; the bolts leave 0.075
        // into it, the last one 0.15.
        if (i > 0) {
            EXPECT_NEAR(casts[i] - casts[i - 1], endFrame(kAttackLength) - 1, 1);
        }
        EXPECT_NEAR(bolts[i] - casts[i], endFrame(i < 3 ? 0.075f : 0.15f) - 1, 1) << i;
    }
    // The count rests at 1, not 0: a cast begun at 1 is the last and closes instead of repeating.
    EXPECT_EQ(scout->battle.repeatCount, 1);
    // Only the last cast closes.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "closed"), 1);
    EXPECT_EQ(scout->battle.actionPhase, kPhaseDecide);
}

// The target list is cleaned when the next target is picked, not when a unit falls. With both
// enemies down the pick empties the list and finds nobody, so the cast closes although its count
// still stood at 4.
TEST_F(SkillDispatchTest, AVolleyCastWhoseTargetsHaveFallenClosesAtOnce)
{
    Unit* second = addUnit(51, kSideEnemy, 6, 4);
    // Someone left to fight.
    addUnit(51, kSideEnemy, 10, 10);
    readySkill(scout, 2110, goblin, {goblin, second}, 1, 4);
    // Set after readySkill, so the fallen units are in the list when the cast begins.
    goblin->alive = second->alive = false;
    const std::vector<Step> steps = cast(scout, 2110);
    // The fallen leave the list: nothing to repeat at.
    EXPECT_EQ(countOf(steps, "repeat"), 0);
    EXPECT_TRUE(scout->skillTargets.empty());
    EXPECT_NE(frameOf(steps, "closed"), -1);
}

// Eight strikes need seven repeats, as the first spin comes from the cast itself. The target list
// is empty: the spin finds its enemy by distance, and the frame limit is raised to 600 to leave
// room for eight turns.
TEST_F(SkillDispatchTest, TheSpinTurnsEightTimesTowardTheNearestEnemy)
{
    Unit* knight = caster(12);
    readySkill(knight, 2132, goblin, {}, 2, 8);
    const std::vector<Step> steps = cast(knight, 2132, "closed", 600);
    EXPECT_EQ(countOf(steps, "spinStrike"), 8);
    EXPECT_EQ(countOf(steps, "repeat"), 7);
    EXPECT_EQ(countOf(steps, "closed"), 1);
    EXPECT_LT(goblin->hp, 100000);
}

TEST_F(SkillDispatchTest, ASpinCast45FromItsEnemyCarriesTheCasterPastIt)
{
    Unit* knight = caster(12);
    knight->setPosition(goblin->getPosition() + ember::Vec2(-45, 0));
    readySkill(knight, 2132, goblin, {}, 2, 8);
    board->toSkillAction(knight, 2132);
    // Long enough for the first crossing to end, while the position is still that of the first
    // spin.
    stepper->step(8);
    // r = 90 / 45 = 2: as far beyond the goblin as it stood before it.
    EXPECT_TRUE(knight->getPosition().fuzzyEquals(goblin->getPosition() + ember::Vec2(45, 0), 0.01f));
    // At the last count, or without an enemy in sight, it spins once where
    // it stands.
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        goblin->battle.hidden = hidden;
        const ember::Vec2 at = knight->getPosition();
        // Each pass leaves a single reason to stop: the goblin in sight with the count at 1, then
        // the goblin hidden with the count at 8.
        readySkill(knight, 2132, goblin, {}, 2, hidden ? 8 : 1);
        const std::vector<Step> steps = cast(knight, 2132);
        EXPECT_EQ(countOf(steps, "repeat"), 0);
        EXPECT_EQ(countOf(steps, "spinStrike"), 1);
        EXPECT_EQ(knight->getPosition(), at);
    }
}

// Each step brings the knight 90 closer: 400, 310, 220, 130. Each one ends in a new cast, which
// measures the distance again; at 220 it still steps, at 130 it strikes.
TEST_F(SkillDispatchTest, AKnight400FromItsTargetStepsThreeTimesThenStrikesAndJumpsBack)
{
    Unit* knight = addUnit(9, kSidePlayer, 2, 7);
    goblin->setPosition(knight->getPosition() + ember::Vec2(400, 0));
    readySkill(knight, 2125, goblin);
    journal.clear();
    services.calls.clear();
    std::vector<float> castFrom;
    board->toSkillAction(knight, 2125);
    // The distance at the first cast, taken by hand because the loop below reads just the casts
    // journaled after it.
    castFrom.push_back(boardDistance(knight->getPosition(), goblin->getPosition()));
    std::size_t seen = journal.size();
    int struckAt = -1;
    // Stops in the very frame of the strike, so that the position read afterwards is the one the
    // jump back starts from.
    for (int frame = 1; frame <= 120 && struckAt < 0; ++frame) {
        stepper->step();
        for (; seen < journal.size(); ++seen) {
            // Journaled again for each step's new cast, which makes it the moment to measure how
            // far the step went.
            if (journal[seen] == "cast 2125 animation 3") {
                castFrom.push_back(boardDistance(knight->getPosition(), goblin->getPosition()));
            }
            if (journal[seen] == "toComebackAction") struckAt = frame;
        }
    }
    ASSERT_EQ(castFrom.size(), 4u);
    EXPECT_NEAR(castFrom[0], 400.0f, 0.01f);
    EXPECT_NEAR(castFrom[1], 310.0f, 0.01f);
    EXPECT_NEAR(castFrom[2], 220.0f, 0.01f);
    EXPECT_NEAR(castFrom[3], 130.0f, 0.01f);
    ASSERT_GT(struckAt, 0);
    std::vector<std::string> walks;
    for (const std::string& sound : sounds()) {
        if (sound == "sound/se_walk.wav") walks.push_back(sound);
    }
    EXPECT_EQ(walks.size(), 3u);
    const ember::Vec2 strikeFrom = knight->getPosition();
    const std::vector<Step> rest = runCast();
    EXPECT_LT(goblin->hp, 100000);
    // 45 back from the target, and standing again.
    EXPECT_TRUE(knight->getPosition().fuzzyEquals(strikeFrom + ember::Vec2(-45, 0), 0.01f));
    EXPECT_EQ(knight->battle.actionPhase, kPhaseDecide);
    EXPECT_EQ(knight->battle.motionState, kMotionIdle);
}

// The neighbouring goblin is in reach, so there is one cast and no step before the strike. Without
// a target the knight must not strike, yet has to end idle and deciding, or it would stay stuck in
// its cast.
TEST_F(SkillDispatchTest, AKnightWithinReachStrikesAtOnceAndOneWithoutATargetStands)
{
    Unit* knight = caster(9);
    readySkill(knight, 2125, goblin);
    std::vector<Step> steps = cast(knight, 2125);
    EXPECT_EQ(countOf(steps, "cast 2125 animation 3"), 1);
    EXPECT_LE(frameOf(steps, "toComebackAction"), 2);
    readySkill(knight, 2125, nullptr);
    steps = cast(knight, 2125, "closed", 10);
    EXPECT_EQ(frameOf(steps, "toComebackAction"), -1);
    EXPECT_EQ(knight->battle.actionPhase, kPhaseDecide);
    EXPECT_EQ(knight->battle.motionState, kMotionIdle);
}

// The drop begins 0.125 s into the cast; the jump back and the closing follow it.
TEST_F(SkillDispatchTest, TheLeapDropsOnItsTargetAndJumpsBack)
{
    Unit* knight = addUnit(21, kSidePlayer, 3, 5);
    readySkill(knight, 2159, goblin);
    const std::vector<Step> steps = cast(knight, 2159);
    EXPECT_NEAR(frameOf(steps, "toFallingAttack"), endFrame(0.125f), 1);
    EXPECT_NE(frameOf(steps, "toFallingComeBack"), -1);
    EXPECT_NE(frameOf(steps, "closed"), -1);
    EXPECT_LT(goblin->hp, 100000);
    EXPECT_EQ(knight->battle.actionPhase, kPhaseDecide);
    // Without a target the leap ends at once and the caster decides.
    readySkill(knight, 2159, nullptr);
    // No frame is stepped before the checks: without a target the caster has to be released within
    // the call itself.
    board->toSkillAction(knight, 2159);
    EXPECT_EQ(knight->battle.actionPhase, kPhaseDecide);
    EXPECT_EQ(knight->battle.motionState, kMotionIdle);
}

TEST_F(SkillDispatchTest, ALeapAtATargetOnTheBoardsEdgeLandsOnItsTile)
{
    Unit* knight = addUnit(22, kSidePlayer, 2, 9);
    place(goblin, 0, 11);
    readySkill(knight, 2159, goblin);
    // Runs just to the start of the jump back, while the knight is still where it landed.
    const std::vector<Step> steps = cast(knight, 2159, "toFallingComeBack");
    ASSERT_NE(frameOf(steps, "toFallingComeBack"), -1);
    // 24 above the corner tile's centre is off the board: it lands on the
    // centre itself.
    EXPECT_EQ(knight->getPosition(), standingPoint(0, 11));
}

// The target is swapped 5 frames in, before the hit due at 0.25 s, frame 15. The hit must follow
// the unit held since the start of the cast, not the one battle.target names by then.
TEST_F(SkillDispatchTest, TheShadowStrikeHitsTheUnitAimedAtWhenTheCastBegan)
{
    Unit* knight = caster(22);
    Unit* other = addUnit(51, kSideEnemy, 4, 6);
    other->maxHp = other->hp = 100000;
    readySkill(knight, 2161, goblin);
    journal.clear();
    board->toSkillAction(knight, 2161);
    stepper->step(5);
    knight->battle.target = other;
    runCast("attackHit");
    EXPECT_LT(goblin->hp, 100000);
    EXPECT_EQ(other->hp, 100000);
}

// Both journal entries come from the one call, before a frame is stepped: the fallback starts its
// attack directly, with no delay laid out ahead of it.
TEST_F(SkillDispatchTest, ASkillWithoutAChoreographyIsTheBasicAttackWithItsCode)
{
    place(soldier, 4, 5);
    readySkill(soldier, 2102, goblin);
    board->toSkillAction(soldier, 2102);
    // Compares the whole journal, so a further routine called by the fallback would fail here too.
    EXPECT_EQ(journal, (std::vector<std::string> {"cast 2102 animation 0", "toAttackAction"}));
    // The charge mark, and the attack in the casting state.
    EXPECT_EQ(board->liveParticleCount, 1);
    EXPECT_EQ(soldier->battle.motionState, kMotionCast);
    // Half a second, enough for the attack to hit and the soldier to decide again.
    stepper->step(30);
    EXPECT_LT(goblin->hp, 100000);
    EXPECT_EQ(soldier->battle.actionPhase, kPhaseDecide);
}

TEST_F(SkillDispatchTest, TheHurricaneIsCastLikeAnyOtherRow)
{
    readySkill(soldier, 2162, goblin);
    const std::vector<Step> steps = cast(soldier, 2162);
    EXPECT_EQ(steps.front().what, "cast 2162 animation 0");
    EXPECT_NEAR(frameOf(steps, "drawHurricane"), endFrame(0.25f), 1);
    EXPECT_NEAR(frameOf(steps, "closed"), endFrame(kAttackLength + 0.15f), 1);
}

// The caster must not be left in the casting state when there is no animation to wait for. The
// knife, which would leave at 0.25 s, is dropped with the cast.
TEST_F(SkillDispatchTest, ACastWithoutItsAnimationSendsTheCasterBackToDecide)
{
    Unit* ninja = caster(10);
    // Taken by reference, so the null lands in the unit's own table. The release gives up the
    // unit's hold, and the null keeps the unit from using the animation afterwards.
    for (ember::Animation*& animation : ninja->actionAnimations[kActionThrow]) {
        if (animation) animation->release();
        animation = nullptr;
    }
    readySkill(ninja, 2126, goblin);
    // The 40 frames, about 0.67 s, reach past both the knife's time and a normal closing at 0.406
    // s, so a late call would still show.
    const std::vector<Step> steps = cast(ninja, 2126, "closed", 40);
    EXPECT_EQ(frameOf(steps, "drawKnife"), -1);
    EXPECT_EQ(ninja->battle.motionState, kMotionIdle);
    EXPECT_EQ(ninja->battle.actionPhase, kPhaseDecide);
}

// The second cast begins at frame 5, before the knife's frame 15, and runs for about 24 frames
// more. A knife or a closing left over from the first cast would therefore fall inside the steps
// read here.
TEST_F(SkillDispatchTest, ANewCastCutsWhatTheLastOneStillHadToDo)
{
    Unit* ninja = caster(10);
    readySkill(ninja, 2126, goblin);
    journal.clear();
    board->toSkillAction(ninja, 2126);
    stepper->step(5);
    readySkill(ninja, 2127, goblin);
    board->toSkillAction(ninja, 2127);
    const std::vector<Step> steps = runCast();
    EXPECT_EQ(countOf(steps, "drawKnife"), 0);
    EXPECT_EQ(countOf(steps, "invisibleBuff"), 1);
    EXPECT_EQ(countOf(steps, "closed"), 1);
}

TEST_F(SkillDispatchTest, ACastRunsAsLaidOutUntilItsCastersDeathOrTheFightsEndCutsIt)
{
    enum class Change
    {
        Falls,
        FightEnds,
        LeavesTheBoard,
        StateMovesOn,
    };
    struct Row
    {
        Change change;
        // How often the knife and the closing each come after the change: 0 when the cast is cut,
        // 1 when it runs on.
        int steps;
        // Whether the caster ends idle with its target cleared, as a closed cast leaves it.
        bool standsToDecide;
    };
    // The death and the end of the fight stop the caster, and with it what
    // its cast still had to do; a caster taken off the board is passed over
    // by what its steps call. Nothing else holds a laid-out step back: a
    // cast still running when the board's state moves on ends as laid out.
    const Row rows[] = {{Change::Falls, 0, false},
                        {Change::FightEnds, 0, false},
                        {Change::LeavesTheBoard, 0, false},
                        {Change::StateMovesOn, 1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.change));
        Unit* ninja = caster(10);
        readySkill(ninja, 2126, goblin);
        journal.clear();
        board->toSkillAction(ninja, 2126);
        // The change comes at frame 5, with both the knife (frame 15) and the closing (about frame
        // 24) still ahead.
        stepper->step(5);
        switch (row.change) {
        case Change::Falls:
            // Goes through the board's death process instead of just clearing alive, since it is
            // that process which stops the caster.
            ninja->takeDamage(ninja->hp);
            board->toDieProcess(ninja);
            break;
        case Change::FightEnds:
            // Stopping the units is what cuts the cast; the last row shows that a cast can run on
            // through a change of the board's state.
            board->stopAllUnits();
            board->state = kBoardEnded;
            break;
        case Change::LeavesTheBoard:
            board->disposeUnit(ninja);
            break;
        case Change::StateMovesOn:
            board->state = kBoardShifted;
            break;
        }
        const std::vector<Step> steps = runCast("closed", 40);
        EXPECT_EQ(countOf(steps, "drawKnife"), row.steps);
        EXPECT_EQ(countOf(steps, "closed"), row.steps);
        EXPECT_EQ(ninja->battle.target == nullptr && ninja->battle.motionState == kMotionIdle, row.standsToDecide);
        // Back to fighting, so the next row's cast begins under the same conditions.
        board->state = kBoardFighting;
    }
}

// Facings 0 and 1 aim 60 to the side of lower x, 2 and 3 to the side of higher x; 0 and 3 also
// shift y by -6, 1 and 2 by 6. The point is both returned and kept in approachPoint.
TEST_F(SkillDispatchTest, AForwardCastAimsBesideTheCasterByItsFacing)
{
    const ember::Vec2 at = soldier->getPosition();
    const ember::Vec2 beside[4] = {{-60, -6}, {-60, 6}, {60, 6}, {60, -6}};
    for (int facing = 0; facing < 4; ++facing) {
        soldier->facing = facing;
        EXPECT_EQ(board->aimCast(soldier, 2152), at + beside[facing]);
        EXPECT_EQ(soldier->battle.approachPoint, at + beside[facing]);
    }
    // Any other facing keeps the point it had.
    soldier->facing = 5;
    // The point kept is the one from the loop's last pass, facing 3: (60, -6) from the soldier.
    // The other skill code makes no difference to it.
    EXPECT_EQ(board->aimCast(soldier, 2181), at + beside[3]);
}

// The list goes before the unit's own target: with the goblin as target and the scout first in the
// list, the cast aims at the scout.
TEST_F(SkillDispatchTest, ACastAimsAtItsFirstTargetOrAtItsOwnTarget)
{
    readySkill(soldier, 2117, goblin, {scout, soldier});
    EXPECT_EQ(board->aimCast(soldier, 2117), scout->getPosition());
    // Aiming also changes the caster: the goblin it had as target is replaced by the scout.
    EXPECT_EQ(soldier->battle.target, scout);
    readySkill(soldier, 2126, goblin);
    EXPECT_EQ(board->aimCast(soldier, 2126), goblin->getPosition());
    // A caster that is its own target aims at the place where it stands.
    readySkill(soldier, 2104, soldier);
    EXPECT_EQ(board->aimCast(soldier, 2104), soldier->getPosition());
}

} // namespace
