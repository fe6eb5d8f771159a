// Helpers of the world map tests: the save-slot fixture with the texts the
// world map shows, the world map's sheets (frames of their real sizes on a
// small page, so that buttons can be tapped), a headless view at a design
// size, a fixed clock, and taps, drags and wheel turns sent through the
// view.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ember/2d/Director.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/base/EventCustom.h"
#include "ember/base/EventKeyboard.h"
#include "ember/platform/linux/MouseWheel.h"
#include "ember/ui/UiInspector.h"
#include "game/SaveTestSupport.h"
#include "game/router/ScreenRouter.h"
#include "game/ui/PopupTestSupport.h"
#include "game/ui/FormationTutorial.h"
#include "support/HeadlessScene.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace worldtest {

struct Frame
{
    std::string name;
    int width, height;
};

// The frames of one sheet, with "<name>_n", "_s" (and "_d") for buttons.
inline std::vector<Frame> withStates(const std::string& name, int width, int height, bool disabled = false)
{
    std::vector<Frame> frames = {{name + "_n.png", width, height}, {name + "_s.png", width, height}};
    if (disabled) frames.push_back({name + "_d.png", width, height});
    return frames;
}

inline void append(std::vector<Frame>& to, const std::vector<Frame>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

inline std::string numbered(const char* format, int n)
{
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// A design size the tests run at, and the size of the surface drawn into.
struct ScreenSize
{
    int width, height;
};

inline std::string sizeName(const ::testing::TestParamInfo<ScreenSize>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// Mouse-wheel notches sent as the window sends them.
inline void turnWheel(int notches)
{
    ember::MouseWheelScroll scroll;
    scroll.notches = notches;
    ember::EventCustom event(ember::kMouseWheelEvent);
    event.setUserData(&scroll);
    ember::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

class WorldTest : public gametest::SaveTest, public ember::test::HeadlessScene
{
protected:
    void SetUp() override { openWorld(ScreenSize{960, 640}); }

    void openWorld(ScreenSize size)
    {
        SaveTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        std::string reason;
        if (!openScene(size.width / 2, size.height / 2, &reason)) GTEST_SKIP() << reason;
        view->setDesignResolutionSize(static_cast<float>(size.width), static_cast<float>(size.height),
                                      ember::ResolutionPolicy::SHOW_ALL);
        director->setTimeSource([this] { return clock; });
        design = size;
        clearScreenRegistry();
        writeWorldTables();
        writeWorldSheets();
        user = UserData::getInstance();
        game()->localFolder = "local/en/";
    }

    void TearDown() override
    {
        closeScene();
        clearScreenRegistry();
        setFormationTutorialFactory({});
        ember::ui::inspector::setHint("");
        SaveTest::TearDown();
    }

    void writeWorldTables()
    {
        gametest::FixtureTables tables = saveTables();
        tables.texts.push_back({10002, "Yes", "Ne", "Hai"});
        tables.texts.push_back({21260, "Greenmarch", "Greenmarch", "Greenmarch"});
        tables.texts.push_back({21341, "The Deep", "The Deep", "The Deep"});
        tables.texts.push_back({30121, "Back to the title?", "", ""});
        tables.texts.push_back({30130, "Skip the tutorial?", "", ""});
        tables.texts.push_back({33001, "Welcome, commander.", "", ""});
        tables.texts.push_back({33002, "Open the formation.", "", ""});
        tables.texts.push_back({33003, "Drag a unit.", "", ""});
        tables.texts.push_back({33004, "Well done.", "", ""});
        writeTables(tables);
    }

    // A sheet of plain pictures at `name` (without extension).
    void writeSheet(const std::string& name, const std::vector<Frame>& frames)
    {
        std::vector<popuptest::Frame> plain;
        for (const Frame& frame : frames) plain.push_back({frame.name.c_str(), frame.width, frame.height});
        popuptest::writeSheetInto(dir.path(), name, plain);
    }

    // Frames of one size share their place on the test's page, so the
    // frames a test tells apart have sizes of their own.
    void writeWorldSheets()
    {
        std::vector<Frame> worldMap = {{"title_worldMap.png", 320, 56}, {"rankPoint.png", 200, 40},
                                       {"maxEtherSpr.png", 240, 44},    {"btn_arena_glow.png", 176, 176},
                                       {"worldMap.png", 2000, 1600},    {"worldMap_blur.png", 500, 400},
                                       {"stageStarSpr.png", 20, 20},    {"clearedSpr.png", 40, 40},
                                       {"stateBG.png", 760, 636},       {"stageNameBar.png", 320, 56},
                                       {"libertedSpr.png", 41, 41},     {"engageSpr.png", 64, 64}};
        append(worldMap, withStates("btn_arena", 160, 160));
        append(worldMap, withStates("btn_state", 220, 80));
        append(worldMap, withStates("btn_selectStage", 56, 56, true));
        for (int region = 1; region <= 14; ++region) worldMap.push_back({numbered("map_%02d.png", region), 560, 460});
        for (int i = 0; i < 17; ++i) worldMap.push_back({numbered("flag%02d.png", i), 32, 40});
        writeSheet("ui/worldMap", worldMap);

        std::vector<Frame> parts;
        for (int region = 1; region <= 15; ++region) parts.push_back({numbered("mapPart_%02d.png", region), 2000, 1600});
        writeSheet("ui/worldMapParts", parts);

        std::vector<Frame> service;
        for (const char* name : {"btn_gameCenter", "btn_achieve", "btn_leader"}) append(service, withStates(name, 72, 72));
        writeSheet("ui/gameCenter", service);

        std::vector<Frame> buttons = {{"titleBG_top.png", 40, 84}, {"blackBG.png", 128, 128},
                                      {"selectCursor.png", 40, 40}, {"warfundsBar.png", 260, 40}};
        append(buttons, withStates("btn_shot", 200, 64));
        append(buttons, withStates("btn_close", 64, 64));
        append(buttons, withStates("btn_setting", 64, 64));
        for (const popuptest::Frame& frame : popuptest::buttonFrames()) {
            buttons.push_back({frame.name, frame.width, frame.height});
        }
        writeSheet("ui/buttonList", buttons);

        writeSheet("ui/tutorial", {{"tutorialPopBG.png", 770, 120},
                                   {"tutorialPopBG2.png", 240, 184},
                                   {"tutorialArrow.png", 96, 64},
                                   {"tutorialAccent.png", 97, 97},
                                   {"tutorialMacroMove.png", 300, 180}});
        std::vector<Frame> grades = {{"grade_vagabond.png", 96, 96}};
        for (int n = 1; n <= 6; ++n) {
            for (const char* metal : {"bronze", "silver", "golden"}) {
                grades.push_back({std::string("grade_") + metal + numbered("%02d.png", n), 96, 96});
            }
        }
        writeSheet("ui/rankGrade", grades);
        popuptest::writeSheetInto(dir.path(), "ui/popUp", popuptest::popupFrames());
        writeSheet("local/en/btnTitle", {{"local_formation.png", 200, 64}});
    }

    // Drawn frames of `seconds` each on the test's clock.
    void frames(int count, double seconds = 1.0 / 60.0)
    {
        for (int i = 0; i < count; ++i) {
            clock += std::chrono::duration_cast<ember::Director::Clock::duration>(
                std::chrono::duration<double>(seconds));
            director->mainLoop();
        }
    }

    ember::test::Finger finger(intptr_t id = 1) const { return ember::test::Finger(view, id); }

    // Several fingers in one event, as the platform reports fingers that
    // move together; points in design coordinates.
    void fingers(void (ember::GLView::*handler)(int, intptr_t[], float[], float[]), std::vector<ember::Vec2> at)
    {
        std::vector<intptr_t> ids;
        std::vector<float> xs;
        std::vector<float> ys;
        for (std::size_t i = 0; i < at.size(); ++i) {
            ids.push_back(static_cast<intptr_t>(i + 1));
            xs.push_back(at[i].x * view->getScaleX());
            ys.push_back((static_cast<float>(design.height) - at[i].y) * view->getScaleY());
        }
        (view->*handler)(static_cast<int>(at.size()), ids.data(), xs.data(), ys.data());
    }

    void pressBack()
    {
        ember::EventKeyboard press(ember::EventKeyboard::KeyCode::KEY_BACK, true);
        director->getEventDispatcher()->dispatchEvent(&press);
        ember::EventKeyboard release(ember::EventKeyboard::KeyCode::KEY_BACK, false);
        director->getEventDispatcher()->dispatchEvent(&release);
    }

    // The named button of the running screen, tapped at its centre; false
    // when the screen lists no such button.
    bool tapButton(const std::string& name)
    {
        const ember::ui::inspector::ScreenListing listing = ember::ui::inspector::listScreen();
        for (const auto& button : listing.buttons) {
            if (button.name != name) continue;
            const float x = static_cast<float>(button.rect.x) + static_cast<float>(button.rect.width) / 2;
            const float y = static_cast<float>(button.rect.y) + static_cast<float>(button.rect.height) / 2;
            intptr_t id = 1;
            float xs[] = {x};
            float ys[] = {y};
            view->handleTouchesBegin(1, &id, xs, ys);
            view->handleTouchesEnd(1, &id, xs, ys);
            return true;
        }
        return false;
    }

    bool listsButton(const std::string& name)
    {
        for (const auto& button : ember::ui::inspector::listScreen().buttons) {
            if (button.name == name) return true;
        }
        return false;
    }

    // The running scene's name once a transition has finished.
    std::string runningSceneName()
    {
        ember::Scene* scene = director->getRunningScene();
        return scene ? scene->getName() : "";
    }

    // The slot as the save file holds it, read without touching the one in
    // use.
    SaveSlot savedSlot() const
    {
        const SaveFileBytes file = readSaveFile(slotPath());
        EXPECT_EQ(file.status, SaveFileBytes::Status::kRead);
        return decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr).slot;
    }

    std::vector<std::string> takeCalls()
    {
        std::vector<std::string> taken;
        taken.swap(services.calls);
        return taken;
    }

    ember::Director::Clock::time_point clock{};
    ScreenSize design{960, 640};
    UserData* user = nullptr;
};

} // namespace worldtest
