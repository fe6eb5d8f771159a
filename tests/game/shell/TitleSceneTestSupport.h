// Helpers of the title and option tests: the save slot in a temp folder,
// sprite sheets of solid blocks (each frame its own colour, so a pixel read
// tells which picture is on top), the texts the screens ask for, and a
// director on a headless 960 x 640 view driven frame by frame on a fixed
// clock, with taps found by button name through the UI inspector.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/2d/SpriteTestSupport.h"
#include "ember/2d/TransitionScene.h"
#include "ember/base/EventKeyboard.h"
#include "ember/base/Value.h"
#include "ember/platform/FileUtils.h"
#include "ember/ui/UiInspector.h"
#include "game/SaveTestSupport.h"
#include "game/shell/GameScreens.h"
#include "game/shell/ScreenRouter.h"
#include "support/HeadlessScene.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace titletest {

struct Frame
{
    std::string name;
    int width;
    int height;
    std::uint8_t r, g, b;
};

// The sheet "<sheet>.plist" with its page "<sheet>.png": the frames laid
// side by side in rows, each a block of its colour.
inline void writeSheet(const std::string& folder, const std::string& sheet,
                       const std::vector<Frame>& frames)
{
    constexpr int kPageWidth = 2048;
    struct Placed
    {
        const Frame* frame;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = 0, y = 0, rowHeight = 0;
    for (const Frame& frame : frames) {
        if (x + frame.width > kPageWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        placed.push_back({&frame, x, y});
        x += frame.width;
        rowHeight = std::max(rowHeight, frame.height);
    }
    const int height = y + rowHeight;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPageWidth * height * 4), 0);
    ember::ValueMap frameMap;
    for (const Placed& p : placed) {
        for (int row = p.y; row < p.y + p.frame->height; ++row) {
            for (int column = p.x; column < p.x + p.frame->width; ++column) {
                std::uint8_t* pixel = &rgba[static_cast<std::size_t>((row * kPageWidth + column) * 4)];
                pixel[0] = p.frame->r;
                pixel[1] = p.frame->g;
                pixel[2] = p.frame->b;
                pixel[3] = 255;
            }
        }
        const std::string w = std::to_string(p.frame->width);
        const std::string h = std::to_string(p.frame->height);
        frameMap[p.frame->name] = ember::ValueMap{
            {"frame", "{{" + std::to_string(p.x) + "," + std::to_string(p.y) + "},{" + w + "," + h + "}}"},
            {"offset", "{0,0}"},
            {"sourceSize", "{" + w + "," + h + "}"}};
    }
    std::filesystem::create_directories(std::filesystem::path(folder) / std::filesystem::path(sheet).parent_path());
    const std::string base = folder + "/" + sheet;
    ASSERT_TRUE(ember::test::writePNG(base + ".png", kPageWidth, height, rgba));
    const std::string page = std::filesystem::path(sheet).filename().string() + ".png";
    ember::ValueMap plist{{"frames", ember::Value(frameMap)},
                          {"metadata", ember::ValueMap{{"format", 2}, {"textureFileName", page}}}};
    ASSERT_TRUE(ember::FileUtils::getInstance()->writeValueMapToFile(plist, base + ".plist"));
}

// The first node of the name under `root` (depth first), or null.
inline ember::Node* findNode(ember::Node* root, const std::string& name)
{
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (ember::Node* child : root->getChildren()) {
        if (ember::Node* found = findNode(child, name)) return found;
    }
    return nullptr;
}

// Colours of the pictures the tests read.
inline constexpr ember::test::Rgb kTitleBackground{0, 0, 128};
inline constexpr ember::test::Rgb kStartButton{200, 0, 0};

