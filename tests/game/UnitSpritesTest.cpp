// A unit's nodes and animations built from tiny sprite sheets in a
// headless GL context, its facing and its tints.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameTestSupport.h"
#include "ember/2d/Animation.h"
#include "ember/2d/SpriteTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/renderer/Texture2D.h"
#include "game/model/Unit.h"

namespace {

using gametest::GameTest;

// A missing animation counts as 0 frames, so a comparison fails with a readable number instead of
// the test crashing on a null pointer.
std::size_t frameCount(const ember::Animation* animation)
{
    return animation ? animation->getFrames().size() : 0;
}

// Frame names "unit_<key>_<part>_NN.png" for the frames first to last.
std::vector<std::string> frames(const std::string& key, const std::string& part, int first, int last)
{
    // Both ends are included and numbers are padded to two digits: "idl" from 9 to 16 gives eight
    // names, ending in _09.png to _16.png.
    std::vector<std::string> names;
    char name[128];
    for (int frame = first; frame <= last; ++frame) {
        std::snprintf(name, sizeof name, "unit_%s_%s_%02d.png", key.c_str(), part.c_str(), frame);
        names.push_back(name);
    }
    return names;
}

// Fixture for tests that look at a unit's nodes. It writes small sheets into the test's directory
// and then creates units that load them, so a sheet has to be written before the unit that needs
// it.
class UnitSpriteTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Textures need a GL context. Skipping in SetUp also keeps the test body from running, so
        // a machine without one reports skips and not failures.
        if (!glAvailable) GTEST_SKIP() << "no headless GL ES context: " << glUnavailableReason;
    }

    // A sheet whose frames all show one size-by-size page.
    void writeSheet(const std::string& sheet, int size, const std::vector<std::string>& names)
    {
        // The page image takes the sheet's stem and lies beside it: "unit/scout_blue-hd.plist"
        // gets "unit/scout_blue-hd.png". The plist names the page without its folder.
        const std::string page = std::filesystem::path(sheet).stem().string() + ".png";
        const std::string folder = std::filesystem::path(sheet).parent_path().string();
        std::filesystem::create_directories(dir.file(folder));
        // ASSERT can be used because this helper returns void. On failure it leaves the helper
        // only, and the calling test goes on.
        ASSERT_TRUE(ember::test::writeSolidPNG(dir.file(folder + "/" + page), size, size, 200, 100, 50));
        // The plist stores rectangles and sizes as text. For size 4 the rectangle is
        // "{{0,0},{4,4}}", and since nothing is trimmed the source size equals the frame size.
        const std::string rect = "{{0,0},{" + std::to_string(size) + "," + std::to_string(size) + "}}";
        const std::string whole = "{" + std::to_string(size) + "," + std::to_string(size) + "}";
        ember::ValueMap frameMap;
        for (const std::string& name : names) {
            frameMap[name] = ember::ValueMap{{"frame", rect}, {"offset", "{0,0}"}, {"sourceSize", whole}};
        }
        ember::ValueMap plist{{"frames", ember::Value(frameMap)},
                              {"metadata", ember::ValueMap{{"format", 2}, {"textureFileName", page}}}};
        ASSERT_TRUE(ember::FileUtils::getInstance()->writeValueMapToFile(plist, dir.file(sheet)));
    }

    // Creates a level-1 unit. The check is an EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    Unit* unit(std::int32_t classId, std::int32_t side, bool listMode, ember::Vec2 position = {})
    {
        Unit* made = Unit::create(classId, side, 10001, position, 1, listMode);
        EXPECT_NE(made, nullptr);
        return made;
    }
};

