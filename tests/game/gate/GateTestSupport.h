// Helpers of the dungeon gate's tests: the save slot in a temp folder, the
// texts and items the gate shows, sprite sheets whose frames have the sizes
// the layout needs, and the gate run by the director on a headless view
// (960 x 640 points) on a fixed clock, tapped through the view by button
// name (the UI inspector's listing) or at a point.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ember/2d/EventDispatcher.h"
#include "ember/2d/Scene.h"
#include "ember/2d/SpriteTestSupport.h"
#include "ember/2d/TransitionScene.h"
#include "ember/2d/text/Label.h"
#include "ember/base/EventKeyboard.h"
#include "ember/base/Value.h"
#include "ember/ui/UiInspector.h"
#include "game/SaveTestSupport.h"
#include "game/app/GameScreens.h"
#include "game/gate/DungeonGateScene.h"
#include "game/router/ScreenRouter.h"
#include "game/ui/PopupLayer.h"
#include "support/HeadlessScene.h"
#include "tests/ember/2d/ViewTouchTestSupport.h"

namespace gatetest {

using ember::Vec2;

// The texts the gate's tests read.
inline std::vector<LocalString> gateTexts()
{
    std::vector<LocalString> texts = {
        {10002, "Yes", "Ne", "Hai"},
        {21260, "Greenmarch", "Greenmarch", "Greenmarch"},
        {21341, "Abyss", "Abyss", "Abyss"},
        {21286, "Price: %d", "Price: %d", "Price: %d"},
        {21287, "No room left", "No room left", "No room left"},
        {21288, "Not enough gold", "Not enough gold", "Not enough gold"},
        {21289, "Not enough gold to hire", "Not enough gold to hire", "Not enough gold to hire"},
        {21291, "Buy %s for %d?", "Buy %s for %d?", "Buy %s for %d?"},
        {21292, "Every code is learned", "Every code is learned", "Every code is learned"},
        {21293, "Learn %s for %d?", "Learn %s for %d?", "Learn %s for %d?"},
        {21294, "Hire %s for %d?", "Hire %s for %d?", "Hire %s for %d?"},
        {21295, "The %s %s joins", "The %s %s joins", "The %s %s joins"},
        {21296, "The slot is full", "The slot is full", "The slot is full"},
        {21297, "No unit in the formation", "No unit in the formation", "No unit in the formation"},
        {21345, "The formation costs too much", "The formation costs too much", "The formation costs too much"},
        {21377, "Not saved; try again", "Not saved; try again", "Not saved; try again"},
        {21299, "Accessories", "Accessories", "Accessories"},
        {30001, "None", "None", "None"},
    };
    for (int group = 3; group <= 12; ++group) {
        const std::string name = "Weapons " + std::to_string(group);
        texts.push_back({21247 + group, name, name, name});
    }
    for (int page = 1; page <= 30; ++page) {
        const std::string title = "Title " + std::to_string(page);
        const std::string body = "Body " + std::to_string(page);
        texts.push_back({31000 + page, title, title, title});
        texts.push_back({31100 + page, body, body, body});
    }
    return texts;
}

// Frame sizes of the layout's pictures; every other frame is 32 x 32.
inline const std::map<std::string, ember::Size>& frameSizes()
{
    static const std::map<std::string, ember::Size> sizes = {
        {"btn_shot_n.png", {120, 60}},        {"btn_shot_s.png", {120, 60}},
        {"btn_longBar_n.png", {300, 56}},     {"btn_longBar_s.png", {300, 56}},
        {"dungeonGateBG.png", {356, 560}},    {"titleBG_top.png", {52, 28}},
        {"btn_dungeonGate_n.png", {350, 260}}, {"btn_dungeonGate_s.png", {350, 260}},
        {"bless_BG.png", {240, 222}},         {"bless_toggleBG.png", {200, 86}},
        {"bless_toggle_on.png", {100, 60}},   {"bless_toggle_off.png", {100, 60}},
        {"btn_checkToggle_n.png", {40, 40}},  {"btn_checkToggle_s.png", {40, 40}},
        {"btn_itemBox_n.png", {80, 80}},      {"btn_itemBox_s.png", {80, 80}},
        {"blankSelectBtn.png", {100, 100}},   {"itemTable.png", {860, 150}},
        {"itemInfoBG.png", {290, 220}},       {"itemInfoBG2.png", {290, 220}},
        {"macroShopBtn_n.png", {600, 56}},    {"macroShopBtn_s.png", {600, 56}},
        {"macroShopBtn_d.png", {600, 56}},    {"btn_nextSelect_n.png", {60, 80}},
        {"btn_nextSelect_s.png", {60, 80}},   {"btn_nextSelect_d.png", {60, 80}},
        {"selectHire_front.png", {120, 120}}, {"popupLayerBG.png", {100, 100}},
        {"hireBoard.png", {250, 256}},        {"hireInfoPop.png", {256, 120}},
        {"hireDialogPop.png", {232, 172}},    {"invenFullBox.png", {236, 92}},
        {"smallBtn_n.png", {120, 50}},        {"smallBtn_s.png", {120, 50}},
        {"noticePopBG.png", {400, 260}},      {"noticePopBG2.png", {400, 200}},
    };
    return sizes;
}

// Every frame the gate and its pop-ups name, by sheet.
inline const std::map<std::string, std::vector<std::string>>& sheetFrames()
{
    static const std::map<std::string, std::vector<std::string>> sheets = {
        {"ui/dungeonGate.plist",
         {"title_gate.png", "titleBG_top.png", "gateBG.png", "dungeonGateBG.png", "btn_dungeonGate_n.png",
          "btn_dungeonGate_s.png", "btn_dungeonGate_glow.png", "bless_BG.png", "bless_blackBox.png",
          "bless_toggleBG.png", "bless_toggle_on.png", "bless_toggle_off.png", "invenFullBox.png",
          "newDialogSpr.png", "itemTable.png", "itemInfoBG.png", "itemInfoBG2.png", "selectCursor.png",
          "macroShopBtn_n.png", "macroShopBtn_s.png", "macroShopBtn_d.png", "selectHire_front.png",
          "selectHire_back.png", "hireBoard.png", "hireInfoPop.png", "hireDialogPop.png"}},
        {"ui/buttonList.plist",
         {"btn_shot_n.png", "btn_shot_s.png", "btn_longBar_n.png", "btn_longBar_s.png", "btn_itemBox_n.png",
          "btn_itemBox_s.png", "blankSelectBtn.png", "btn_nextSelect_n.png", "btn_nextSelect_s.png",
          "btn_nextSelect_d.png", "btn_checkToggle_n.png", "btn_checkToggle_s.png", "warfundsBar.png",
          "smallBtn_n.png", "smallBtn_s.png"}},
        {"ui/popUp.plist", {"popupLayerBG.png", "noticePopBG.png", "noticePopBG2.png"}},
        {"local/en/btnTitle.plist",
         {"local_formation.png", "local_world.png", "local_back.png", "local_buy.png", "local_hire.png",
          "local_enter.png"}},
    };
    return sheets;
}

class GateTest : public gametest::SaveTest, public ember::test::HeadlessScene
{
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        if (!glAvailable) GTEST_SKIP() << glUnavailableReason;
        std::string reason;
        if (!openScene(480, 320, &reason)) GTEST_SKIP() << reason;
        view->setDesignResolutionSize(960, 640, ember::ResolutionPolicy::SHOW_ALL);
        director->setTimeSource([this] { return clock; });
        writeTables(gateTables());
        writeSheets();
        registerGameScreens();