// The sheets of the title screen, the pop-ups and the option panel.
inline void writeShellSheets(const std::string& folder)
{
    writeSheet(folder, "ui/title",
               {{"titleBG.png", 960, 640, 0, 0, 128},
                {"titleSpr.png", 200, 60, 0, 160, 0},
                {"subTitleSpr.png", 200, 30, 0, 120, 0},
                {"titleEff.png", 100, 40, 60, 60, 0},
                {"copyright.png", 100, 20, 90, 90, 90},
                {"btn_startGameHD_n.png", 200, 60, 200, 0, 0},
                {"btn_startGameHD_s.png", 200, 60, 150, 0, 0},
                {"btn_moreGamesHD_n.png", 200, 50, 0, 0, 200},
                {"btn_moreGamesHD_s.png", 200, 50, 0, 0, 150}});
    std::vector<Frame> service;
    for (const char* name : {"btn_gameCenter", "btn_achieve", "btn_leader", "btn_cloudLoad", "btn_cloudSave"}) {
        service.push_back({std::string(name) + "_n.png", 72, 72, 0, 200, 200});
        service.push_back({std::string(name) + "_s.png", 72, 72, 0, 150, 150});
    }
    writeSheet(folder, "ui/gameCenter", service);
    writeSheet(folder, "ui/popUp",
               {{"popupLayerBG.png", 128, 96, 0, 0, 0},
                {"noticePopBG.png", 384, 300, 40, 50, 70},
                {"noticePopBG2.png", 520, 90, 30, 40, 60},
                {"arena_noticeBG.png", 520, 320, 50, 30, 60},
                {"3btnPopBG.png", 560, 320, 40, 50, 70},
                {"optionBG.png", 560, 420, 38, 49, 74},
                {"optionContents.png", 440, 260, 26, 34, 54},
                {"stopBG.png", 128, 96, 0, 0, 0}});
    writeSheet(folder, "ui/buttonList",
               {{"smallBtn_n.png", 100, 40, 58, 106, 208},
                {"smallBtn_s.png", 100, 40, 40, 80, 160},
                {"smallBtn_d.png", 100, 40, 80, 80, 80},
                {"btn_longBar_n.png", 420, 56, 74, 90, 122},
                {"btn_longBar_s.png", 420, 56, 60, 70, 100},
                {"btn_longBar_d.png", 420, 56, 80, 80, 80},
                {"btn_close_n.png", 64, 64, 192, 48, 48},
                {"btn_close_s.png", 64, 64, 150, 40, 40},
                {"btn_toggle_n.png", 100, 44, 58, 160, 64},
                {"btn_toggle_s.png", 100, 44, 122, 122, 128},
                {"popupLayerBG.png", 128, 96, 0, 0, 0}});
}

// The texts of the title screen, the option panel and the pop-ups.
inline std::vector<LocalString> shellTexts()
{
    std::vector<LocalString> texts;
    const std::pair<std::int32_t, const char*> english[] = {
        {10002, "Yes"},          {21338, "Cloud save failed"}, {21339, "Cloud load failed"},
        {30114, "Close"},        {30115, "Title"},             {30116, "World map"},
        {30117, "Paused"},       {30118, "Quit"},              {30119, "To the world map?"},
        {30120, "Quit the game?"}, {30121, "To the title?"},   {30125, "A battle is saved. Resume it?"},
        {30126, "Saving to the cloud"}, {30127, "Loading from the cloud"}, {30128, "Save to the cloud?"},
        {30129, "Load from the cloud?"},
    };
    for (const auto& [id, text] : english) texts.push_back({id, text, text, text});
    return texts;
}