TEST_F(UnitSpriteTest, BattleSheetOfAPlayerClass)
{
    std::vector<std::string> names;
    // Each of these parts has two runs of eight frames, 9 to 16 and 25 to 32, one for each of the
    // two drawn directions. They become index 0 and index 1 of an action's animations.
    for (const char* part : {"idl", "mov", "att", "die", "cha", "thr", "skl0"}) {
        for (auto range : {frames("scout_blue", part, 9, 16), frames("scout_blue", part, 25, 32)}) {
            names.insert(names.end(), range.begin(), range.end());
        }
    }
    // Damage has three frames per direction and tired a single one, which is why their expected
    // counts differ from the eight of the other actions.
    for (auto range : {frames("scout_blue", "dmg", 9, 11), frames("scout_blue", "dmg", 25, 27),
                       frames("scout_blue", "tir", 9, 9), frames("scout_blue", "tir", 25, 25)}) {
        names.insert(names.end(), range.begin(), range.end());
    }
    writeSheet("unit/scout_blue-hd.plist", 4, names);
    // The default format is noted before the unit is created, since creating it loads the sheet
    // and changes the format for that time.
    const ember::PixelFormat before = ember::Texture2D::getDefaultAlphaPixelFormat();

    Unit* scout = unit(3, kSidePlayer, false);
    ASSERT_NE(scout->sprite, nullptr);
    EXPECT_EQ(scout->sprite->getContentSize(), ember::Size(4, 4));
    EXPECT_EQ(scout->sprite->getPosition(), ember::Vec2(0, 24));
    EXPECT_EQ(scout->sprite->getLocalZOrder(), 2);
    // Unit sheets load in 16-bit colour; the format returns afterwards.
    EXPECT_EQ(scout->sprite->getTexture()->getPixelFormat(), ember::PixelFormat::RGBA4444);
    EXPECT_EQ(ember::Texture2D::getDefaultAlphaPixelFormat(), before);

    for (UnitAction action : {kActionIdle, kActionMove, kActionAttack, kActionDie, kActionCharge, kActionThrow}) {
        EXPECT_EQ(frameCount(scout->actionAnimations[action][0]), 8u) << action;
        EXPECT_EQ(frameCount(scout->actionAnimations[action][1]), 8u) << action;
    }
    EXPECT_EQ(frameCount(scout->actionAnimations[kActionDamage][0]), 3u);
    EXPECT_EQ(frameCount(scout->actionAnimations[kActionDamage][1]), 3u);
    EXPECT_EQ(frameCount(scout->actionAnimations[kActionTired][0]), 1u);
    EXPECT_FLOAT_EQ(scout->actionAnimations[kActionIdle][0]->getDelayPerUnit(), 0.032f);
    EXPECT_EQ(frameCount(scout->skillAnimations[0][0]), 8u);
    // The sheet holds skl0 frames only, so the second skill slot has no animation at all, not an
    // empty one.
    EXPECT_EQ(scout->skillAnimations[1][0], nullptr);

    EXPECT_EQ(scout->hpBar->getPosition(), ember::Vec2(-20, 85));
    EXPECT_EQ(scout->hpBar->getLocalZOrder(), 4);
    EXPECT_EQ(scout->hpBarBack->getLocalZOrder(), 3);
    EXPECT_TRUE(scout->hpBar->isVisible());
    // The ice effect exists from the start but is fully transparent, whereas the selection shadow
    // is created without being attached to a parent.
    EXPECT_EQ(scout->icedEffect->getOpacity(), 0);
    EXPECT_EQ(scout->selectShadow->getParent(), nullptr);
    EXPECT_EQ(scout->sprite->getColor(), ember::Color3B::WHITE);
}

