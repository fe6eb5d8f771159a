// The world map's regions and the region maps over seeded stage records,
// at 960 x 640 and 1136 x 640: which regions have buttons, their stars and
// cleared marks, the endless region, the stage buttons' flags, engage mark
// and locks, and a stage or the endless region leading to the gate.
#include <gtest/gtest.h>

#include "WorldTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/TransitionScene.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/platform/UserDefault.h"
#include "game/model/CampaignTables.h"
#include "game/model/Stages.h"
#include "game/ui/BattleText.h"
#include "game/world/StateMapLayer.h"
#include "game/world/WorldMapLayer.h"

namespace {

using ember::Vec2;
using worldtest::ScreenSize;

// Each test runs once per screen size, with SetUp opening the world before its body. The tests
// steer both maps through user->stageBestWave, one flat array over all regions: -1 is a stage not
// reached, 0 one reached, and a record equal to the stage's wave count one cleared.
class RegionMapTest : public worldtest::WorldTest, public ::testing::WithParamInterface<ScreenSize>
{
protected:
    void SetUp() override { openWorld(GetParam()); }

    // Every stage of the first `regions` regions cleared, the next region's
    // first stage reached.
    void clearRegions(int regions)
    {
        // Filling first wipes whatever records were there, so only the regions asked for count as
        // cleared.
        user->stageBestWave.fill(-1);
        for (int region = 1; region <= regions; ++region) {
            const std::vector<std::int32_t> waves = getStageList(region);
            for (std::size_t stage = 0; stage < waves.size(); ++stage) {
                // getStageIndex takes stages from 1 while the wave list counts from 0, hence the +
                // 1.
                user->stageBestWave[static_cast<std::size_t>(getStageIndex(region, static_cast<int>(stage) + 1))]
                    = waves[stage];
            }
        }
        // Region 14 is the last with stages of its own, so after it there is no next first stage
        // to mark.
        if (regions < 14) user->stageBestWave[static_cast<std::size_t>(getStageIndex(regions + 1, 1))] = 0;
    }

    // Puts the layer on a scene of its own and runs one frame. The first call in a test starts the
    // director and later ones replace the running scene, so a test can show several layers in
    // turn.
    template <typename Layer>
    Layer* show(Layer* layer)
    {
        ember::Scene* scene = ember::Scene::create();
        scene->addChild(layer);
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        frames(1);
        return layer;
    }

    // The stars on a region button: (empty ones, all); the sheet's empty
    // star is the 18-point one.
    // The stars of a region button: those still black (stage not cleared)
    // and all of them.
    static std::pair<int, int> stars(ember::Menu* menu)
    {
        // The button is the menu's first child, so the menu must not be null or empty. A result of
        // (5, 5) means five stars with no stage cleared, and (0, n) a region fully cleared.
        int black = 0;
        int all = 0;
        for (ember::Node* child : menu->getChildren().front()->getChildren()) {
            auto* sprite = dynamic_cast<ember::Sprite*>(child);
            // A star is known only by being a sprite exactly 20 points wide. Art of another width
            // would drop out of both counts.
            if (!sprite || sprite->getContentSize().width != 20) continue;
            ++all;
            if (sprite->getColor() == ember::Color3B::BLACK) ++black;
        }
        return {black, all};
    }

    // The text of the first label on a region button.
    static std::string buttonLabel(ember::Menu* menu)
    {
        for (ember::Node* child : menu->getChildren().front()->getChildren()) {
            if (!labelText(child).empty()) return labelText(child);
        }
        return "";
    }

    // The mark is recognised by its width and its place on the button together, not by its
    // picture. If either changes, this returns false for cleared regions too, and the checks that
    // expect no mark would pass without proving anything.
    static bool hasClearedMark(ember::Menu* menu)
    {
        for (ember::Node* child : menu->getChildren().front()->getChildren()) {
            if (child->getContentSize().width == 40 && child->getPosition() == Vec2(100, 80)) return true;
        }
        return false;
    }

