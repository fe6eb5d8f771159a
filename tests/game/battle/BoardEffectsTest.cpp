// The sound budget, the numbered board effects and the particle budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BattleTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/platform/FileUtils.h"
#include "game/ui/BattleText.h"

namespace {

using battletest::BattleTest;

// Asks a board for sounds, effects, particles and hits, then steps the clock in sixtieths of a
// second to just before and just after the moment something should end. Nodes are retained before
// they leave the board, so that their parent can still be read afterwards, and released at the
// end. Tests that change the battle speed or the sound setting do so before opening a new board
// for the case, and drop the stepper when the case is done. Sounds are counted from the calls the
// fixture's services record, not heard.
class BoardEffectsTest : public BattleTest
{
protected:
    int soundsPlayed() const
    {
        return static_cast<int>(
            std::count_if(services.calls.begin(), services.calls.end(),
                          [](const std::string& call) { return call.rfind("effect ", 0) == 0; }));
    }
};

// Separates what is asked for from what is heard. With four requests the board's count reaches 4
// while three sounds play; with effects off the count still rises and nothing plays.
TEST_F(BoardEffectsTest, ThreeSoundsPer0Point2SecondsAndNoneWithEffectsOff)
{
    struct Case
    {
        bool effectsOn;
        int requests;
        int played;
    };
    const Case cases[] = {{true, 4, 3}, {true, 2, 2}, {false, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.requests << " requests, effects " << (c.effectsOn ? "on" : "off"));
        game()->seOn = c.effectsOn;
        // Cleared before the board opens, so a sound played by the opening itself would also show
        // up in the count.
        services.calls.clear();
        BattleBoard* board = openBoard();
        for (int i = 0; i < c.requests; ++i) board->playSound("sound/se_hitEffect1.wav");
        EXPECT_EQ(soundsPlayed(), c.played);
        // The budget is spent either way.
        EXPECT_EQ(board->soundCount, c.requests);
        // Thirteen steps are about 0.217 s, just past the budget's 0.2 s; twelve would land right
        // on its edge.
        stepper->step(13);
        EXPECT_EQ(board->soundCount, 0) << "the budget starts again after 0.2 s";
        board->playSound("sound/se_hitEffect1.wav");
        // The total runs on from the first burst: 3 + 1 = 4 with effects on, still 0 with them
        // off.
        EXPECT_EQ(soundsPlayed(), c.played + (c.effectsOn ? 1 : 0));
        stepper.reset();
    }
}

TEST_F(BoardEffectsTest, EffectsLastTheirFramesTimesTheDivisorAndThenLeave)
{
    struct Case
    {
        std::int32_t effect;
        float divisor;
        int repeats;
        float seconds;
    };
    // The seconds are cells times 0.04 times the divisor times the repeats: 16 cells give 0.64 s,
    // 10 give 0.40 s, 8 give 0.32 s, and 16 cells played twice give 1.28 s.
    const Case cases[] = {
        {20002, 1.0f, 1, 0.64f}, {20002, 0.5f, 1, 0.32f}, {20002, 2.0f, 1, 1.28f},
        {20015, 1.0f, 1, 0.40f}, {20017, 1.0f, 1, 0.32f}, {20005, 1.0f, 2, 1.28f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " divisor " << c.divisor);
        // Despite its name a larger value makes effects slower: 2.0 doubles the 0.64 s to 1.28 s
        // and 0.5 halves it.
        game()->battleSpeed = c.divisor;
        BattleBoard* board = openBoard();
        // The draw count is compared because an extra draw would shift each later number of the
        // board's seeded generator, and with it the course of the fight.
        const std::uint32_t draws = board->random.draws();
        board->showBoardEffect(c.effect, ember::Vec2(100, 200), 3000, 1.0f, 1.0f, 1.5f, c.repeats);
        // Only the hit effect draws (its turn).
        EXPECT_EQ(board->random.draws(), draws + (c.effect == 20017 ? 1u : 0u));
        ASSERT_EQ(board->effectSprites.size(), 1u);
        ember::Node* sprite = board->effectSprites.at(0);
        // Keeps the sprite alive past its removal, so that the parent check below does not read a
        // freed node.
        sprite->retain();
        EXPECT_EQ(sprite->getParent(), board);
        EXPECT_EQ(sprite->getLocalZOrder(), 3000);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.5f);
        // For 0.64 s this is 38 frames, rounded down from 38.4. The sprite is looked for after 36
        // steps (0.6 s) and must be gone after 40 (0.667 s).
        const int frames = static_cast<int>(c.seconds * 60.0f);
        stepper->step(frames - 2);
        EXPECT_EQ(board->effectSprites.size(), 1u) << "still playing";
        stepper->step(4);
        EXPECT_TRUE(board->effectSprites.empty()) << "removed at the end";
        EXPECT_EQ(sprite->getParent(), nullptr);
        sprite->release();
        stepper.reset();
    }
}