        user = UserData::getInstance();
        user->gold = 100000;
        user->formationCapacity = 8;
        user->currentFormation = 0;
        user->formations[0] = {{1, user->roster.at(0).unitId, 0, 0}};
        user->quickSlotItem = {};
        user->quickSlotCount = {};
        game()->currentMapIndex = 1;
        game()->currentStage = 1;
        // The first stage's shop: group 2 (30001 to 30008) at level 1.
        game()->shopItemSet[0] = 2;
        game()->shopItemLevel[0] = 1;
    }

    void TearDown() override
    {
        if (view) {
            // A fade still running would hold its scenes past the view.
            frames(60);
            director->replaceScene(ember::Scene::create());
            frames(1);
            closeScene();
        }
        clearScreenRegistry();
        SaveTest::TearDown();
    }

    // The save tests' tables with the gate's texts, stock and classes.
    static gametest::FixtureTables gateTables()
    {
        gametest::FixtureTables tables = saveTables();
        const std::vector<LocalString> texts = gateTexts();
        tables.texts.insert(tables.texts.end(), texts.begin(), texts.end());
        // Every class a hire board of the first regions draws, with a cost.
        tables.unitParams.push_back({.classid = 4, .hp = 85, .att = 9, .range = 1, .ratio = 2, .cost = 12});
        tables.unitParams.push_back({.classid = 5, .hp = 95, .att = 11, .range = 1, .ratio = 3, .cost = 16});
        tables.items.push_back({.ItemID = 30002, .ItemType = 3, .WeaponType = 2, .ReqLv = 3, .Att = 40,
                                .ItemName = "bow", .ImageFileName = "weapon02.png"});
        tables.items.push_back({.ItemID = 30006, .ItemType = 3, .WeaponType = 1, .ReqLv = 8, .Att = 90,
                                .Speed = 1, .ItemName = "axe", .ImageFileName = "weapon06.png"});
        return tables;
    }