    // Counts the node itself as well as everything below it, at any depth.
    static int countNamed(ember::Node* node, const std::string& name)
    {
        int found = node->getName() == name ? 1 : 0;
        for (ember::Node* child : node->getChildren()) found += countNamed(child, name);
        return found;
    }
};

TEST_P(RegionMapTest, ANewGameShowsOnlyTheFirstRegion)
{
    WorldMapLayer* map = show(WorldMapLayer::create());
    ASSERT_NE(map, nullptr);
    ember::Menu* first = map->getRegionMenu(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(stars(first), std::make_pair(5, 5));
    EXPECT_FALSE(hasClearedMark(first));
    // A region that is not open has no menu at all, so null is what tells it from an open one.
    for (int region = 2; region <= 15; ++region) EXPECT_EQ(map->getRegionMenu(region), nullptr) << region;
    EXPECT_EQ(first->getChildren().front()->getName(), "worldmap.region.1");
    // The button's place is shifted for the screen, from a 1024 x 768 one.
    const Vec2 shift((1024.0f - static_cast<float>(design.width)) / 2, (768.0f - static_cast<float>(design.height)) / 2);
    // With a 960 x 640 design the shift is (32, 64) and the button stands at (579, 447); at 1136 x
    // 640 it is (-56, 64), giving (667, 447).
    EXPECT_EQ(first->getPosition(), Vec2(611, 511) - shift);
    EXPECT_EQ(buttonLabel(first), "Greenmarch");
    EXPECT_EQ(map->focusState, 1);
}

TEST_P(RegionMapTest, ClearedRegionsStarsAndTheEndlessRegion)
{
    clearRegions(3);
    // Region 4: a record above 0 but below the waves is not cleared.
    user->stageBestWave[static_cast<std::size_t>(getStageIndex(4, 1))] = 19;
    // Set before the layer is created, and apart from the records: the map centres on region 3
    // although region 4 is the furthest one open.
    game()->currentMapIndex = 3;
    WorldMapLayer* map = show(WorldMapLayer::create());
    for (int region = 1; region <= 3; ++region) {
        ASSERT_NE(map->getRegionMenu(region), nullptr) << region;
        EXPECT_EQ(stars(map->getRegionMenu(region)).first, 0) << region;
        EXPECT_TRUE(hasClearedMark(map->getRegionMenu(region))) << region;
    }
    // Region 4 has its button because its first stage is reached, yet a record of 19 leaves all
    // six stars black.
    EXPECT_EQ(stars(map->getRegionMenu(4)), std::make_pair(6, 6));
    EXPECT_FALSE(hasClearedMark(map->getRegionMenu(4)));
    EXPECT_EQ(map->getRegionMenu(5), nullptr);
    EXPECT_EQ(map->getRegionMenu(15), nullptr);
    EXPECT_EQ(map->focusState, 3);

    // The last stage of region 14 opens the endless region at 100, not 99.
    for (const auto& [record, open] : {std::pair{99, false}, std::pair{100, true}}) {
        // The other stages of region 14 are still at -1, so this one record alone decides whether
        // the button appears.
        user->stageBestWave[84] = record;
        WorldMapLayer* again = show(WorldMapLayer::create());
        EXPECT_EQ(again->getRegionMenu(15) != nullptr, open) << record;
    }
}

TEST_P(RegionMapTest, ADamagedStoredRegionCentresOnTheFirst)
{
    // 0 and 16 lie just outside the valid regions 1 to 15, and -7 is well below them.
    for (std::int32_t stored : {0, 16, -7}) {
        game()->currentMapIndex = stored;
        WorldMapLayer* map = show(WorldMapLayer::create());
        EXPECT_EQ(map->focusState, 1) << stored;
    }
}

TEST_P(RegionMapTest, RegionMapMarksClearedEngageAndLockedStages)
{
    // Region 2: stage 1 cleared, stage 2 short of its waves, stage 3 cleared.
    user->stageBestWave.fill(-1);
    // Region 1 has five stages at indices 0 to 4, so region 2's six stages take indices 5 to 10.
    user->stageBestWave[5] = 10;
    user->stageBestWave[6] = 3;
    user->stageBestWave[7] = 15;
    StateMapLayer* stateMap = show(StateMapLayer::create());
    stateMap->showStateMap(2);
    ASSERT_NE(stateMap->getStageButton(6), nullptr);
    EXPECT_EQ(stateMap->getStageButton(7), nullptr);
    // Stage 3 stays enabled by its own clear although stage 2 before it is not cleared; stages 4
    // to 6, still at -1, are locked.
    const bool enabled[] = {true, true, true, false, false, false};
    for (int stage = 1; stage <= 6; ++stage) {
        EXPECT_EQ(stateMap->getStageButton(stage)->isEnabled(), enabled[stage - 1]) << stage;
        EXPECT_EQ(stateMap->getStageButton(stage)->getName(), "worldmap.stage." + std::to_string(stage));
    }
    EXPECT_EQ(countNamed(stateMap, "flag"), 2);
    EXPECT_EQ(countNamed(stateMap, "engage"), 1);
    // The panel drops in and rests at the screen's centre.
    frames(30);
    EXPECT_EQ(stateMap->panel->getPosition(), Vec2(design.width / 2.0f, design.height / 2.0f));
    // The place belongs to the button's parent, which holds it on the panel, 40 points below the
    // place in the table.
    EXPECT_EQ(stateMap->getStageButton(1)->getParent()->getPosition(), Vec2(298, 157 - 40));

    // All cleared: only flags, every button works.
    for (int index = 5; index <= 10; ++index) user->stageBestWave[static_cast<std::size_t>(index)] = 20;
    StateMapLayer* cleared = show(StateMapLayer::create());
    cleared->showStateMap(2);
    EXPECT_EQ(countNamed(cleared, "flag"), 6);
    EXPECT_EQ(countNamed(cleared, "engage"), 0);
    for (int stage = 1; stage <= 6; ++stage) EXPECT_TRUE(cleared->getStageButton(stage)->isEnabled()) << stage;

    // No region: an empty panel that still closes.
    StateMapLayer* none = show(StateMapLayer::create());
    none->showStateMap(99);
    EXPECT_EQ(none->getStageButton(1), nullptr);
}

TEST_P(RegionMapTest, AStageButtonStoresTheStageAndFadesToTheGate)
{
    // Clearing stage 1 makes stage 2 the one to engage, so that its button takes the tap below.
    user->stageBestWave[0] = 10;
    game()->setCurrentMapIndex(1);
    game()->currentWave = 1;
    StateMapLayer* stateMap = show(StateMapLayer::create());
    stateMap->showStateMap(1);
    frames(30);
    // Drops the calls recorded so far, so the list checked below holds just what the tap caused.
    takeCalls();
    ASSERT_TRUE(tapButton("worldmap.stage.2"));
    EXPECT_EQ(game()->currentStage, 2);
    EXPECT_EQ(ember::UserDefault::getInstance()->getIntegerForKey("currentMapIndex", 0), 1);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"effect sound/se_click1.wav", "music loop sound/bgm_gate.mp3"}));
    frames(1);
    ASSERT_NE(dynamic_cast<ember::TransitionScene*>(director->getRunningScene()), nullptr);
    // At 60 frames a second, 26 frames after the tap are about 0.43 s, inside the fade, when the
    // running scene is the nameless transition. The 15 after them bring it to about 0.68 s, past
    // its end.
    frames(25);
    EXPECT_EQ(runningSceneName(), "") << "still fading";
    frames(15);
    EXPECT_EQ(runningSceneName(), "Dungeon Gate Scene") << "after a 0.5 s fade";
}