TEST_F(BoardEffectsTest, UnknownEffectsShowNothingAndForeverEffectsStay)
{
    BattleBoard* board = openBoard();
    // These two numbers lie just below and just above the range 20001 to 20017 that has effects.
    board->showBoardEffect(20000, ember::Vec2::ZERO, 1, 1, 1, 1, 1);
    board->showBoardEffect(20018, ember::Vec2::ZERO, 1, 1, 1, 1, 1);
    EXPECT_TRUE(board->effectSprites.empty());
    // Zero repeats means without end: 300 steps are 5 s, while a single round of 16 cells takes
    // 0.64 s.
    board->showBoardEffect(20013, ember::Vec2::ZERO, 1, 1, 1, 1, 0);
    stepper->step(300);
    EXPECT_EQ(board->effectSprites.size(), 1u);
    EXPECT_EQ(board->effectSprites.at(0)->getOpacity(), 180);
}

TEST_F(BoardEffectsTest, ACountedParticleGivesItsPlaceBackOnce)
{
    BattleBoard* board = openBoard();
    // The last argument decides whether the particle takes a place in the budget. Both kinds go
    // into the board's particle list, but only this one raises the live count.
    ember::Node* counted
        = board->startParticle("particle/poisonImpact.plist", ember::Vec2(10, 10), 5000, true);
    ember::Node* free
        = board->startParticle("particle/healingEffect.plist", ember::Vec2(10, 10), 5000, false);
    counted->retain();
    EXPECT_EQ(board->liveParticleCount, 1);
    EXPECT_EQ(board->particles.size(), 2u);

    board->removeParticle(free);
    EXPECT_EQ(board->liveParticleCount, 1) << "an uncounted particle takes no place back";
    board->removeParticle(counted);
    // The repeated call must change nothing, or the count would fall to -1 and let one particle
    // too many through later. The node is still a child of the board here, as it leaves only after
    // its delay.
    board->removeParticle(counted);
    EXPECT_EQ(board->liveParticleCount, 0);
    EXPECT_TRUE(board->particles.empty());
    // They leave the board a second later.
    EXPECT_EQ(counted->getParent(), board);
    // 62 steps are about 1.03 s, just past the one second wait.
    stepper->step(62);
    EXPECT_EQ(counted->getParent(), nullptr);
    counted->release();
}