// The save slot in a temp folder, the shell's sheets and texts, and a
// director on a 480 x 320 headless view showing the 960 x 640 design, run
// frame by frame on a fixed clock. Tests that need no drawing still get the
// director; they skip only where GL is missing.
class ShellTest : public gametest::SaveTest, public ember::test::HeadlessScene
{
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        gametest::FixtureTables tables = saveTables();
        for (const LocalString& text : shellTexts()) tables.texts.push_back(text);
        writeTables(tables);
        writeShellSheets(dir.path());
        copyFonts();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        std::string reason;
        if (!openScene(480, 320, &reason)) GTEST_SKIP() << reason;
        view->setDesignResolutionSize(960, 640, ember::ResolutionPolicy::SHOW_ALL);
        director->setTimeSource([this] { return clock; });
        clearScreenRegistry();
        registerGameScreens();
        // The exit scene would end the director under the test.
        registerScreen(ScreenId::Exit, {});
    }

    void TearDown() override
    {
        if (director && director->isPaused()) director->resume();
        clearScreenRegistry();
        closeScene();
        SaveTest::TearDown();
    }

    // The language font and the numbers font, from the system's DejaVu Sans
    // (the content build needs it too).
    void copyFonts()
    {
        const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (!std::filesystem::exists(font)) return;
        std::filesystem::create_directories(dir.file("fonts"));
        for (const char* name : {"fonts/NotoSansKR-Medium.otf", "fonts/Trebuchet MS Bold Italic.ttf"}) {
            std::filesystem::copy_file(font, dir.file(name), std::filesystem::copy_options::overwrite_existing);
        }
        ember::FileUtils::getInstance()->purgeCachedEntries();
    }

    // Drawn frames of 1/60 s on the test's clock.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            clock += std::chrono::microseconds(16667);
            director->mainLoop();
        }
    }
    void seconds(float time) { frames(static_cast<int>(time * 60.0f + 0.5f)); }

    // Puts the scene on screen and runs its first frame.
    void run(ember::Scene* scene)
    {
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        frames(1);
    }

    // Runs the scene of the screen, made through the router.
    void show(ScreenId screen)
    {
        ember::Scene* scene = createScreen(screen);
        ASSERT_NE(scene, nullptr);
        run(scene);
    }

    // The name of the scene on screen once a running fade has ended.
    std::string sceneAfterFade()
    {
        for (int i = 0; i < 120 && (director->getNextScene() || dynamic_cast<ember::TransitionScene*>(
                                                                     director->getRunningScene()));
             ++i) {
            frames(1);
        }
        ember::Scene* running = director->getRunningScene();
        return running ? running->getName() : "";
    }

    // The fade the director is switching to or running, or null.
    ember::TransitionScene* pendingFade() const
    {
        if (auto* next = dynamic_cast<ember::TransitionScene*>(director->getNextScene())) return next;
        return dynamic_cast<ember::TransitionScene*>(director->getRunningScene());
    }

    std::optional<ember::ui::inspector::TapButton> findButton(const std::string& name) const
    {
        for (const auto& button : ember::ui::inspector::listScreen().buttons) {
            if (button.name == name) return button;
        }
        return std::nullopt;
    }

    // Taps the centre of the named button as the platform would; false when
    // the screen lists no such button.
    bool tap(const std::string& name)
    {
        const auto button = findButton(name);
        if (!button) return false;
        const float scale = view->getScaleX();
        const ember::Vec2 centre((button->rect.x + button->rect.width / 2.0f) / scale,
                                 640.0f - (button->rect.y + button->rect.height / 2.0f) / scale);
        ember::test::Finger(view).tap(centre);
        return true;
    }

    void tapAt(const ember::Vec2& design) { ember::test::Finger(view).tap(design); }

    void pressBack()
    {
        ember::EventKeyboard released(ember::EventKeyboard::KeyCode::KEY_BACK, false);
        director->getEventDispatcher()->dispatchEvent(&released);
    }

    // The slot saved with the tutorial done (and, when asked, a battle in
    // progress at region 2, stage 3, wave 4), then dropped from memory so
    // that the title screen loads it.
    void writeProgress(bool battleInProgress)
    {
        UserData* slot = UserData::getInstance();
        slot->tutorialProgress = kTutorialFinished;
        ASSERT_TRUE(slot->save(kSaveKindSlot));
        if (battleInProgress) {
            game()->currentMapIndex = 2;
            game()->currentStage = 3;
            game()->currentWave = 4;
            slot->saveBattleProgress(120, 30, {});
            ASSERT_TRUE(slot->hasBattleProgress());
        }
        UserData::destroyInstance();
    }

    std::vector<std::string> musicCalls() const
    {
        std::vector<std::string> music;
        for (const std::string& call : services.calls) {
            if (call.rfind("music", 0) == 0 && call.rfind("music volume", 0) != 0) music.push_back(call);
        }
        return music;
    }

    int countCalls(const std::string& call) const
    {
        return static_cast<int>(std::count(services.calls.begin(), services.calls.end(), call));
    }

    ember::Director::Clock::time_point clock{};
};

} // namespace titletest