TEST_P(RegionMapTest, TheEndlessRegionStartsAtTheDeepRecordsBlockOfTen)
{
    user->tutorialProgress = kTutorialFinished;
    user->stageBestWave[84] = 100;
    // With music off the gate's track is still started and then paused, which adds the last call
    // to the list below.
    game()->bgmOn = false;
    // The starting wave is the record rounded down to a ten, plus 1: 37 gives 30 + 1 = 31, and 9
    // gives 0 + 1 = 1. A record of exactly 10 already starts the next block, at 11.
    for (const auto& [record, wave] : {std::pair{37, 31}, std::pair{10, 11}, std::pair{9, 1}, std::pair{0, 1}}) {
        user->setDeepWaveRecord(record);
        WorldMapLayer* map = show(WorldMapLayer::create());
        ASSERT_NE(map->getRegionMenu(15), nullptr);
        frames(1);
        takeCalls();
        map->selectStateCallBack(map->getRegionMenu(15)->getChildren().front());
        EXPECT_EQ(game()->currentMapIndex, 15);
        EXPECT_EQ(game()->currentStage, 1);
        EXPECT_EQ(game()->currentWave, wave) << record;
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"effect sound/se_click1.wav", "music loop sound/bgm_gate.mp3",
                                                         "music pause"}));
        // Long enough for the fade to end, so the next round replaces the gate and not a running
        // transition.
        frames(40);
        EXPECT_EQ(runningSceneName(), "Dungeon Gate Scene");
    }
}

TEST_P(RegionMapTest, AGateThatCannotBeBuiltKeepsTheRegionMap)
{
    // Registers a gate whose factory returns null, to stand for a screen that fails to build.
    registerScreen(ScreenId::DungeonGate, [] { return static_cast<ember::Scene*>(nullptr); });
    StateMapLayer* stateMap = show(StateMapLayer::create());
    ember::Scene* shown = director->getRunningScene();
    stateMap->showStateMap(1);
    frames(30);
    ASSERT_TRUE(tapButton("worldmap.stage.1"));
    // As many frames as a successful change would need, so a late switch would show up here.
    frames(40);
    EXPECT_EQ(director->getRunningScene(), shown);
    EXPECT_TRUE(listsButton("worldmap.stage.1")) << "the screen still takes taps";
}

// Both sizes are 640 high; one is narrower and one wider than the 1024-point layout, so the
// sideways shift is tested with both signs.
INSTANTIATE_TEST_SUITE_P(ScreenSizes, RegionMapTest, ::testing::Values(ScreenSize{960, 640}, ScreenSize{1136, 640}),
                         worldtest::sizeName);

} // namespace