// Every mark of a wave stays on the ground: whole for 10 s, then fading to
// nothing over 2.5 s (times the divisor), and kept, unseen, until the next
// wave clears the board's effects.
TEST_F(BoardEffectsTest, BloodMarksFadeAfterTenSecondsAndStayUntilTheNextWave)
{
    for (float divisor : {1.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "divisor " << divisor);
        game()->battleSpeed = divisor;
        BattleBoard* board = openBoard();
        // Later checks count from this size, so they hold even if the opening already put effects
        // on the board.
        const size_t effectsBefore = board->effectSprites.size();
        std::vector<ember::Node*> marks;
        // All 300 marks must be there at once, so a cap on marks that dropped the oldest would
        // fail here.
        for (int i = 0; i < 300; ++i) {
            board->showBloodMark(ember::Vec2(100.0f + i, 200.0f));
            marks.push_back(board->bloodMarks.back());
            marks.back()->retain();
        }
        EXPECT_EQ(board->bloodMarks.size(), 300u);
        EXPECT_EQ(board->effectSprites.size(), effectsBefore + 300);
        for (ember::Node* mark : marks) {
            EXPECT_EQ(mark->getParent(), board);
            EXPECT_EQ(mark->getLocalZOrder(), 1);
            // A mark starts at opacity 50, not 255, so 50 is its full strength in the checks
            // below.
            EXPECT_EQ(mark->getOpacity(), 50);
        }
        // Ten seconds are 600 steps at divisor 1 and 1200 at divisor 2; the check comes five steps
        // earlier.
        const int whole = static_cast<int>(600 * divisor);
        stepper->step(whole - 5);
        EXPECT_EQ(marks.front()->getOpacity(), 50);
        // Five steps finish the whole time, 150 per unit of divisor cover the fade, and five more
        // go past its end: 755 steps against 750 at divisor 1, 1505 against 1500 at divisor 2.
        stepper->step(5 + static_cast<int>(150 * divisor) + 5);
        for (ember::Node* mark : marks) {
            EXPECT_EQ(mark->getOpacity(), 0);
            EXPECT_EQ(mark->getParent(), board) << "a faded mark stays";
            EXPECT_TRUE(board->effectSprites.contains(mark));
        }
        // The next wave has to empty both lists and take the marks off the board; the test's own
        // hold on each mark is let go only after that is checked.
        board->advanceToNextWave();
        EXPECT_TRUE(board->bloodMarks.empty());
        for (ember::Node* mark : marks) {
            EXPECT_EQ(mark->getParent(), nullptr);
            EXPECT_FALSE(board->effectSprites.contains(mark));
            mark->release();
        }
        stepper.reset();
    }
}