TEST_F(UnitSpriteTest, ActionsBuiltDependOnTheClass)
{
    struct Case
    {
        std::int32_t classId;
        std::vector<UnitAction> built;
    };
    // Each list must follow the order of UnitAction, because the loop below collects the actions
    // by ascending value and the vectors are compared element by element. The classes differ in
    // the later actions: 53 has the tired action and 60 does not, 94 can die but has no damage
    // action, and 89 has neither.
    const Case cases[] = {
        {5, {kActionIdle, kActionMove, kActionAttack, kActionDamage, kActionDie, kActionTired, kActionCharge,
             kActionThrow}},
        {60, {kActionIdle, kActionMove, kActionAttack, kActionDamage, kActionDie}},
        {53, {kActionIdle, kActionMove, kActionAttack, kActionDamage, kActionDie, kActionTired}},
        {89, {kActionIdle, kActionMove, kActionAttack}},
        {94, {kActionIdle, kActionMove, kActionAttack, kActionDie}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        Unit* u = unit(c.classId, kSideEnemy, false);
        std::vector<UnitAction> built;
        for (int action = 0; action < kActionCount; ++action) {
            // No sheet is written in this test, so it asks only whether the animation objects
            // exist, not whether they hold frames. An action counts as built when both directions
            // are there.
            if (u->actionAnimations[action][0] && u->actionAnimations[action][1]) {
                built.push_back(static_cast<UnitAction>(action));
            }
        }
        EXPECT_EQ(built, c.built);
    }
}

TEST_F(UnitSpriteTest, BossSheetsHaveNoHdSuffixAndKnightsCutOneSheet)
{
    writeSheet("unit/giantSpider.plist", 8, frames("giantSpider", "idl", 9, 9));
    Unit* spider = unit(89, kSideEnemy, false);
    // The 8 by 8 size can only come from the sheet written above, which shows that the name
    // without the suffix was the one loaded.
    EXPECT_EQ(spider->sprite->getContentSize(), ember::Size(8, 8));
    EXPECT_FLOAT_EQ(spider->selectShadow->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(spider->icedEffect->getScale(), 2.0f);

    std::vector<std::string> names = frames("holyKnight_blue", "skl0", 9, 16);
    const auto second = frames("holyKnight_blue", "skl0", 25, 32);
    names.insert(names.end(), second.begin(), second.end());
    writeSheet("unit/holyKnight_blue-hd.plist", 4, names);
    Unit* knight = unit(21, kSidePlayer, false);
    // All four skill slots are cut from the one skl0 run of eight frames per direction. The first
    // three counts add up to eight, and the last slot holds the whole run.
    const std::size_t expected[4] = {2, 1, 5, 8};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(frameCount(knight->skillAnimations[slot][0]), expected[slot]) << slot;
        EXPECT_EQ(frameCount(knight->skillAnimations[slot][1]), expected[slot]) << slot;
    }
    // The second direction starts at frame 25, the first frame of the second run.
    EXPECT_EQ(knight->skillAnimations[3][1]->getFrames().front()->getSpriteFrame(),
              ember::SpriteFrameCache::getInstance()->getSpriteFrameByName("unit_holyKnight_blue_skl0_25.png"));
}

TEST_F(UnitSpriteTest, ListModeBuildsTheLightPieces)
{
    // List units take their idle and standing frames from one shared sheet and their face from
    // another, so neither the class's battle sheet nor the second direction's frames are needed.
    std::vector<std::string> names = frames("scout_blue", "idl", 9, 16);
    names.push_back("unit_scout_blue_std_09.png");
    writeSheet("unit/unit_simpleAni-hd.plist", 4, names);
    writeSheet("ui/infoFace.plist", 4, {"face_scout_blue.png"});

    Unit* scout = unit(3, kSidePlayer, true);
    EXPECT_EQ(frameCount(scout->actionAnimations[kActionIdle][0]), 8u);
    // Idle frames last 0.064 here, twice the 0.032 of the battle unit above.
    EXPECT_FLOAT_EQ(scout->actionAnimations[kActionIdle][0]->getDelayPerUnit(), 0.064f);
    EXPECT_EQ(scout->actionAnimations[kActionMove][0], nullptr);
    EXPECT_EQ(frameCount(scout->standAnimation), 1u);
    EXPECT_EQ(frameCount(scout->faceAnimation), 1u);
    EXPECT_EQ(scout->skillAnimations[0][0], nullptr);
    EXPECT_FALSE(scout->hpBar->isVisible());
    EXPECT_FALSE(scout->hpBarBack->isVisible());
    // The goblin has no face animation and gets a null pointer, so callers have to check before
    // using it.
    EXPECT_EQ(unit(51, kSideEnemy, true)->faceAnimation, nullptr);

    // Starting one animation has to stop the one before it. If they piled up, the count after the
    // second call would be 2.
    scout->playIdleAnimation();
    EXPECT_EQ(scout->sprite->getNumberOfRunningActions(), 1);
    scout->playStandAnimation();
    EXPECT_EQ(scout->sprite->getNumberOfRunningActions(), 1);
}

TEST_F(UnitSpriteTest, FacingOfOrdinaryUnitsAndTheTurret)
{
    // Facing a point starts the idle animation, and the running-action check at the end needs real
    // frames for both directions.
    std::vector<std::string> names = frames("soldier_blue", "idl", 9, 16);
    const auto second = frames("soldier_blue", "idl", 25, 32);
    names.insert(names.end(), second.begin(), second.end());
    writeSheet("unit/soldier_blue-hd.plist", 4, names);

    struct Case
    {
        std::int32_t classId;
        ember::Vec2 point;
        std::int32_t facing;
        bool mirrored;
    };
    // The unit stands at (100, 100). Ordinary units know four diagonal facings, with 2 and 3
    // mirrored for points to the right, and a point in the same row or column leaves -1. The
    // turret has eight: an offset of 10 on one axis still counts as straight, so (110, 50) gives 0
    // unmirrored although it lies slightly to the right. Its own position gives no facing.
    const Case cases[] = {
        {1, {50, 50}, 0, false},   {1, {50, 150}, 1, false},  {1, {150, 150}, 2, true},
        {1, {150, 50}, 3, true},   {1, {100, 50}, -1, false}, {1, {50, 100}, -1, false},
        {201, {110, 50}, 0, false}, {201, {50, 50}, 1, false}, {201, {50, 110}, 2, false},
        {201, {50, 150}, 3, false}, {201, {110, 150}, 4, false}, {201, {150, 150}, 5, true},
        {201, {150, 90}, 6, true}, {201, {150, 50}, 7, true},  {201, {100, 100}, -1, false},
    };
    // Set before the units are created and turned, so that the idle delay checked below reflects
    // it: 0.032 x 2 = 0.064.
    game()->battleSpeed = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classId << " toward " << c.point.x << "," << c.point.y);
        Unit* u = unit(c.classId, kSidePlayer, false, {100, 100});
        u->faceToward(c.point);
        EXPECT_EQ(u->facing, c.facing);
        EXPECT_EQ(u->sprite->isFlippedX(), c.mirrored);
    }

    Unit* soldier = unit(1, kSidePlayer, false, {100, 100});
    soldier->faceToward({150, 150});
    EXPECT_EQ(soldier->sprite->getNumberOfRunningActions(), 1);
    EXPECT_FLOAT_EQ(soldier->actionAnimations[kActionIdle][1]->getDelayPerUnit(), 0.064f);
    // A point level with the unit keeps the facing.
    soldier->setDirectionToward({150, 100});
    EXPECT_EQ(soldier->facing, 2);
}

