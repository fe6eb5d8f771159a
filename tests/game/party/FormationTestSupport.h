// Helpers of the formation screen's tests: a save slot in a temp folder
// with a roster of the tests' own, a headless view of 1136 by 640 design
// points run on a fixed clock, touches sent through the view, the screen
// opened as its callers open it, sprite frames of real sizes for the sprites
// whose size matters, and nodes found by their names.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrame.h"
#include <initializer_list>

#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/renderer/Texture2D.h"
#include "game/GameTestSupport.h"
#include "game/battle/BattleTestSupport.h"
#include "game/model/GameData.h"
#include "game/model/Unit.h"
#include "game/party/FormationScene.h"
#include "game/party/UnitDetail.h"
#include "game/party/UnitListLayer.h"
#include "game/party/UnitSet.h"
#include "game/party/UnitStatus.h"
#include "game/router/ScreenRouter.h"
#include "game/save/SaveFiles.h"
#include "game/save/UserData.h"
#include "game/ui/MapTile.h"
#include "game/ui/PopupLayer.h"
#include "support/HeadlessScene.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace formationtest {

inline constexpr float kWidth = 1136.0f;
inline constexpr float kHeight = 640.0f;

// A node where its screen's layout puts it: its position and anchor, and its
// z-order unless that is -1 (a button, which its menu orders).
struct Placed
{
    const char* what;
    const ember::Node* node;
    ember::Vec2 position;
    ember::Vec2 anchor;
    int z;
};

inline void expectPlaced(std::initializer_list<Placed> nodes)
{
    for (const Placed& p : nodes) {
        ASSERT_NE(p.node, nullptr) << p.what;
        EXPECT_EQ(p.node->getPosition(), p.position) << p.what;
        EXPECT_EQ(p.node->getAnchorPoint(), p.anchor) << p.what;
        if (p.z >= 0) {
            EXPECT_EQ(p.node->getLocalZOrder(), p.z) << p.what;
        }
    }
}

// A roster record of a class at a level, its class open at that level,
// with a name and one macro pair.
inline UnitRecord record(std::int32_t classId, std::int32_t unitId, std::int32_t level)
{
    UnitRecord made = battletest::record(classId, unitId, level);
    made.name = "Unit" + std::to_string(unitId);
    made.conditions = {1102, 0, 0, 0, 0};
    made.actions = {2001, 0, 0, 0, 0};
    return made;
}

class FormationTest : public gametest::GameTest, public ember::test::HeadlessScene
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        std::string reason;
        if (!openScene(568, 320, &reason)) GTEST_SKIP() << reason;
        view->setDesignResolutionSize(kWidth, kHeight, ember::ResolutionPolicy::SHOW_ALL);
        director->setTimeSource([this] { return clock; });
        gametest::FixtureTables tables = gametest::FixtureTables::standard();
        // Texts that hold line breaks in the game end in "|" here.
        tables.texts.insert(tables.texts.end(), {{30001, "None", "", ""},
                                                 {30003, "Nearest enemy", "", ""},
                                                 {30103, "Attack", "", ""},
                                                 {21001, "Req Lv %d|", "", ""},
                                                 {21006, "Normal|", "", ""},
                                                 {21038, "Epic|", "", ""},
                                                 {21009, "Weapon|", "", ""},
                                                 {21010, "Accessory|", "", ""},
                                                 {21011, "All units", "", ""},
                                                 {21012, "Swords", "", ""},
                                                 {21035, "Sells for %d", "", ""},
                                                 {21331, "Giant", "", ""},
                                                 {10002, "Yes", "", ""},
                                                 {30108, "Place a unit first", "", ""},
                                                 {30109, "Over the capacity", "", ""},
                                                 {30110, "The last unit stays", "", ""},
                                                 {30111, "Discharge for %d gold?", "", ""},
                                                 {30130, "Leave the tutorial?", "", ""}});
        writeTables(tables);
        setSaveFolder(dir.file("save"));
        clearScreenRegistry();
        registerFormationScreen();
        user = UserData::getInstance();
        // Soldiers (ratio 2), a scout (3) and a sorcerer (4); capacity 8.
        user->roster = {record(1, 10001, 5), record(3, 10002, 7), record(8, 10003, 9), record(1, 10004, 2)};
        for (auto& formation : user->formations) formation.clear();
        user->currentFormation = 0;
        user->formations[0] = {{1, 10001, 0, 0}, {3, 10002, 1, 1}};
        user->rankLevel = 0;
        user->tutorialProgress = kTutorialFinished;
        user->gold = 1000;
        game()->formationReturnScene = kSceneWorldMap;
    }

    void TearDown() override
    {
        if (view) closeScene();
        clearScreenRegistry();
        UserData::destroyInstance();
        setSaveFolder("");
        GameTest::TearDown();
    }

    // The screen as its callers open it, after its first frame.
    FormationScene* openFormation()
    {
        ember::Scene* scene = createScreen(ScreenId::Formation);
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        frames(1);
        return runningFormation();
    }

    FormationScene* runningFormation() const
    {
        ember::Scene* running = director->getRunningScene();
        if (!running) return nullptr;
        for (ember::Node* child : running->getChildren()) {
            if (auto* screen = dynamic_cast<FormationScene*>(child)) return screen;
        }
        return nullptr;
    }

    // Drawn frames of 1/60 s on the test's clock.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock += std::chrono::microseconds(16667);
            director->mainLoop();
        }
    }

    ember::test::Finger finger(intptr_t id = 1) const { return ember::test::Finger(view, id); }

    // A finger put down, moved through the points and lifted at the last,
    // a frame between steps.
    void drag(const std::vector<ember::Vec2>& path)
    {
        ember::test::Finger one = dragWithoutLifting(path);
        one.up(path.back());
        frames(1);
    }

    // The same finger still down at the last point.
    ember::test::Finger dragWithoutLifting(const std::vector<ember::Vec2>& path)
    {
        ember::test::Finger one = finger();
        one.down(path.front());
        frames(1);
        for (std::size_t i = 1; i < path.size(); ++i) {
            one.move(path[i]);
            frames(1);
        }
        return one;
    }