// Each numbered effect plays its own sheet's cells, additively, with what
// its row sets on the sprite, and leaves after its frames at 0.04 s each.
TEST_F(BoardEffectsTest, NumberedEffectsPlayTheirSheetsCells)
{
    struct Case
    {
        std::int32_t effect;
        const char* sheet;
        float cell;
        int firstFrame;
        int frames;
        int opacity;
        ember::Vec2 anchor;
        bool turned; // a random rotation
    };
    const ember::Vec2 centre(0.5f, 0.5f);
    const ember::Vec2 base(0.5f, 0.0f);
    // Three rows stand out. 20003 is anchored at its foot, so it rises from the given point; 20015
    // stops after 10 cells; 20017 starts at cell 8 and plays only the second half of its sheet,
    // turned at random.
    const Case cases[] = {
        {20001, "effect/detectingEffect.png", 128, 0, 16, 100, centre, false},
        {20002, "effect/smokeEff.png", 128, 0, 16, 255, centre, false},
        {20003, "effect/lightningEffect.png", 128, 0, 16, 255, base, false},
        {20004, "effect/elecshork.png", 128, 0, 16, 255, centre, false},
        {20005, "effect/fireBomb.png", 128, 0, 16, 255, centre, false},
        {20006, "effect/fireBomb2.png", 128, 0, 16, 255, centre, false},
        {20007, "effect/fireBomb3.png", 128, 0, 16, 255, centre, false},
        {20008, "effect/fireBomb4.png", 128, 0, 16, 255, centre, false},
        {20009, "effect/fireBomb5.png", 128, 0, 16, 255, centre, false},
        {20010, "effect/fireBall.png", 128, 0, 16, 255, centre, false},
        {20011, "effect/protect.png", 128, 0, 16, 50, centre, false},
        {20012, "effect/sunkenEff.png", 128, 0, 16, 255, centre, false},
        {20013, "effect/magicCircle.png", 128, 0, 16, 180, centre, false},
        {20014, "effect/shockEffect.png", 128, 0, 16, 255, centre, false},
        {20015, "effect/explotion.png", 64, 0, 10, 255, centre, false},
        {20016, "effect/loungexflow.png", 64, 0, 16, 255, centre, false},
        {20017, "effect/hitEffect.png", 128, 8, 8, 180, centre, true},
    };
    // The sheets from the build's resource folder, the tables from ours.
    ember::FileUtils* files = ember::FileUtils::getInstance();
    files->setDefaultResourceRootPath(std::string(GAME_CONTENT_DIR) + "/");
    files->setSearchPaths({dir.path() + "/"});
    // Forgets paths already looked up under the former folders; without this a cached answer could
    // hide the new ones.
    files->purgeCachedEntries();
    BattleBoard* board = openBoard(7, BoardArt::Mode::Full);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect);
        // The cast gives null both when no effect is shown and when the node is not a sprite, so
        // the assertion below covers either case.
        auto* sprite = dynamic_cast<ember::Sprite*>(
            board->showBoardEffect(c.effect, ember::Vec2(300, 400), 2500, 1.2f, 0.5f, 2.0f, 1));
        ASSERT_NE(sprite, nullptr);
        sprite->retain();
        ASSERT_NE(sprite->getTexture(), nullptr);
        const std::string& path = sprite->getTexture()->getPath();
        // Guards the subtraction in the next check, which would wrap round for a path shorter than
        // the sheet's name. Only the end of the path is compared, as the folder in front depends
        // on the build.
        ASSERT_GE(path.size(), std::string(c.sheet).size());
        EXPECT_EQ(path.substr(path.size() - std::string(c.sheet).size()), c.sheet);
        EXPECT_EQ(sprite->getBlendFunc(), ember::BlendFunc::ADDITIVE);
        EXPECT_EQ(sprite->getOpacity(), c.opacity);
        EXPECT_EQ(sprite->getAnchorPoint(), c.anchor);
        if (!c.turned) {
            EXPECT_EQ(sprite->getRotation(), 0.0f);
        }
        EXPECT_EQ(sprite->getParent(), board);
        EXPECT_EQ(sprite->getLocalZOrder(), 2500);
        EXPECT_EQ(sprite->getPosition(), ember::Vec2(300, 400));
        // The first scale multiplies both axis scales: 1.2 * 0.5 = 0.6 across and 1.2 * 2.0 = 2.4
        // up.
        EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.6f);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), 2.4f);
        // The first frame shown is the row's first cell (of which only its
        // visible pixels are drawn).
        stepper->step();
        // The size stays that of the full cell even though the drawn part is trimmed, so the
        // anchor keeps its place from one cell to the next.
        EXPECT_EQ(sprite->getContentSize(), ember::Size(c.cell, c.cell));
        // Cells are counted along rows of four: frame 8 is column 0 of row 2, so its box starts at
        // (0, 256) with cells of 128.
        const ember::Rect cellBox(c.cell * static_cast<float>(c.firstFrame % 4),
                                  c.cell * static_cast<float>(c.firstFrame / 4), c.cell, c.cell);
        const ember::Rect& shown = sprite->getTextureRect();
        EXPECT_TRUE(cellBox.containsPoint(shown.origin)) << shown.origin.x << ", " << shown.origin.y;
        EXPECT_LE(shown.getMaxX(), cellBox.getMaxX());
        EXPECT_LE(shown.getMaxY(), cellBox.getMaxY());
        // One step has already been taken above. For 16 cells this is 38, so the sprite is still
        // there after 37 steps (0.617 s) and gone after 40 (0.667 s), on either side of 0.64 s.
        const int lifeSteps = static_cast<int>(c.frames * 0.04f * 60.0f);
        stepper->step(lifeSteps - 2);
        EXPECT_EQ(sprite->getParent(), board) << "still playing";
        stepper->step(3);
        EXPECT_EQ(sprite->getParent(), nullptr) << "gone after its frames";
        sprite->release();
    }
}