    void writeSheets()
    {
        for (const auto& [plist, frames] : sheetFrames()) {
            const std::filesystem::path sheet(dir.file(plist));
            std::filesystem::create_directories(sheet.parent_path());
            const std::string image = sheet.stem().string() + ".png";
            ASSERT_TRUE(ember::test::writeSolidPNG((sheet.parent_path() / image).string(), 600, 600, 90, 90, 90));
            ember::ValueMap entries;
            for (const std::string& name : frames) {
                const auto sized = frameSizes().find(name);
                const ember::Size size = sized == frameSizes().end() ? ember::Size(32, 32) : sized->second;
                const std::string w = std::to_string(static_cast<int>(size.width));
                const std::string h = std::to_string(static_cast<int>(size.height));
                entries[name] = ember::ValueMap{{"frame", "{{0,0},{" + w + "," + h + "}}"},
                                                {"offset", "{0,0}"},
                                                {"sourceSize", "{" + w + "," + h + "}"}};
            }
            ember::ValueMap contents{{"frames", ember::Value(entries)},
                                     {"metadata", ember::ValueMap{{"format", 2}, {"textureFileName", image}}}};
            ASSERT_TRUE(ember::FileUtils::getInstance()->writeValueMapToFile(contents, sheet.string()));
        }
    }

    // The gate as the region map opens it, its hub in place.
    DungeonGateScene* openGate()
    {
        director->replaceScene(createScreen(ScreenId::DungeonGate));
        frames(1);
        gate = findGate();
        if (!gate) ADD_FAILURE() << "no dungeon gate";
        settle();
        return gate;
    }

    DungeonGateScene* findGate() const
    {
        ember::Scene* running = director->getRunningScene();
        if (!running) return nullptr;
        for (ember::Node* child : running->getChildren()) {
            if (auto* found = dynamic_cast<DungeonGateScene*>(child)) return found;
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

    // Long enough for every entrance and pop-up slide to end.
    void settle() { frames(90); }

    // Buttons a player could tap now, by name.
    std::vector<std::string> tappable() const
    {
        std::vector<std::string> names;
        for (const auto& button : ember::ui::inspector::listScreen().buttons) names.push_back(button.name);
        return names;
    }

    bool canTap(const std::string& name) const
    {
        const std::vector<std::string> names = tappable();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // Taps the centre of a listed button through the view; false (and a
    // failure) when it is not listed.
    bool tapButton(const std::string& name)
    {
        for (const auto& button : ember::ui::inspector::listScreen().buttons) {
            if (button.name != name) continue;
            const ember::Rect& port = view->getViewPortRect();
            const float px = static_cast<float>(button.rect.x) + static_cast<float>(button.rect.width) / 2;
            const float py = static_cast<float>(button.rect.y) + static_cast<float>(button.rect.height) / 2;
            const float height = view->getDesignResolutionSize().height;
            tapAt(Vec2((px - port.origin.x) / view->getScaleX(), height - (py - port.origin.y) / view->getScaleY()));
            return true;
        }
        ADD_FAILURE() << "no button \"" << name << "\" to tap";
        return false;
    }

    // A tap at a point of the 960 x 640 screen, then one frame.
    void tapAt(const Vec2& point)
    {
        ember::test::Finger(view).tap(point);
        frames(1);
    }

    void pressBack()
    {
        ember::EventKeyboard back(ember::EventKeyboard::KeyCode::KEY_BACK, false);
        director->getEventDispatcher()->dispatchEvent(&back);
        frames(1);
    }

    // The fade to another scene, about to start or under way; null when none.
    ember::TransitionScene* fadeUnderWay() const
    {
        auto* fade = dynamic_cast<ember::TransitionScene*>(director->getNextScene());
        return fade ? fade : dynamic_cast<ember::TransitionScene*>(director->getRunningScene());
    }

    // The scene the director fades to ("" when none).
    std::string nextSceneName() const
    {
        ember::TransitionScene* fade = fadeUnderWay();
        return fade && fade->getInScene() ? fade->getInScene()->getName() : "";
    }

    // The calls of one kind ("effect ", "unlock ", ...), kind removed.
    std::vector<std::string> callsOf(const std::string& kind) const
    {
        std::vector<std::string> found;
        for (const std::string& call : services.calls) {
            if (call.rfind(kind, 0) == 0) found.push_back(call.substr(kind.size()));
        }
        return found;
    }

    // The texts of the notices the gate shows now, oldest first.
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> texts;
        if (!gate) return texts;
        for (ember::Node* child : gate->getChildren()) {
            auto* popup = dynamic_cast<PopupLayer*>(child);
            if (!popup || popup == gate->popup.get() || !popup->popLabel) continue;
            texts.push_back(popup->popLabel->getString());
        }
        return texts;
    }

    std::string lastToast() const
    {
        const std::vector<std::string> texts = toasts();
        return texts.empty() ? "" : texts.back();
    }

    // The open question's text; "" when none.
    std::string question()
    {
        PopupLayer* popup = gate ? gate->popup.get() : nullptr;
        return popup && popup->popLabel ? popup->popLabel->getString() : "";
    }

    // Answers the open question once it has slid in, and lets it slide out.
    void answer(bool yes)
    {
        settle();
        ASSERT_TRUE(tapButton(yes ? "popup.yes" : "popup.no"));
        frames(31);
    }

    UserData* user = nullptr;
    DungeonGateScene* gate = nullptr;
    ember::Director::Clock::time_point clock{};
};

} // namespace gatetest