public:
    // Where a unit on the tile stands (and the tile's own point).
    static ember::Vec2 tilePoint(int column, int row)
    {
        return ember::Vec2(kWidth / 2 + 108.0f + 60.0f * column - 60.0f * row,
                           134.0f - 60.0f + 30.0f * column + 30.0f * row);
    }

    // Roster slot i, where its unit stands.
    static ember::Vec2 rosterPoint(int index) { return UnitListLayer::slotPosition(index, kHeight); }

protected:
    // Column and row of each placed unit, by unit id, in placement order.
    static std::vector<FormationEntry> board(const UnitSet* set)
    {
        std::vector<FormationEntry> placed;
        for (Unit* unit : set->placedUnits) {
            const MapTile* tile = UnitSet::tileOf(unit);
            placed.push_back({unit->classId, unit->unitId, tile ? tile->column : -1, tile ? tile->row : -1});
        }
        return placed;
    }

    // The pop-ups on the screen (toasts and the question slot's), oldest
    // first.
    static std::vector<PopupLayer*> popups(const FormationScene* screen)
    {
        std::vector<PopupLayer*> found;
        for (ember::Node* child : screen->getChildren()) {
            if (auto* popup = dynamic_cast<PopupLayer*>(child)) found.push_back(popup);
        }
        return found;
    }

    // The slot as the save file holds it.
    static SaveSlot savedSlot()
    {
        const SaveFileBytes file = readSaveFile(getSavePath(kSaveKindSlot));
        EXPECT_EQ(file.status, SaveFileBytes::Status::kRead);
        const SaveSlotDecoding decoded = decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr);
        EXPECT_TRUE(decoded.readable) << decoded.problem;
        return decoded.slot;
    }

    // A frame of the size in the frame cache, so that the screens' sprites
    // of that name have it.
    static void addFrame(const std::string& name, float width, float height)
    {
        auto* texture = new ember::Texture2D();
        const bool made = texture->initWithData(nullptr, 0, ember::PixelFormat::RGBA8888, static_cast<int>(width),
                                                static_cast<int>(height), ember::Size(width, height));
        EXPECT_TRUE(made) << name;
        ember::SpriteFrameCache::getInstance()->addSpriteFrame(
            ember::SpriteFrame::createWithTexture(texture, ember::Rect(0, 0, width, height)), name);
        texture->release();
    }

    // The first node of the name under the running scene.
    ember::Node* named(const std::string& name) const
    {
        return find(director->getRunningScene(), name);
    }
    ember::MenuItem* button(const std::string& name) const { return dynamic_cast<ember::MenuItem*>(named(name)); }

    static ember::Node* find(ember::Node* node, const std::string& name)
    {
        if (!node) return nullptr;
        if (node->getName() == name) return node;
        for (ember::Node* child : node->getChildren()) {
            if (ember::Node* found = find(child, name)) return found;
        }
        return nullptr;
    }

    UserData* user = nullptr;
    ember::Director::Clock::time_point clock{};
};

} // namespace formationtest