// Direct damage shows a spark just above the unit's own y, the number in
// its side's colour and a blood mark under it; a heal's number is green.
TEST_F(BoardEffectsTest, DirectDamageAndHealsShowTheirSparkNumberAndMark)
{
    struct Case
    {
        const char* what;
        std::int32_t side;
        std::int32_t amount;
        ember::Color3B colour;
        bool heal;
    };
    const Case cases[] = {
        {"an enemy hit", kSideEnemy, 3, ember::Color3B(255, 255, 255), false},
        {"a player's unit hit", kSidePlayer, 3, ember::Color3B(255, 100, 0), false},
        {"a heal", kSidePlayer, -3, ember::Color3B(30, 255, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleBoard* board = openBoard();
        Unit* unit = nullptr;
        // The last unit of the wanted side is taken; which one does not matter.
        for (Unit* each : board->units) {
            if (each->side == c.side) unit = each;
        }
        ASSERT_NE(unit, nullptr);
        const ember::Vec2 at = unit->getPosition();
        const size_t effectsBefore = board->effectSprites.size();
        if (c.heal) {
            // A heal is passed as a negative amount, yet the label must read 3, without the sign.
            board->applyHeal(unit, c.amount);
        } else {
            board->directDamage(unit, c.amount);
        }
        ember::Node* number = nullptr;
        for (ember::Node* child : board->getChildren()) {
            // The number is told from the board's other children by its drawing order alone, so
            // the 6000 here has to follow the board if that changes.
            if (child->getLocalZOrder() == 6000) number = child;
        }
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(labelText(number), "3");
        EXPECT_EQ(number->getOpacity(), 180);
        EXPECT_EQ(number->getColor(), c.colour);
        // Read before any step is taken, so this is the small size from which the number grows.
        EXPECT_FLOAT_EQ(number->getScale(), 0.1f);
        const ember::Vec2 lift = number->getPosition() - at;
        EXPECT_GE(lift.x, -40.0f);
        EXPECT_LE(lift.x, 40.0f);
        EXPECT_GE(lift.y, 40.0f);
        EXPECT_LE(lift.y, 100.0f);
        if (c.heal) {
            EXPECT_EQ(board->effectSprites.size(), effectsBefore) << "no spark, no mark";
        } else {
            // The spark goes into the list before the mark, and the two index checks below rely on
            // that order.
            ASSERT_EQ(board->effectSprites.size(), effectsBefore + 2);
            ember::Node* spark = board->effectSprites.at(effectsBefore);
            // The order comes from the unit's y, with the fraction cut off: a unit at y 200.5
            // gives 201.
            EXPECT_EQ(spark->getLocalZOrder(), static_cast<int>(at.y + 1.0f));
            EXPECT_LE(std::abs(spark->getPositionX() - at.x), 20.0f);
            EXPECT_LE(std::abs(spark->getPositionY() - at.y), 20.0f);
            EXPECT_GE(spark->getScale(), 0.8f);
            EXPECT_LT(spark->getScale(), 1.2f);
            EXPECT_EQ(board->effectSprites.at(effectsBefore + 1), board->bloodMarks.back());
            EXPECT_EQ(board->bloodMarks.back()->getPosition(), at);
        }
        // Up, settle, a 0.2 s wait: gone after 0.5 s.
        number->retain();
        // 28 steps are 0.467 s and the four after them make 0.533 s, on either side of the half
        // second.
        stepper->step(28);
        EXPECT_EQ(number->getParent(), board);
        stepper->step(4);
        EXPECT_EQ(number->getParent(), nullptr);
        number->release();
        stepper.reset();
    }
}

} // namespace
