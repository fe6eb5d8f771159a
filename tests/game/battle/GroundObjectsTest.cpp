// Ground fields and the hurricane: the power a creator's value gives, the
// pictures, the tick that burns, heals and sets mines off, the laying and
// refreshing of burning patches.
#include <gtest/gtest.h>

#include <cstring>

#include "CombatTestSupport.h"
#include "ember/2d/Sprite.h"

namespace {

using battletest::CombatTest;

// Exercises the fields that lie on the board, and the hurricane, by calling the board directly.
// lay() builds a DamageObject and puts it in board->groundObjects, the list that
// tickGroundObjects() works through. Tests that need exact damage script board->random before the
// tick, then read hit points, ether and the recorded draws. Burning patches are also laid through
// addBurnPlace(), which may refresh an existing one instead. The hurricane stays out of that list:
// it is a child node of the board, and the stepper drives its growth.
class GroundObjectsTest : public CombatTest
{
protected:
    // A field of the board, laid under a point for the test.
    DamageObject* lay(std::int32_t kind, std::int32_t side, std::int32_t value, const ember::Vec2& at,
                      std::int32_t lifetime = 30)
    {
        auto* object = new DamageObject();
        EXPECT_TRUE(object->init(kind, lifetime, side, 1, value, at, kind == kGroundMine ? 0 : 30));
        board->groundObjects.pushBack(object);
        // The list now holds its own reference, so the creation reference is dropped. The returned
        // pointer is good only while the list, or a caller's retain(), keeps the object.
        object->release();
        return object;
    }
};

TEST_F(GroundObjectsTest, PowerIsTheValueOver15From1To100)
{
    // Integer division, then clamping: 14 / 15 is 0 and rises to 1, 1514 / 15 is exactly 100, and
    // 1515 / 15 is 101 and is cut to 100.
    const std::pair<std::int32_t, std::int32_t> rows[] = {{0, 1}, {14, 1}, {15, 1}, {30, 2}, {1514, 100},
                                                          {1515, 100}, {20000, 100}};
    for (const auto& [value, power] : rows) {
        DamageObject object;
        ASSERT_TRUE(object.init(kGroundBurning, 5, 1, 1, value, ember::Vec2::ZERO, 30));
        EXPECT_EQ(object.power, power) << "value " << value;
    }
}

TEST_F(GroundObjectsTest, MinesBlueForThePlayerRedOtherwiseAndArmed)
{
    EXPECT_STREQ(DamageObject::spriteFile(kGroundMine, 1), "ui/mineSpr_blue.png");
    EXPECT_STREQ(DamageObject::spriteFile(kGroundMine, 2), "ui/mineSpr_red.png");
    EXPECT_STREQ(DamageObject::spriteFile(kGroundMine, 3), "ui/mineSpr_red.png");
    EXPECT_STREQ(DamageObject::spriteFile(kGroundBurning, 1), "ui/burnPlace.png");
    // A kind with no picture gives null, not a default file.
    EXPECT_EQ(DamageObject::spriteFile(2, 1), nullptr);
    DamageObject mine;
    ASSERT_TRUE(mine.init(kGroundMine, 30, 1, 1, 45, ember::Vec2::ZERO, 0));
    EXPECT_TRUE(mine.armed);
    EXPECT_NE(mine.sprite, nullptr);
    EXPECT_FALSE(mine.flag);
    DamageObject patch;
    ASSERT_TRUE(patch.init(kGroundBurning, 30, 1, 1, 45, ember::Vec2::ZERO, 30));
    EXPECT_FALSE(patch.armed);
}

TEST_F(GroundObjectsTest, AMineStrikesEveryEnemyInRangeOnceAndGoesOnce)
{
    // The scout turned enemy stands beside the goblin; the soldier is of
    // the mine's side.
    scout->side = kSideEnemy;
    scout->setPosition(goblin->getPosition() + ember::Vec2(40.0f, 0.0f));
    // As far from the mine as the scout, so only its side can explain why it is spared.
    soldier->setPosition(goblin->getPosition() + ember::Vec2(-40.0f, 0.0f));
    DamageObject* mine = lay(kGroundMine, kSidePlayer, 15, goblin->getPosition());
    const std::size_t effectsBefore = board->effectSprites.size();
    // Each strike: its roll, then the hit's sound, spark, number and mark.
    board->random.script({0.5, 0, 0, 0, 0.5, 0, 0, 40, 0, 3, 0, 0.5});
    // Forgets draws made during the set-up; the comparison below must see this tick's alone.
    draws.clear();
    board->tickGroundObjects();

    // 40 times power 1 at the middle of 0.7 to 1.3.
    EXPECT_EQ(goblin->hp, 1000 - 40);
    EXPECT_EQ(scout->hp, 1000 - 40);
    EXPECT_EQ(soldier->hp, 1000);
    // Compares the pointer only. The list may have held the last reference, so the mine must not
    // be dereferenced after the tick.
    EXPECT_FALSE(board->groundObjects.contains(mine));
    std::vector<std::string> expected;
    for (int struck = 0; struck < 2; ++struck) {
        // The damage roll comes before that unit's feedback draws, and one unit is finished before
        // the next begins.
        expected.push_back("R");
        for (const std::string& draw : feedbackDraws()) expected.push_back(draw);
    }
    EXPECT_EQ(draws, expected);
    // Two sparks, two blood marks and the one blast.
    EXPECT_EQ(board->effectSprites.size(), effectsBefore + 5);
    // The struck side gains one ether for each unit hit, here goblin and scout.
    EXPECT_EQ(board->enemyEther, 2);
}

TEST_F(GroundObjectsTest, ABurningPatchHurtsEnemiesAndHealsTheFireProof)
{
    lay(kGroundBurning, kSidePlayer, 150, goblin->getPosition());
    goblin->hp = 500;
    goblin->specialSkill = kSpecialHealedByFire;
    board->random.script({0.5});
    board->tickGroundObjects();
    // 16 times power 10.
    EXPECT_EQ(goblin->hp, 660);
    EXPECT_EQ(board->enemyEther, 0) << "a heal gives no ether";

    goblin->specialSkill = 0;
    board->random.script({0.5});
    board->tickGroundObjects();
    // The same roll now hurts: 660 - 160 brings it back to 500.
    EXPECT_EQ(goblin->hp, 500);
    EXPECT_EQ(board->groundObjects.size(), 1u);
}

TEST_F(GroundObjectsTest, AFieldEndsWhenItsTicksRunOutWithoutStriking)
{
    DamageObject* patch = lay(kGroundBurning, kSidePlayer, 150, goblin->getPosition(), 1);
    // The tick drops the patch from the list; this extra reference keeps it alive so that done can
    // be read afterwards.
    patch->retain();
    draws.clear();
    board->tickGroundObjects();
    EXPECT_TRUE(board->groundObjects.empty());
    EXPECT_TRUE(patch->done);
    EXPECT_EQ(goblin->hp, 1000);
    // Not even a damage roll is drawn, so the last tick ends the field before any strike is worked
    // out.
    EXPECT_TRUE(draws.empty());
    patch->release();
}

TEST_F(GroundObjectsTest, BurnPlacesAreLaidOrRefreshedWhileFighting)
{
    const ember::Vec2 point = goblin->getPosition();
    board->addBurnPlace(point, 5, kSidePlayer, 1, 45);
    ASSERT_EQ(board->groundObjects.size(), 1u);
    DamageObject* patch = board->groundObjects.at(0);
    EXPECT_EQ(patch->kind, kGroundBurning);
    EXPECT_EQ(patch->power, 3);
    EXPECT_EQ(patch->delay, 30);
    EXPECT_EQ(patch->sprite->getParent(), board);
    ASSERT_NE(patch->animation, nullptr);
    EXPECT_EQ(patch->animation->getScale(), 1.5f);
    // A smaller y gives a higher order, so flames lower on the screen are drawn in front.
    EXPECT_EQ(patch->animation->getLocalZOrder(), static_cast<int>(3001.0f - point.y));

    // Within 15 on each axis: the same patch, its ticks replaced (fewer too)
    // and its size raised.
    board->addBurnPlace(point + ember::Vec2(15.0f, -15.0f), 2, kSidePlayer, 2, 45);
    ASSERT_EQ(board->groundObjects.size(), 1u);
    EXPECT_EQ(patch->lifetime, 2);
    EXPECT_EQ(patch->radius, 2);
    EXPECT_EQ(patch->animation->getScale(), 2.0f);
    // One past the limit on x. This also shows that a refresh leaves the patch where it was: had
    // it moved by (15, -15), this point would be within reach.
    board->addBurnPlace(point + ember::Vec2(16.0f, 0.0f), 2, kSidePlayer, 2, 45);
    EXPECT_EQ(board->groundObjects.size(), 2u);
    // A patch laid at radius 2 starts at 2.5, while one raised to radius 2 by a refresh shows 2.0.
    EXPECT_EQ(board->groundObjects.at(1)->animation->getScale(), 2.5f);

    // Its removal takes both pictures away.
    ember::Node* flame = patch->animation;
    board->removeGroundObject(patch);
    EXPECT_EQ(flame->getParent(), nullptr);
    EXPECT_EQ(board->groundObjects.size(), 1u);

    board->state = kBoardWaveCleared;
    // 300 away from the remaining patch, so the unchanged count means nothing was laid, not that a
    // patch was refreshed.
    board->addBurnPlace(point + ember::Vec2(300.0f, 0.0f), 2, kSidePlayer, 1, 45);
    EXPECT_EQ(board->groundObjects.size(), 1u);
}

TEST_F(GroundObjectsTest, TheHurricaneHoldsItsCasterAndGrowsIn)
{
    const unsigned int held = soldier->getReferenceCount();
    auto* hurricane = new HurricaneObject();
    ASSERT_TRUE(hurricane->init(soldier, 150, kSidePlayer, board->art));
    EXPECT_EQ(soldier->getReferenceCount(), held + 1);
    EXPECT_EQ(hurricane->caster.get(), soldier);
    EXPECT_EQ(hurricane->power, 150);
    EXPECT_TRUE(hurricane->hitList.empty());
    ASSERT_NE(hurricane->sprite, nullptr);
    EXPECT_EQ(hurricane->sprite->getScale(), 0.1f);
    board->addChild(hurricane);
    hurricane->release();
    stepper->step(14);
    EXPECT_FLOAT_EQ(hurricane->sprite->getScale(), 1.0f);
    // Leaves a unit in the hit list so that the removal runs with the list filled.
    hurricane->hitList.pushBack(goblin);
    board->removeChild(hurricane, true);
    // The board held the last reference, so removal destroys the hurricane, which must give back
    // its hold on the caster.
    EXPECT_EQ(soldier->getReferenceCount(), held);
}

} // namespace
