// The dungeon gate opened by the router on a headless view: its board for
// the stage, the blessing and the options, the modes the long buttons open
// and the back button and key close, the message pages, and the three ways
// out (formation screen, world map, battle) with what each saves.
#include <gtest/gtest.h>

#include <set>

#include "GateTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/platform/UserDefault.h"
#include "game/gate/DialogLayer.h"
#include "game/gate/GateBoardText.h"
#include "game/gate/GateModes.h"
#include "game/gate/MacroShopLayer.h"
#include "game/model/CampaignTables.h"
#include "game/model/RewardDraws.h"
#include "game/ui/BattleText.h"

namespace {

using gatetest::GateTest;
using ember::Vec2;

// Reads what a visit to the gate left behind: the buttons that can be tapped, and the slot file as
// raw bytes or as decoded gold. Most tests change the gold in memory first, so that a save shows
// as a difference in the file.
class GateHubTest : public GateTest
{
protected:
    // True when all nine hub buttons are in the list and the back button is not. The second half
    // matters: the back button belongs to an open panel, so a list holding both is a gate caught
    // between two modes.
    static bool inHub(const std::vector<std::string>& names)
    {
        for (const char* name : {"gate.formation", "gate.world", "gate.dialog", "gate.itemshop", "gate.macroshop",
                                 "gate.hire", "gate.enter", "gate.bless", "gate.vibration"}) {
            if (std::find(names.begin(), names.end(), name) == names.end()) return false;
        }
        return std::find(names.begin(), names.end(), "gate.back") == names.end();
    }

    // Compared before and after a step: equal bytes mean that the step left the slot as it was.
    std::string slotFile() const { return fileBytes(slotPath()); }

