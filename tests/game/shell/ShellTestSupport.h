// Helpers of the shell's tests: the director on a small headless view with
// the 960 x 640 design area, a clock advanced by fixed frames, the screens
// registered, the save folder in the test's temp folder, and a record of
// the scenes that became the running one with the time they did (a
// transition as "-> <incoming scene>").
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/2d/TransitionScene.h"
#include "ember/platform/FileUtils.h"
#include "ember/renderer/TextureCache.h"
#include "ember/base/EventKeyboard.h"
#include "game/GameTestSupport.h"
#include "game/app/DesignResolution.h"
#include "game/app/GameScreens.h"
#include "game/platform/GameKitHelper.h"
#include "game/platform/UsageReports.h"
#include "game/router/ScreenRouter.h"
#include "game/save/SaveFiles.h"
#include "game/save/UserData.h"
#include "support/HeadlessScene.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace shelltest {

struct SceneEntry
{
    std::string name;
    double seconds;
};

class ShellTest : public gametest::GameTest, public ember::test::HeadlessScene
{
protected:
    // Frames of 1/60 s unless a test asks for coarser ones.
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override
    {
        GameTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        setSaveFolder(dir.file("save"));
        clearScreenViewReports();
        // The settings and tables as the launch leaves them; their volume
        // calls are not the screens'.
        game();
        services.calls.clear();
        std::string reason;
        if (!openScene(96, 64, &reason)) GTEST_SKIP() << reason;
        view->setDesignResolutionSize(960, 640, ember::ResolutionPolicy::SHOW_ALL);
        director->setTimeSource([this] { return _clock; });
        registerGameScreens();
    }

    void TearDown() override
    {
        if (_lastRunning) _lastRunning->release();
        _lastRunning = nullptr;
        closeScene();
        clearScreenRegistry();
        UserData::destroyInstance();
        GameKitHelper::destroyInstance();
        setSaveFolder("");
        GameTest::TearDown();
    }

    // The tables and art the build generates, and a new save slot.
    void useContentPack()
    {
        ember::FileUtils::getInstance()->setDefaultResourceRootPath(std::string(GAME_CONTENT_DIR) + "/");
        ember::FileUtils::getInstance()->purgeCachedEntries();
        GameData::destroyInstance();
        UserData::destroyInstance();
        ASSERT_TRUE(game()->dataTablesLoaded()) << game()->dataTablesError();
    }

    // Starts the screen as the running scene, at time 0.
    void start(ScreenId screen)
    {
        ember::Scene* scene = createScreen(screen);
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        frame();
    }

    // One drawn frame of `seconds` on the test's clock, once the loader
    // thread has decoded the pictures asked for: the screens then see their
    // art arrive at the same frame however busy the machine.
    void frame(double seconds = kFrame)
    {
        director->getTextureCache()->waitUntilDecoded();
        _clock += std::chrono::duration_cast<ember::Director::Clock::duration>(
            std::chrono::duration<double>(seconds));
        _seconds += seconds;
        director->mainLoop();
        noteRunningScene();
    }

    // Frames until the clock reads `seconds` since the start.
    void runUntil(double seconds, double step = kFrame)
    {
        while (_seconds + step / 2.0 < seconds) frame(step);
    }
    void runFor(double seconds, double step = kFrame) { runUntil(_seconds + seconds, step); }

    double now() const { return _seconds; }
    std::string runningName() const
    {
        ember::Scene* running = director->getRunningScene();
        return running ? running->getName() : "";
    }
    // The layer of the running scene of a kind (null when another runs).
    template <typename Layer>
    Layer* runningLayer() const
    {
        ember::Scene* running = director->getRunningScene();
        if (!running) return nullptr;
        for (ember::Node* child : running->getChildren()) {
            if (auto* layer = dynamic_cast<Layer*>(child)) return layer;
        }
        return nullptr;
    }

    // A tap anywhere on the open screen.
    void tap() { ember::test::Finger(view).tap(ember::Vec2(480, 320)); }
    void backKey()
    {
        ember::EventKeyboard released(ember::EventKeyboard::KeyCode::KEY_BACK, false);
        director->getEventDispatcher()->dispatchEvent(&released);
    }

    // The time the scene (or "-> scene" for a transition to it) was first
    // seen running; -1 when never.
    double enteredAt(const std::string& name) const
    {
        for (const SceneEntry& entry : scenes) {
            if (entry.name == name) return entry.seconds;
        }
        return -1.0;
    }
    std::vector<std::string> sceneNames() const
    {
        std::vector<std::string> names;
        for (const SceneEntry& entry : scenes) names.push_back(entry.name);
        return names;
    }

    int count(const std::string& call) const
    {
        return static_cast<int>(std::count(services.calls.begin(), services.calls.end(), call));
    }

    std::vector<SceneEntry> scenes;

private:
    void noteRunningScene()
    {
        ember::Scene* running = director->getRunningScene();
        if (!running || running == _lastRunning) return;
        // Held until the next change, so that no later scene can take its
        // address.
        running->retain();
        if (_lastRunning) _lastRunning->release();
        _lastRunning = running;
        auto* transition = dynamic_cast<ember::TransitionScene*>(running);
        const std::string name
            = transition ? "-> " + transition->getInScene()->getName() : running->getName();
        scenes.push_back({name, std::round(_seconds * 1000.0) / 1000.0});
    }

    ember::Director::Clock::time_point _clock {};
    double _seconds = 0.0;
    ember::Scene* _lastRunning = nullptr;
};

// The window sizes of the devices and desktops the game is played on.
inline const ember::Size kPlayedWindowSizes[] = {{960, 640}, {1136, 640}, {1024, 768}, {1280, 800}, {1920, 1080}};

inline std::string windowSizeName(const ::testing::TestParamInfo<ember::Size>& info)
{
    return std::to_string(static_cast<int>(info.param.width)) + "x" + std::to_string(static_cast<int>(info.param.height));
}

// The screens with the content pack, laid out for a window of the size the
// test is given: `design` is the design area the game picks for it.
class WindowSizeTest : public ShellTest, public ::testing::WithParamInterface<ember::Size>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        useContentPack();
        if (HasFatalFailure()) return;
        design = designResolutionFor(GetParam());
        view->setDesignResolutionSize(design.width, design.height, ember::ResolutionPolicy::SHOW_ALL);
    }

    ember::Size design;
};

} // namespace shelltest
