// Helpers of the title and option tests, over the shell's fixture (headless
// view with the 960 x 640 design, fixed clock, screens registered, save
// folder in the temp folder): the title sheet in blocks of their own colour
// (so a pixel read tells which picture is on top), the pop-up, button and
// panel sheets, the texts and fonts the screens ask for, the save slot with
// progress, and taps found by button name through the UI inspector.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/ui/PopupTestSupport.h"
#include "ShellTestSupport.h"
#include "ember/2d/SpriteTestSupport.h"
#include "ember/base/Value.h"
#include "ember/platform/FileUtils.h"
#include "ember/ui/UiInspector.h"
#include "game/SaveTestSupport.h"

namespace titletest {

struct ColouredFrame
{
    std::string name;
    int width;
    int height;
    ember::test::Rgb colour;
};

// The sheet "<sheet>.plist" with its page "<sheet>.png" under `root`: the
// frames side by side, each a block of its colour.
inline void writeColouredSheet(const std::string& root, const std::string& sheet,
                               const std::vector<ColouredFrame>& frames)
{
    int width = 0, height = 0;
    for (const ColouredFrame& frame : frames) {
        width += frame.width;
        height = std::max(height, frame.height);
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 0);
    ember::ValueMap frameMap;
    int x = 0;
    for (const ColouredFrame& frame : frames) {
        for (int row = 0; row < frame.height; ++row) {
            for (int column = x; column < x + frame.width; ++column) {
                std::uint8_t* pixel = &rgba[static_cast<std::size_t>((row * width + column) * 4)];
                pixel[0] = static_cast<std::uint8_t>(frame.colour.r);
                pixel[1] = static_cast<std::uint8_t>(frame.colour.g);
                pixel[2] = static_cast<std::uint8_t>(frame.colour.b);
                pixel[3] = 255;
            }
        }
        const std::string size = std::to_string(frame.width) + "," + std::to_string(frame.height);
        frameMap[frame.name] = ember::ValueMap{{"frame", "{{" + std::to_string(x) + ",0},{" + size + "}}"},
                                               {"offset", "{0,0}"},
                                               {"sourceSize", "{" + size + "}"}};
        x += frame.width;
    }
    const std::filesystem::path plist = std::filesystem::path(root) / (sheet + ".plist");
    std::filesystem::create_directories(plist.parent_path());
    ASSERT_TRUE(ember::test::writePNG((std::filesystem::path(root) / (sheet + ".png")).string(), width, height, rgba));
    const std::string page = std::filesystem::path(sheet).filename().string() + ".png";
    ember::ValueMap plistMap{{"frames", ember::Value(frameMap)},
                             {"metadata", ember::ValueMap{{"format", 2}, {"textureFileName", page}}}};
    ASSERT_TRUE(ember::FileUtils::getInstance()->writeValueMapToFile(plistMap, plist.string()));
}

// Colours of the pictures the tests read.
inline constexpr ember::test::Rgb kTitleBackground{0, 0, 128};
inline constexpr ember::test::Rgb kStartButton{200, 0, 0};

// The sheets of the title screen, the pop-ups and the option panel.
inline void writeShellSheets(const std::string& root)
{
    writeColouredSheet(root, "ui/title",
                       {{"titleBG.png", 960, 640, kTitleBackground},
                        {"titleSpr.png", 200, 60, {0, 160, 0}},
                        {"subTitleSpr.png", 200, 30, {0, 120, 0}},
                        {"titleEff.png", 100, 40, {60, 60, 0}},
                        {"copyright.png", 100, 20, {90, 90, 90}},
                        {"btn_startGameHD_n.png", 200, 60, kStartButton},
                        {"btn_startGameHD_s.png", 200, 60, {150, 0, 0}},
                        {"btn_moreGamesHD_n.png", 200, 50, {0, 0, 200}},
                        {"btn_moreGamesHD_s.png", 200, 50, {0, 0, 150}}});
    using popuptest::Frame;
    popuptest::writeSheetInto(root, "ui/gameCenter",
                              {{"btn_gameCenter_n.png", 72, 72}, {"btn_gameCenter_s.png", 72, 72},
                               {"btn_achieve_n.png", 72, 72},    {"btn_achieve_s.png", 72, 72},
                               {"btn_leader_n.png", 72, 72},     {"btn_leader_s.png", 72, 72},
                               {"btn_cloudLoad_n.png", 72, 72},  {"btn_cloudLoad_s.png", 72, 72},
                               {"btn_cloudSave_n.png", 72, 72},  {"btn_cloudSave_s.png", 72, 72}});
    std::vector<Frame> popUp = popuptest::popupFrames();
    popUp.insert(popUp.end(), {{"optionBG.png", 560, 420}, {"optionContents.png", 440, 260}, {"stopBG.png", 128, 96}});
    popuptest::writeSheetInto(root, "ui/popUp", popUp);
    std::vector<Frame> buttons = popuptest::buttonFrames();
    buttons.insert(buttons.end(), {{"btn_longBar_n.png", 420, 56},
                                   {"btn_longBar_s.png", 420, 56},
                                   {"btn_longBar_d.png", 420, 56},
                                   {"btn_close_n.png", 64, 64},
                                   {"btn_close_s.png", 64, 64},
                                   {"btn_toggle_n.png", 100, 44},
                                   {"btn_toggle_s.png", 100, 44},
                                   {"popupLayerBG.png", 128, 96}});
    popuptest::writeSheetInto(root, "ui/buttonList", buttons);
}

// The texts of the title screen, the option panel and the pop-ups.
inline std::vector<LocalString> shellTexts()
{
    std::vector<LocalString> texts;
    const std::pair<std::int32_t, const char*> english[] = {
        {10002, "Yes"},
        {21338, "Cloud save failed"},
        {21339, "Cloud load failed"},
        {21378, "Part of your save was left out"},
        {21390, "An earlier copy was loaded"},
        {30114, "Close"},
        {30115, "Title"},
        {30116, "World map"},
        {30117, "Paused"},
        {30118, "Quit"},
        {30119, "To the world map?"},
        {30120, "Quit the game?"},
        {30121, "To the title?"},
        {30125, "A battle is saved. Resume it?"},
        {30126, "Saving to the cloud"},
        {30127, "Loading from the cloud"},
        {30128, "Save to the cloud?"},
        {30129, "Load from the cloud?"},
        {30410, "First Class Change"},
        {30411, "First Hire"},
        {30419, "Deepest Wave"},
    };
    for (const auto& [id, text] : english) texts.push_back({id, text, text, text});
    return texts;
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

// The tables a new game needs (its starting items, classes and names).
struct NewGameTables : gametest::SaveTest
{
    using SaveTest::saveTables;
};

// The shell's fixture with the title's sheets, texts and fonts.
class TitleTest : public shelltest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        gametest::FixtureTables tables = NewGameTables::saveTables();
        for (const LocalString& text : shellTexts()) tables.texts.push_back(text);
        writeTables(tables);
        writeShellSheets(dir.path());
        copyFonts();
        GameData::destroyInstance();
        game();
        services.calls.clear();
    }

