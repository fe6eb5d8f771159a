// Helpers of the pop-up tests: a 960 x 640 screen on the headless view with
// a host layer that records the taps reaching it, the pop-up and button
// sheets as plain pictures of their real sizes, a clock stepped 1/60 s a
// frame, and fingers that tap design points.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ember/2d/Scene.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteTestSupport.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItem.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/base/Value.h"
#include "game/GameTestSupport.h"
#include "game/ui/PopupLayer.h"
#include "support/HeadlessScene.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace popuptest {

using ember::Vec2;

struct Frame
{
    const char* name;
    int width;
    int height;
};

// The frames the pop-up uses, at the sizes of the game's art.
inline const std::vector<Frame>& popupFrames()
{
    static const std::vector<Frame> frames = {
        {"popupLayerBG.png", 128, 96},   {"noticePopBG.png", 384, 300},    {"noticePopBG2.png", 370, 200},
        {"arena_noticeBG.png", 520, 320}, {"3btnPopBG.png", 560, 320},      {"btn_arenaOK_n.png", 180, 60},
        {"btn_arenaOK_s.png", 180, 60},   {"btn_random_n.png", 64, 52},     {"btn_random_s.png", 64, 52},
        {"rankupArrowBG.png", 320, 96},
    };
    return frames;
}

inline const std::vector<Frame>& buttonFrames()
{
    static const std::vector<Frame> frames = {{"smallBtn_n.png", 100, 40}, {"smallBtn_s.png", 100, 40}};
    return frames;
}

// The screen's centre, where hosts put their pop-up.
const Vec2 kCentre(480, 320);
// Buttons of the notice-sized box (384 x 300) resting at the centre: its
// corner is at (288, 170), the button menu 194, 44 in from it.
const Vec2 kNoticeOk(482, 214);
const Vec2 kQuestionNo(408, 214);
const Vec2 kQuestionYes(556, 214);
// Far from any button of any box.
const Vec2 kScreenCorner(40, 40);

// A sheet of plain pictures: `name` + ".png" and ".plist" under `root`,
// every frame at the page's corner, the page one flat colour.
inline void writeSheetInto(const std::string& root, const std::string& name, const std::vector<Frame>& sheetFrames,
                           ember::test::Rgb colour = {90, 90, 90})
{
    const std::filesystem::path plist = std::filesystem::path(root) / (name + ".plist");
    std::filesystem::create_directories(plist.parent_path());
    // The page holds the largest frame.
    int pageWidth = 1024;
    int pageHeight = 1024;
    for (const Frame& frame : sheetFrames) {
        pageWidth = std::max(pageWidth, frame.width);
        pageHeight = std::max(pageHeight, frame.height);
    }
    ASSERT_TRUE(ember::test::writeSolidPNG((std::filesystem::path(root) / (name + ".png")).string(), pageWidth, pageHeight,
                                           static_cast<std::uint8_t>(colour.r), static_cast<std::uint8_t>(colour.g),
                                           static_cast<std::uint8_t>(colour.b)));
    ember::ValueMap frameMap;
    for (const Frame& frame : sheetFrames) {
        const std::string size = std::to_string(frame.width) + "," + std::to_string(frame.height);
        frameMap[frame.name] = ember::ValueMap{{"frame", "{{0,0},{" + size + "}}"},
                                               {"offset", "{0,0}"},
                                               {"sourceSize", "{" + size + "}"}};
    }
    const std::string page = std::filesystem::path(name).filename().string() + ".png";
    ember::ValueMap sheet{{"frames", ember::Value(frameMap)},
                          {"metadata", ember::ValueMap{{"format", 2}, {"textureFileName", page}}}};
    ASSERT_TRUE(ember::FileUtils::getInstance()->writeValueMapToFile(sheet, plist.string()));
}

class PopupTest : public gametest::GameTest, public ember::test::HeadlessScene
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        std::string reason;
        if (!openScene(480, 320, &reason)) GTEST_SKIP() << reason;
        view->setDesignResolutionSize(960, 640, ember::ResolutionPolicy::SHOW_ALL);
        director->setTimeSource([this] { return clock; });
        writeSheet("ui/popUp", popupFrames());
        writeSheet("ui/buttonList", buttonFrames());

        scene = ember::Scene::create();
        host = ember::Layer::create();
        scene->addChild(host);
        // A screen-wide button of the host: taps that reach the screen.
        ember::MenuItem* under = ember::MenuItem::create([this](ember::Ref*) { ++hostTaps; });
        under->setContentSize(ember::Size(960, 640));
        // A menu's origin is the window's centre.
        under->setPosition(Vec2::ZERO);
        host->addChild(ember::Menu::create(under), 0);
        director->runWithScene(scene);
        frames(1);
    }

    void TearDown() override
    {
        for (PopupLayer* popup : shown) popup->release();
        shown.clear();
        if (view) closeScene();
        GameTest::TearDown();
    }

    void writeSheet(const std::string& name, const std::vector<Frame>& sheetFrames)
    {
        writeSheetInto(dir.path(), name, sheetFrames);
    }

    // As hosts show a pop-up: at the centre, z-order 1000. The test holds
    // it, so it can be looked at after it left.
    PopupLayer* show(PopupLayer* popup)
    {
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        popup->retain();
        shown.push_back(popup);
        popup->setPosition(kCentre);
        host->addChild(popup, kPopupZOrder);
        return popup;
    }

    // Drawn frames of 1/60 s on the test's clock.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock += std::chrono::microseconds(16667);
            director->mainLoop();
        }
    }
    void seconds(float duration) { frames(static_cast<int>(duration * 60.0f + 0.5f)); }

    void tap(const Vec2& at) { ember::test::Finger(view).tap(at); }

    // A callback that counts its calls and keeps the item it got.
    PopupLayer::Callback counting(int& count, ember::Ref** sender = nullptr)
    {
        return [&count, sender](ember::Ref* item) {
            ++count;
            if (sender) *sender = item;
        };
    }

    static bool onStage(const PopupLayer* popup) { return popup->getParent() != nullptr; }

    ember::Director::Clock::time_point clock{};
    ember::Scene* scene = nullptr;
    ember::Layer* host = nullptr;
    int hostTaps = 0;
    std::vector<PopupLayer*> shown;
};

} // namespace popuptest