    // The gold the slot file holds.
    double savedGold() const
    {
        const SaveFileBytes file = readSaveFile(slotPath());
        const SaveSlotDecoding decoded = decodeSaveSlot(file.plain.data(), file.plain.size(), nullptr);
        // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
        // value. After a failure the gold is still returned, so look at the first message.
        EXPECT_TRUE(decoded.readable) << decoded.problem;
        return decoded.slot.gold;
    }
    std::string gateCopyPath() const { return getSavePath(kSaveKindGateCopy); }
};

TEST_F(GateHubTest, TheBoardShowsTheStagesRecordsAndRewards)
{
    struct Case
    {
        int region, stage;
        std::int32_t record, time;
        const char* title;
        const char* recordText;
        const char* timeText;
    };
    // 125 seconds read as 2:05 and a time of -1 as dashes. A record of -1 is shown as it stands,
    // and then the time reads 0:00 although 125 is stored.
    const Case cases[] = {
        {1, 1, 3, 125, "Greenmarch 1 - 1", "3/", "2:05"},
        {1, 1, 0, -1, "Greenmarch 1 - 1", "0/", "--:--"},
        {1, 1, -1, 125, "Greenmarch 1 - 1", "-1/", "0:00"},
    };
    for (const Case& c : cases) {
        // Set before the gate opens, because the labels are read from a newly opened gate in each
        // round. Index 0 is stage 1 - 1.
        user->stageBestWave[0] = c.record;
        user->stageBestTime[0] = c.time;
        openGate();
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(labelText(gate->stageTitleLabel), c.title);
        EXPECT_EQ(labelText(gate->recordLabel), c.recordText + std::to_string(getStageWaveCount(1, 1)));
        ASSERT_NE(gate->timeLabel, nullptr);
        EXPECT_EQ(labelText(gate->timeLabel), c.timeText);
    }
    const std::vector<std::int32_t> groups = getRewardGroups(0, game()->rewardGroups);
    const std::string reward = labelText(gate->rewardLabel);
    // Two line breaks, so three reward groups are listed; the first line has to name the first
    // group.
    EXPECT_EQ(std::count(reward.begin(), reward.end(), '\n'), 2);
    EXPECT_EQ(reward.substr(0, reward.find('\n')), getRewardGroupName(groups[0]));

    EXPECT_EQ(game()->sceneId, kSceneDungeonGate);
    EXPECT_EQ(game()->formationReturnScene, kSceneDungeonGate);
    // The gate reports itself under this name, once for each of the three openings above.
    EXPECT_EQ(callsOf("screen "), (std::vector<std::string>(3, "Formation Scene")));
    EXPECT_EQ(gate->mode, kGateHub);
    EXPECT_TRUE(inHub(tappable())) << ::testing::PrintToString(tappable());
    // The tests find their buttons by name, so a control without one could not be reached by them.
    EXPECT_EQ(ember::ui::inspector::listScreen().unnamed, 0);
    // The board's place of W - 230 and H / 2 + 40 in a window of 960 x 640: 960 - 230 = 730 and
    // 320 + 40 = 360.
    EXPECT_EQ(gate->gateBoard->getPosition(), Vec2(730, 360));
}

TEST_F(GateHubTest, TheEndlessRegionShowsItsDeepestWaveAndNoTime)
{
    // Map index 15 selects the endless region, whose title is its name alone without a stage
    // number.
    game()->currentMapIndex = 15;
    game()->currentStage = 1;
    user->deepWaveRecord = 37;
    openGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(labelText(gate->stageTitleLabel), "Abyss");
    EXPECT_EQ(labelText(gate->recordLabel), "37/???");
    // With no time beside it the record is centred; on other stages it ends left of the board's
    // middle and the time starts right of it.
    EXPECT_EQ(gate->recordLabel->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The pointer stays null here, so code that touches the time label has to check it first.
    EXPECT_EQ(gate->timeLabel, nullptr);
    EXPECT_EQ(gate->dialog->pageCount, 30);
}

TEST_F(GateHubTest, AStageTheCampaignLacksReturnsToTheWorldMap)
{
    game()->currentStage = 6;
    // The screen is put on the director directly, and three frames give it the time to hand over
    // to the world map.
    director->replaceScene(createScreen(ScreenId::DungeonGate));
    frames(3);
    EXPECT_EQ(nextSceneName(), "World Map Scene");
    EXPECT_EQ(callsOf("screen "), (std::vector<std::string>{"World Map Scene"})) << "only the world map's";
}

TEST_F(GateHubTest, EveryVisitFillsTheBlessingAndItsToggleSwitchesTheAura)
{
    // 12 is below the full 50, so the count read after opening shows that the visit filled it.
    user->blessCount = 12;
    game()->setBlessResult(true, 12);
    openGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(user->getBlessCount(), 50);
    EXPECT_EQ(labelText(gate->blessCountLabel), "50 / 50");
    // Index 0 is the toggle's picture for a blessing that is on.
    EXPECT_EQ(gate->blessToggle->getSelectedIndex(), 0u);
    EXPECT_NE(gate->blessAura, nullptr);
    EXPECT_EQ(gate->blessToggleBoard->getPosition(), Vec2(432, 340)) << "dropped in under the bless board";

    ASSERT_TRUE(tapButton("gate.bless"));
    EXPECT_FALSE(game()->blessResult);
    // The default is the opposite of what is expected: if the tap stored nothing, the lookup would
    // give true and the check would fail.
    EXPECT_FALSE(ember::UserDefault::getInstance()->getBoolForKey(kSettingBlessResult, true));
    EXPECT_EQ(gate->blessAura, nullptr);
    ASSERT_TRUE(tapButton("gate.bless"));
    EXPECT_TRUE(game()->blessResult);
    EXPECT_NE(gate->blessAura, nullptr);

    // The starting value is read, not assumed. It also serves as the default of the stored setting
    // below, so a missing key shows up as unchanged.
    const bool vibration = game()->isEndViberator;
    ASSERT_TRUE(tapButton("gate.vibration"));
    EXPECT_EQ(game()->isEndViberator, !vibration);
    EXPECT_EQ(ember::UserDefault::getInstance()->getBoolForKey(kSettingEndVibration, vibration), !vibration);
}

TEST_F(GateHubTest, AFullInventoryShowsItsNotice)
{
    // 250 items are full, 249 are one short. The second round shrinks the same inventory by one.
    for (const std::size_t items : {std::size_t{250}, std::size_t{249}}) {
        user->inventory.resize(items, user->inventory.front());
        openGate();
        ASSERT_NE(gate, nullptr);
        const Vec2 notice = gate->inventoryFullNotice->getPosition();
        // At x = 130 the notice stands in the window, at -200 it waits beyond the left edge.
        EXPECT_EQ(notice, items >= 250 ? Vec2(130, 110) : Vec2(-200, 110)) << items;
    }
}

TEST_F(GateHubTest, PanelsOpenFromTheHubAndCloseByButtonOrKey)
{
    openGate();
    ASSERT_NE(gate, nullptr);
    // Each long button with the mode it opens and the names that must be tappable once its panel
    // has settled.
    const struct
    {
        const char* button;
        int mode;
        std::vector<std::string> own;
    } panels[] = {
        {"gate.dialog", kGateDialog, {"gate.back", "dialog.left", "dialog.right"}},
        {"gate.itemshop", kGateItemShop, {"gate.back"}},
        {"gate.macroshop", kGateMacroShop, {"gate.back", "macroshop.row.0", "macroshop.left"}},
        {"gate.hire", kGateHire, {"gate.back"}},
    };
    for (const auto& panel : panels) {
        ASSERT_TRUE(tapButton(panel.button));
        // The panel slides in; its buttons are looked for only after the slide has ended.
        settle();
        EXPECT_EQ(gate->mode, panel.mode);
        for (const std::string& name : panel.own) EXPECT_TRUE(canTap(name)) << panel.button << ": " << name;
        EXPECT_EQ(ember::ui::inspector::listScreen().unnamed, 0) << panel.button;
        EXPECT_FALSE(canTap("gate.enter")) << panel.button;
        // The background is dimmed to 125 behind a panel and has to be back at 255 in the hub.
        EXPECT_EQ(gate->background->getOpacity(), 125);

        // The key goes back without saving, the button saves.
        const std::string before = slotFile();
        // A change in memory only. Without it a save could write the same bytes, and the
        // comparison could not tell the key from the button.
        user->gold += 1;
        pressBack();
        settle();
        EXPECT_TRUE(inHub(tappable())) << panel.button;
        EXPECT_EQ(slotFile(), before) << panel.button;
        ASSERT_TRUE(tapButton(panel.button));
        settle();
        ASSERT_TRUE(tapButton("gate.back"));
        settle();
        EXPECT_EQ(gate->mode, kGateHub);
        EXPECT_EQ(gate->background->getOpacity(), 255);
        // The gold added before the key was pressed is still unsaved, so the button's save has to
        // change the file.
        EXPECT_NE(slotFile(), before) << panel.button;
        EXPECT_EQ(savedGold(), user->gold) << panel.button;
    }
}

TEST_F(GateHubTest, ABackDuringASlideLeavesThePanelAbove)
{
    openGate();
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(tapButton("gate.macroshop"));
    // Ten frames in, the panel is still on its way down when the mode changes back.
    frames(10);
    gate->changeModeLayer(kGateHub);
    settle();
    // The resting place of a closed panel, 1000 up and so above a window 640 high. The slide that
    // was cut short must not pull the panel back into view.
    EXPECT_EQ(gate->macroShop->getPosition(), Vec2(0, 1000));
    gate->changeModeLayer(9);
    settle();
    EXPECT_TRUE(tappable().empty() || !canTap("gate.enter")) << "an unknown mode shows nothing";
}

TEST_F(GateHubTest, MessagePagesUnlockWithTheStageAndTypeOut)
{
    // No page has been unlocked yet; opening the gate of this stage raises the step to 2, and the
    // page count follows.
    user->hireStep = 0;
    openGate();
    ASSERT_NE(gate, nullptr);
    DialogLayer* dialog = gate->dialog;
    EXPECT_EQ(user->hireStep, 2);
    EXPECT_EQ(dialog->pageCount, 2);
    EXPECT_EQ(dialog->page, 2) << "the panel opens on the newest page";
    EXPECT_GT(gate->newPageMark->getNumberOfRunningActions(), 0) << "the new-page mark blinks";

    ASSERT_TRUE(tapButton("gate.dialog"));
    // Checked before settling: opening the messages puts the mark out at once.
    EXPECT_EQ(gate->newPageMark->getOpacity(), 0);
    settle();
    EXPECT_EQ(labelText(dialog->titleLabel), "Title 2");
    EXPECT_EQ(labelText(dialog->textLabel), "Body 2");
    EXPECT_EQ(dialog->state, kDialogShown);
    EXPECT_EQ(labelText(dialog->pageLabel), "2 / 2");
    EXPECT_EQ(dialog->pageLabel->getPosition(), Vec2(920, 14));

    // Either arrow alternates between the two pages; a tap shows a page whole.
    const int typed = static_cast<int>(callsOf("effect sound/type1.wav").size());
    // As many sounds as "Body 2" has characters, its space included; the title adds none.
    EXPECT_EQ(typed, 6);
    ASSERT_TRUE(tapButton("dialog.left"));
    EXPECT_EQ(dialog->page, 1);
    // The tap comes while the page is still typing and completes the text at once.
    tapAt(Vec2(480, 300));
    EXPECT_EQ(dialog->state, kDialogShown);
    EXPECT_EQ(labelText(dialog->textLabel), "Body 1");
    EXPECT_FALSE(dialog->skipTyping()) << "a second tap on the page is not taken";
    ASSERT_TRUE(tapButton("dialog.right"));
    EXPECT_EQ(dialog->page, 2);
    // Right from the last page wraps round to the first.
    ASSERT_TRUE(tapButton("dialog.right"));
    EXPECT_EQ(dialog->page, 1);

    // Leaving clears both the shown text and the text being typed, without waiting for the panel
    // to slide away.
    pressBack();
    EXPECT_EQ(labelText(dialog->textLabel), "");
    EXPECT_TRUE(dialog->fullText.empty());

    // The next visit of the stage adds none.
    DungeonGateScene* again = openGate();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->newPageMark->getNumberOfRunningActions(), 0);
    EXPECT_EQ(again->newPageMark->getOpacity(), 0);
    EXPECT_EQ(again->dialog->page, 2) << "still the newest page";
    // One step behind the stage's 2: the update adds the page, returns true and goes to it.
    user->hireStep = 1;
    EXPECT_TRUE(again->dialog->updatePageCount());
    EXPECT_EQ(again->dialog->page, 2);
    // Already past the stage's 2: the update returns false and does not lower the count, and the
    // page follows it to 9.
    user->hireStep = 9;
    EXPECT_FALSE(again->dialog->updatePageCount());
    EXPECT_EQ(again->dialog->pageCount, 9) << "a higher count stays";
    EXPECT_EQ(again->dialog->page, 9);
}

TEST_F(GateHubTest, TheFormationButtonLeavesWithoutSaving)
{
    openGate();
    const std::string before = slotFile();
    // Left unsaved on purpose: the bytes would differ if the formation button saved.
    user->gold += 5;
    ASSERT_TRUE(tapButton("gate.formation"));
    EXPECT_EQ(nextSceneName(), "Formation Scene");
    EXPECT_EQ(slotFile(), before);
}

TEST_F(GateHubTest, TheWorldButtonAndTheHubsBackKeySaveAndLeave)
{
    for (const bool key : {false, true}) {
        openGate();
        user->gold += 5;
        // Drops the calls made while opening, so only the music started on leaving is counted.
        services.calls.clear();
        if (key) {
            pressBack();
        } else {
            ASSERT_TRUE(tapButton("gate.world"));
        }
        EXPECT_EQ(nextSceneName(), "World Map Scene") << key;
        EXPECT_EQ(savedGold(), user->gold) << key;
        EXPECT_EQ(callsOf("music "), (std::vector<std::string>{"loop sound/bgm_world.mp3"})) << key;
        // Lets the change of scene finish before the next round opens a gate.
        settle();
    }
    game()->setMusicOn(false);
    openGate();
    services.calls.clear();
    ASSERT_TRUE(tapButton("gate.world"));
    // With the music off the world map's loop is still started and then paused.
    EXPECT_EQ(callsOf("music "), (std::vector<std::string>{"loop sound/bgm_world.mp3", "pause"}));
}

TEST_F(GateHubTest, EnteringChecksTheFormationWritesTheCopyAndOpensTheLoadingScreen)
{
    struct Case
    {
        const char* what;
        std::vector<FormationEntry> formation;
        std::int32_t capacity;
        bool enters;
        const char* notice;
    };
    const std::int32_t unit = user->roster.at(0).unitId;
    // A soldier costs 2, a scout 3.
    const Case cases[] = {
        {"empty", {}, 8, false, "No unit in the formation"},
        {"empty at capacity 0", {}, 0, false, "No unit in the formation"},
        {"one over", {{1, unit, 0, 0}, {3, unit + 1, 1, 0}}, 4, false, "The formation costs too much"},
        {"equal", {{1, unit, 0, 0}, {3, unit + 1, 1, 0}}, 5, true, ""},
    };
    // The refused cases come first. The copy written by the last one stays on disk, so a refused
    // case after it would find a file it did not write.
    for (const Case& c : cases) {
        user->formations[0] = c.formation;
        user->formationCapacity = c.capacity;
        // Set anew for each case, so that a refusal is seen to leave it alone and only entering
        // turns it into a battle.
        game()->gameState = kGameStateWorldMap;
        openGate();
        std::vector<SaveWritePoint> writePoints;
        // The hook writes into a vector of this round, so it is set for the tap alone and taken
        // off before the vector goes out of scope.
        setSaveWriteHook([&](SaveWritePoint point) { writePoints.push_back(point); });
        ASSERT_TRUE(tapButton("gate.enter")) << c.what;
        setSaveWriteHook({});
        EXPECT_EQ(std::filesystem::exists(gateCopyPath()), c.enters) << c.what;
        EXPECT_EQ(game()->gameState, c.enters ? kGameStateBattle : kGameStateWorldMap) << c.what;
        EXPECT_EQ(nextSceneName(), c.enters ? "Loading Scene" : "") << c.what;
        EXPECT_EQ(lastToast(), c.notice) << c.what;
        if (!c.enters) continue;
        ember::TransitionScene* fade = fadeUnderWay();
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
        // The copy is the slot as it stood, written whole.
        const SaveFileBytes copy = readSaveFile(gateCopyPath());
        ASSERT_EQ(copy.status, SaveFileBytes::Status::kRead);
        const SaveSlotDecoding decoded = decodeSaveSlot(copy.plain.data(), copy.plain.size(), nullptr);
        ASSERT_TRUE(decoded.readable) << decoded.problem;
        // Compared as the SaveSlot part of the user data; what the user holds beyond the slot is
        // not in the file.
        EXPECT_EQ(decoded.slot, static_cast<const SaveSlot&>(*user));
        // Written through the slot's writer: synced first, nothing left over.
        EXPECT_EQ(writePoints, (std::vector<SaveWritePoint>{SaveWritePoint::kNewBytesSynced,
                                                            SaveWritePoint::kPreviousKept}));
        // The slot, its kept predecessor and the gate copy. A temporary file left by the writer
        // would fail here.
        const std::set<std::string> known = {"saveData.sav", "saveData.sav.previous", "saveDataGate.sav"};
        for (const std::string& name : saveFiles()) EXPECT_TRUE(known.count(name)) << name;
    }
}

// Without its fallback copy no battle starts: the gate says so and stays,
// and the next press enters once the copy can be written.
TEST_F(GateHubTest, AGateCopyThatCannotBeWrittenKeepsThePlayerAtTheGate)
{
    const std::int32_t unit = user->roster.at(0).unitId;
    user->formations[0] = {{1, unit, 0, 0}};
    // A known state, so the check after the failed write shows that no battle was begun.
    game()->gameState = kGameStateWorldMap;
    openGate();
    gametest::SaveWriteBlock writes;
    // Only the gate copy is blocked; the slot file itself stays writable.
    writes.block(gateCopyPath());
    ASSERT_TRUE(tapButton("gate.enter"));
    EXPECT_EQ(lastToast(), "Not saved; try again");
    EXPECT_EQ(game()->gameState, kGameStateWorldMap);
    EXPECT_EQ(nextSceneName(), "");

    writes.unblock();
    ASSERT_TRUE(tapButton("gate.enter"));
    EXPECT_EQ(game()->gameState, kGameStateBattle);
    EXPECT_EQ(nextSceneName(), "Loading Scene");
    // The second press went through the same button on the same gate, and this time the copy can
    // be read.
    const SaveFileBytes copy = readSaveFile(gateCopyPath());
    EXPECT_EQ(copy.status, SaveFileBytes::Status::kRead);
}

// What was bought at the gate goes with the save made on leaving: when it
// cannot be written the gate says so and stays, and the next press leaves.
// The back button of a panel says so too.
TEST_F(GateHubTest, ASlotThatCannotBeSavedKeepsThePlayerAtTheGateUntilItIs)
{
    openGate();
    const std::string before = slotFile();
    gametest::SaveWriteBlock writes;
    writes.block(getSavePath(kSaveKindSlot));
    // Stands for a purchase: the new amount is in memory and has to reach the file in the end.
    user->gold -= 90;
    ASSERT_TRUE(tapButton("gate.itemshop"));
    settle();
    ASSERT_TRUE(tapButton("gate.back"));
    // One toast for one failed save. The panel still closes, as only leaving the gate is held
    // back.
    EXPECT_EQ(toasts(), std::vector<std::string>{"Not saved; try again"});
    settle();
    EXPECT_EQ(gate->mode, kGateHub);
    for (const bool key : {false, true}) {
        // The message is the same each time, so the count is what proves that this press raised a
        // new one.
        const std::size_t shown = toasts().size();
        if (key) {
            pressBack();
        } else {
            ASSERT_TRUE(tapButton("gate.world"));
        }
        EXPECT_EQ(toasts().size(), shown + 1) << key;
        EXPECT_EQ(lastToast(), "Not saved; try again") << key;
        EXPECT_EQ(nextSceneName(), "") << key;
    }
    writes.unblock();
    // None of the failed saves touched the earlier file.
    EXPECT_EQ(slotFile(), before);

    ASSERT_TRUE(tapButton("gate.world"));
    EXPECT_EQ(nextSceneName(), "World Map Scene");
    EXPECT_EQ(savedGold(), user->gold);
}

} // namespace