    void TearDown() override
    {
        if (director && director->isPaused()) director->resume();
        ShellTest::TearDown();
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

    // Puts the scene on screen and runs its first frame.
    void run(ember::Scene* scene)
    {
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        frame();
    }

    // Runs the scene of the screen, made through the router.
    void show(ScreenId screen)
    {
        ember::Scene* scene = createScreen(screen);
        ASSERT_NE(scene, nullptr);
        run(scene);
    }

    // The name of the scene on screen once a fade under way has ended.
    std::string sceneAfterFade()
    {
        // A screen that waits for its next screen's pictures (decoded on the
        // loader thread at its own pace) fades once they are in.
        for (int i = 0; i < 2000 && !pendingFade(); ++i) frame();
        for (int i = 0; i < 120 && pendingFade(); ++i) frame();
        return runningName();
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
    using ShellTest::tap;
    void tapAt(const ember::Vec2& design) { ember::test::Finger(view).tap(design); }

    // The slot saved with the tutorial done (and, when asked, a battle in
    // progress, by default at region 2, stage 3, wave 4), then dropped from
    // memory so that the title screen loads it.
    void writeProgress(bool battleInProgress, std::int32_t region = 2, std::int32_t stage = 3, std::int32_t wave = 4)
    {
        UserData* slot = UserData::getInstance();
        slot->tutorialProgress = kTutorialFinished;
        ASSERT_TRUE(slot->save(kSaveKindSlot));
        if (battleInProgress) {
            game()->currentMapIndex = region;
            game()->currentStage = stage;
            game()->currentWave = wave;
            slot->saveBattleProgress(120, 30, {});
            ASSERT_TRUE(slot->hasBattleProgress());
        }
        UserData::destroyInstance();
    }

    // The slot as a fresh start of the game finds it.
    UserData* reload()
    {
        UserData::destroyInstance();
        return UserData::getInstance();
    }

    // Every call about the music track, in order.
    std::vector<std::string> musicCalls(const std::vector<std::string>& calls) const
    {
        std::vector<std::string> music;
        for (const std::string& call : calls) {
            if (call.rfind("music ", 0) == 0 && call.rfind("music volume", 0) != 0) music.push_back(call);
        }
        return music;
    }
    std::vector<std::string> musicCalls() const { return musicCalls(services.calls); }
};

} // namespace titletest
