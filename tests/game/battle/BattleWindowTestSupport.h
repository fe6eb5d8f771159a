// The battle screen on a headless GL view of a chosen design size, with
// pictures of the game's sizes (each sheet one flat colour, so that a pixel
// tells whose it is), for tests that look at where the screen puts its
// nodes and at what it draws.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "ember/2d/Scene.h"
#include "ember/ui/UiInspector.h"
#include "game/model/GameRandom.h"
#include "game/router/ScreenRouter.h"
#include "game/ui/PopupTestSupport.h"
#include "support/HeadlessScene.h"

namespace battlewindow {

using ember::Rect;
using ember::Size;
using ember::Vec2;
using ember::test::Rgb;
using popuptest::Frame;

// Runs the real battle scene on a headless window and lets a test compare where nodes lie with
// what was drawn. SetUp first writes the sheets and loose bar pictures into the test's folder,
// since openBattle then builds the scene with full art. fieldParty replaces the user's party, and
// openBattle opens the window, runs one frame and returns the screen. worldBox and worldPosition
// give places in design points, which colourAt takes and turns into window pixels. TearDown closes
// the scene before the base fixture is taken down.
inline constexpr Rgb kButtonColour{40, 160, 40};
inline constexpr Rgb kBattleColour{40, 60, 160};
inline constexpr Rgb kPanelColour{200, 50, 50};
inline constexpr Rgb kCaptionColour{160, 140, 40};

inline const std::vector<Frame>& buttonSheetFrames()
{
    // Each entry is a name, a width and a height. The list is built on the first call and lives
    // until the program ends, so callers may keep the reference.
    static const std::vector<Frame> frames = {
        {"btn_setting_n.png", 64, 64},  {"btn_setting_s.png", 64, 64},  {"btn_itemBox_n.png", 64, 64},
        {"btn_itemBox_s.png", 64, 64},  {"btn_toggle_n.png", 100, 44},  {"btn_toggle_s.png", 100, 44},
        {"btn_longBar_n.png", 300, 56}, {"btn_longBar_s.png", 300, 56}, {"btn_longBar_d.png", 300, 56},
        {"btn_close_n.png", 56, 56},    {"btn_close_s.png", 56, 56},    {"battle_topBar.png", 1140, 60},
    };
    return frames;
}

inline const std::vector<Frame>& battleSheetFrames()
{
    static const std::vector<Frame> frames = {
        {"noticeBG.png", 160, 110},           {"battleEtherBar.png", 520, 70},
        {"mapNameBanner.png", 230, 118},      {"topMenuEther.png", 96, 118},
        {"battleUnitInfoBar.png", 236, 44},   {"battle_dieUnit.png", 40, 40},
        {"toggle_unitInfoOn_n.png", 64, 48},  {"toggle_unitInfoOn_s.png", 64, 48},
        {"toggle_unitInfoOff_n.png", 64, 48}, {"toggle_unitInfoOff_s.png", 64, 48},
        {"btn_skillOn.png", 40, 40},          {"btn_skillOff.png", 40, 40},
        {"btn_pause_n.png", 52, 52},          {"btn_pause_s.png", 52, 52},
        {"btn_play_n.png", 52, 52},           {"btn_play_s.png", 52, 52},
        {"btn_speedx1_n.png", 72, 52},        {"btn_speedx1_s.png", 72, 52},
        {"btn_speedx2_n.png", 72, 52},        {"btn_speedx2_s.png", 72, 52},
        {"btn_speedx4_n.png", 72, 52},        {"btn_speedx4_s.png", 72, 52},
        {"battle_situation_cursor.png", 24, 28}, {"getNewMacroSpr.png", 320, 84},
        {"arenaPointBG.png", 480, 64},
    };
    return frames;
}

inline const std::vector<Frame>& panelSheetFrames()
{
    static const std::vector<Frame> frames = {
        {"stopBG.png", 1600, 800}, {"optionBG.png", 560, 420}, {"popupLayerBG.png", 128, 96},
    };
    return frames;
}

// The language's pictures: the end banners and the option panel's captions.
inline const std::vector<Frame>& captionSheetFrames()
{
    static const std::vector<Frame> frames = {
        {"notice_clear.png", 520, 120}, {"notice_wipeOut.png", 520, 120}, {"notice_win.png", 520, 120},
        {"notice_lose.png", 520, 120},  {"notice_next.png", 420, 100},    {"optionContents.png", 440, 260},
    };
    return frames;
}

// A node's box in the window's design points (nodes here are not rotated).
inline Rect worldBox(const ember::Node* node)
{
    // Node space runs from (0, 0) to the content size whatever the anchor point is, so these two
    // points are opposite corners, with the scale of the node and its parents already applied.
    const Vec2 a = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 b = node->convertToWorldSpace(Vec2(node->getContentSize().width, node->getContentSize().height));
    // A mirrored node has its corners swapped: with a.x at 300 and b.x at 236 the box still starts
    // at 236 and is 64 wide.
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// Where a node's position lies in the window's design points.
inline Vec2 worldPosition(const ember::Node* node)
{
    // A position is given in the parent's space, so the parent converts it; a node without a
    // parent has nothing to convert by.
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

class BattleWindowTest : public battletest::BattleTest, public ember::test::HeadlessScene
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        // The skip leaves SetUp at once and the test body does not run, but gtest still calls
        // TearDown, so the base set-up has to come before this line.
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        popuptest::writeSheetInto(dir.path(), "ui/buttonList", buttonSheetFrames(), kButtonColour);
        popuptest::writeSheetInto(dir.path(), "ui/battleUI", battleSheetFrames(), kBattleColour);
        popuptest::writeSheetInto(dir.path(), "ui/popUp", panelSheetFrames(), kPanelColour);
        std::string captions = game()->captionSheet();
        // The sheet writer takes names without an extension, as in the calls above. The cut goes
        // by length alone, so the name must end in .plist.
        captions.erase(captions.size() - std::string(".plist").size());
        popuptest::writeSheetInto(dir.path(), captions, captionSheetFrames(), kCaptionColour);
        for (const char* bar : {"ui/battle_situation_red.png", "ui/battle_situation_blue.png"}) {
            ASSERT_TRUE(ember::test::writeSolidPNG(dir.file(bar), 352, 12, 90, 90, 90));
        }
        for (const char* bar : {"ui/battle_unitHpBar.png", "ui/hpBar.png", "ui/hpBar_back.png"}) {
            ASSERT_TRUE(ember::test::writeSolidPNG(dir.file(bar), 100, 4, 90, 200, 90));
        }
        ASSERT_TRUE(ember::test::writeSolidPNG(dir.file("ui/battle_etherLongBar.png"), 430, 16, 90, 90, 200));
    }

    void TearDown() override
    {
        // There is no view when SetUp skipped or when the test never called openBattle.
        if (view) {
            if (director->isPaused()) director->resume();
            closeScene();
        }
        clearScreenRegistry();
        BattleTest::TearDown();
    }

    // A party of `units` on the board's tiles.
    void fieldParty(int units)
    {
        // Both lists are emptied first, so a second call replaces the party instead of adding to
        // it.
        user->roster.clear();
        user->formations[0].clear();
        for (int i = 0; i < units; ++i) {
            const std::int32_t classId = i % 2 == 0 ? 1 : 3;
            user->roster.push_back(battletest::record(classId, 10001 + i, 5));
            // The class and id repeat those of the roster record, which ties the two entries
            // together. For i = 4 that is class 1, id 10005, on the tile pair (1, 1).
            user->formations[0].push_back({classId, 10001 + i, i % 3, i / 3});
        }
    }

    // The battle on a window of this design size (drawn at half size), in
    // its first frame.
    BattleScene* openBattle(float width, float height)
    {
        std::string reason;
        // Halving drops fractions, so pass even sizes: 1136 by 640 opens 568 by 320, a scale of
        // exactly one half without borders, which is what colourAt counts on.
        if (!openScene(static_cast<int>(width / 2), static_cast<int>(height / 2), &reason)) {
            ADD_FAILURE() << reason;
            // The failure is recorded without ending the test, so callers must check for null
            // before using the screen.
            return nullptr;
        }
        view->setDesignResolutionSize(width, height, ember::ResolutionPolicy::SHOW_ALL);
        useSteppedClock();
        // Seeded before the scene is created, so that whatever the battle draws from the shared
        // generator is the same on each run.
        GameRandom::shared().seed(7);
        director->replaceScene(BattleScene::createScene(BoardArt::Mode::Full));
        frames(1);
        return battletest::runningBattleScreen(director);
    }

    // The colour drawn at a design point (drawn at half size).
    Rgb colourAt(Vec2 point) const { return pixel(static_cast<int>(point.x / 2), static_cast<int>(point.y / 2)); }

    static bool sameColour(Rgb a, Rgb b)
    {
        // The slack of 4 per channel takes in small rounding in drawing: 44 passes for 40, 45 does
        // not. The four sheet colours stay apart, as each pair differs by at least 90 in some
        // channel.
        return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4;
    }

    static bool listed(const std::string& name)
    {
        // The screen is listed afresh on each call, so the answer follows buttons that come and
        // go; the name has to match in full.
        for (const auto& button : ember::ui::inspector::listScreen().buttons) {
            if (button.name == name) return true;
        }
        return false;
    }
};

} // namespace battlewindow