TEST_F(UnitSpriteTest, TintsOfEnemiesAndJoinedUnits)
{
    const ember::Color3B orange{255, 156, 0};
    Unit* enemySoldier = unit(1, kSideEnemy, false);
    EXPECT_EQ(enemySoldier->sprite->getColor(), orange);
    // Red stands for a passing tint. The reset has to bring back the enemy's orange and not plain
    // white.
    enemySoldier->sprite->setColor(ember::Color3B::RED);
    enemySoldier->resetColor();
    EXPECT_EQ(enemySoldier->sprite->getColor(), orange);
    // The orange marks enemies of a class that players can also have. The goblin keeps its own
    // colours, and its reset gives white.
    Unit* goblin = unit(51, kSideEnemy, false);
    EXPECT_EQ(goblin->sprite->getColor(), ember::Color3B::WHITE);
    goblin->resetColor();
    EXPECT_EQ(goblin->sprite->getColor(), ember::Color3B::WHITE);

    Unit* rosterUnit = unit(2, kSidePlayer, true);
    // The mark is supplied here before setJoined, which shows or hides it through its opacity and
    // darkens the sprite to match.
    rosterUnit->joinMark = ember::Node::create();
    rosterUnit->setJoined(true);
    EXPECT_TRUE(rosterUnit->joined);
    EXPECT_EQ(rosterUnit->joinMark->getOpacity(), 255);
    EXPECT_EQ(rosterUnit->sprite->getColor(), ember::Color3B(50, 50, 50));
    rosterUnit->setJoined(false);
    EXPECT_EQ(rosterUnit->joinMark->getOpacity(), 0);
    EXPECT_EQ(rosterUnit->sprite->getColor(), ember::Color3B::WHITE);
}

} // namespace
