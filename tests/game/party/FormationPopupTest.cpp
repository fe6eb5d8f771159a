// The formation screen's notices and questions: the confirm refusals,
// discharging a unit, renaming one (with the length limits of Latin, CJK
// and surrogate pairs), leaving the tutorial by the back key, and what the
// back key does with an open pop-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "FormationTestSupport.h"
#include "ember/2d/text/Label.h"
#include "game/ui/BattleText.h"

namespace {

using formationtest::FormationTest;

// Plays the formation screen's pop-ups by calling the screen's own handlers and then reading what
// is left on screen, in the user's data and in the saved slot. The user's data is set before the
// screen opens, because the screen is built from it. Questions and the name input sit in the
// screen's popup pointer until a confirm or cancel callback empties it, while notices never go
// there and are found by listing the pop-ups on the scene. Callbacks act at once, but animations
// and scene changes need frames to run.
class FormationPopupTest : public FormationTest
{
protected:
    // The last pop-up on the screen.
    PopupLayer* lastPopup(const FormationScene* screen)
    {
        // Gives null when nothing is shown. message() turns that into an empty string, so a
        // missing pop-up fails a text comparison instead of crashing the test.
        const std::vector<PopupLayer*> shown = popups(screen);
        return shown.empty() ? nullptr : shown.back();
    }

    static std::string message(const PopupLayer* popup)
    {
        return popup && popup->popLabel ? popup->popLabel->getString() : std::string();
    }

    // Counts 60 frames to the second. The cast cuts off fractions, so the added half rounds to the
    // nearest frame: 2.2 s gives 132.
    void seconds(float duration) { frames(static_cast<int>(duration * 60.0f + 0.5f)); }

    static void pressBack(FormationScene* screen)
    {
        screen->onKeyReleased(ember::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    }
};

TEST_F(FormationPopupTest, ConfirmRefusalsShowTheirNoticeForASecond)
{
    const std::pair<std::vector<FormationEntry>, const char*> cases[] = {
        {{}, "Place a unit first"},
        {{{1, 10001, 0, 0}, {3, 10002, 1, 0}, {8, 10003, 2, 0}}, "Over the capacity"},
    };
    for (const auto& [entries, text] : cases) {
        // Set before opening, and each case opens a screen of its own, so the second notice cannot
        // be mistaken for the first.
        user->formations[0] = entries;
        FormationScene* screen = openFormation();
        ASSERT_NE(screen, nullptr);
        screen->onConfirm(screen->confirmButton);
        PopupLayer* toast = lastPopup(screen);
        ASSERT_NE(toast, nullptr) << text;
        EXPECT_EQ(message(toast), text);
        EXPECT_EQ(toast->popLabel->getColor(), ember::Color3B(107, 218, 255));
        EXPECT_EQ(toast->getLocalZOrder(), kPopupZOrder);
        EXPECT_EQ(toast->getPosition(), ember::Vec2(formationtest::kWidth / 2, formationtest::kHeight / 2));
        // Half a second in, one shown, half a second out.
        seconds(2.2f);
        // The notice lasts 0.5 + 1 + 0.5 = 2 s, or 120 frames; the wait of 132 leaves 12 to spare.
        EXPECT_TRUE(popups(screen).empty()) << text;
        // A refused confirm must not start a scene change.
        EXPECT_EQ(runningFormation(), screen);
    }
    // The back key on the board view asks the same.
    user->formations[0].clear();
    // The last case above left three units placed, so the formation had to be emptied again to get
    // this notice.
    FormationScene* screen = openFormation();
    pressBack(screen);
    EXPECT_EQ(message(lastPopup(screen)), "Place a unit first");
}

TEST_F(FormationPopupTest, DischargeAsksRefundsAndRebuildsTheScreen)
{
    // Two pieces are worn with place 1 skipped between them. Both must come back to the inventory,
    // in the order of their places.
    user->roster[0].equipment[0] = {kItemHead, 11003, 0, 1, 10, 100, 0, 0, 2, 0, 0, 0};
    user->roster[0].equipment[2] = {kItemWeapon, 31001, 1, 1, 5, 0, 100, 0, 0, 0, 0, 0};
    // The inventory is written back from the grid, which holds no empty
    // records.
    const auto inventoryBefore = static_cast<std::size_t>(std::count_if(
        user->inventory.begin(), user->inventory.end(), [](const ItemRecord& item) { return item.type != kItemNone; }));
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    screen->onDetail(screen->detailButton);
    const Unit* unit = screen->unitStatus->shownUnit;
    ASSERT_EQ(unit->unitId, 10001);
    // Worked out while the unit still exists, at ten gold for each point of cost: a cost of 12
    // would give 120.
    const std::int32_t refund = 10 * unit->cost;
    const double goldBefore = user->getGold();

    // Declined: nothing changes.
    screen->onDischarge(screen->dischargeButton);
    PopupLayer* question = screen->popup.get();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getTag(), 503);
    EXPECT_EQ(message(question), "Discharge for " + std::to_string(refund) + " gold?");
    // Cancelling empties the pointer at once, without waiting for frames, so the question can be
    // asked again straight away.
    screen->popupCancelCallback(nullptr);
    EXPECT_EQ(screen->popup.get(), nullptr);
    EXPECT_EQ(user->roster.size(), 4u);

    screen->onDischarge(screen->dischargeButton);
    // Cleared after the question has opened, so that the log holds only what the answer causes.
    services.calls.clear();
    screen->popupConfirmCallback(nullptr);
    // A second press of the answered question does nothing.
    screen->popupConfirmCallback(nullptr);
    // The whole log is compared, so a second press that got through would show up as a second
    // click, ring or screen change.
    EXPECT_EQ(services.calls,
              (std::vector<std::string>{"effect sound/se_click1.wav", "effect sound/se_ring.wav",
                                        "screen Formation Scene"}));
    EXPECT_EQ(user->getGold(), goldBefore + refund);
    ASSERT_EQ(user->roster.size(), 3u);
    // The record is erased, not blanked: the next unit moves up to index 0.
    EXPECT_EQ(user->roster[0].unitId, 10002);
    // The returned pieces are added behind the items already held, which keep their indices.
    ASSERT_EQ(user->inventory.size(), inventoryBefore + 2);
    EXPECT_EQ(user->inventory[inventoryBefore].itemId, 11003);
    EXPECT_EQ(user->inventory[inventoryBefore + 1].itemId, 31001);
    EXPECT_EQ(user->formations[0], (std::vector<FormationEntry>{{3, 10002, 1, 1}}));
    // Roster and gold are already on disk here, before any frame has run: the discharge saves by
    // itself and does not wait for the detail view to be left.
    const SaveSlot saved = savedSlot();
    EXPECT_EQ(saved.roster.size(), 3u);
    EXPECT_EQ(saved.gold, goldBefore + refund);

    frames(30);
    FormationScene* rebuilt = runningFormation();
    ASSERT_NE(rebuilt, nullptr);
    // The old screen may be gone by now, so only its address is compared.
    EXPECT_NE(rebuilt, screen);
    EXPECT_EQ(rebuilt->viewMode, 0);
    EXPECT_EQ(rebuilt->unitSet->unitListLayer->units.size(), 3u);
}

TEST_F(FormationPopupTest, TheLastUnitIsNotDischarged)
{
    user->roster.resize(1);
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    screen->onDetail(screen->detailButton);
    screen->onDischarge(screen->dischargeButton);
    // The refusal is a notice, so the popup pointer stays empty and there is nothing to confirm.
    EXPECT_EQ(screen->popup.get(), nullptr);
    EXPECT_EQ(message(lastPopup(screen)), "The last unit stays");
    // Nor during the tutorial, nor while a page of the detail view is open.
    user->roster.push_back(formationtest::record(3, 10002, 7));
    // With a second record in the roster, the open page is the reason for this refusal.
    screen->unitDetail->mode = kDetailSkillList;
    screen->onDischarge(screen->dischargeButton);
    EXPECT_EQ(screen->popup.get(), nullptr);
    // Back to idle, so that the tutorial alone can refuse the next press.
    screen->unitDetail->mode = kDetailIdle;
    user->tutorialProgress = 25;
    screen->onDischarge(screen->dischargeButton);
    EXPECT_EQ(screen->popup.get(), nullptr);
}

TEST_F(FormationPopupTest, AFullInventoryKeepsTheUnit)
{
    user->roster[0].equipment[0] = {kItemHead, 11003, 0, 1, 10, 100, 0, 0, 2, 0, 0, 0};
    // Filled to the limit, so not even the one worn piece has room to come back.
    user->inventory.assign(kMaxInventoryItems, ItemRecord{kItemBody, 21001, 0, 1, 1, 100, 0, 0, 3, 1, 0, 0});
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    screen->onDetail(screen->detailButton);
    screen->onDischarge(screen->dischargeButton);
    // Only the outcome is checked, so the test holds whether the refusal comes with the question
    // or with the answer.
    screen->popupConfirmCallback(nullptr);
    EXPECT_EQ(user->roster.size(), 4u);
    EXPECT_EQ(user->inventory.size(), static_cast<std::size_t>(kMaxInventoryItems));
    // The successful discharge shows its rebuilt screen after the same 30 frames, so the same
    // screen here means that no rebuild was started.
    frames(30);
    EXPECT_EQ(runningFormation(), screen);
}

TEST_F(FormationPopupTest, RenamingCutsTheNameToItsLimit)
{
    struct Case
    {
        std::string typed;
        std::string kept;
    };
    // Limits count UTF-16 units, not bytes. In the fourth case "a" and seven CJK characters make
    // 8. Five pairs are 10 units and are cut to four pairs, 8 units. "a" and four pairs are 9, and
    // cutting at 8 would split the last pair, so 7 remain.
    const Case cases[] = {
        {"Alexandrian12", "Alexandr"},
        {"Mira", "Mira"},
        // Starting with a CJK character: 7 units, whatever follows.
        {"\xEA\xB0\x80" "abcdefghij", "\xEA\xB0\x80" "abcdef"},
        // Starting with a Latin letter: 8 CJK characters fit.
        {"a\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80",
         "a\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80"},
        // A surrogate pair counts two; a cut never splits one.
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        {"a\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
         "a\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        // Nothing typed (or no UTF-8) keeps the name.
        {"", "Unit10001"},
        {"\xFF\xFE", "Unit10001"},
    };
    // Puts the old name on disk first, as the value the check after the loop compares with.
    user->save(kSaveKindSlot);
    for (const Case& c : cases) {
        // The case before renamed this record, so each round starts from the old name again, in
        // memory only.
        user->roster[0].name = "Unit10001";
        FormationScene* screen = openFormation();
        ASSERT_NE(screen, nullptr);
        screen->unitStatus->onRename(nullptr);
        PopupLayer* input = screen->popup.get();
        ASSERT_NE(input, nullptr);
        ASSERT_NE(input->editBox, nullptr);
        EXPECT_EQ(input->editBox->getText(), "Unit10001");
        // Stands in for typing: the confirm callback takes the name from editText, not from the
        // edit box.
        input->editText = c.typed;
        screen->renameConfirmCallback(nullptr);
        EXPECT_EQ(screen->popup.get(), nullptr);
        Unit* unit = screen->unitSet->selectedUnit;
        // The new name must reach the unit, the status panel, the roster record and the strip's
        // label alike; the checks from here on cover all four.
        EXPECT_EQ(unit->name, c.kept) << c.typed;
        EXPECT_EQ(labelText(screen->unitStatus->unitNameLabel), c.kept == "Unit10001" ? "Unit10001" : c.kept);
        EXPECT_EQ(user->roster[0].name, c.kept);
        // The roster's label pads to 8 bytes.
        const std::string padded = c.kept.size() < 8 ? c.kept + std::string(8 - c.kept.size(), ' ') : c.kept;
        // "Mira" gets four spaces. The name starting with a CJK character gets none: it has 7
        // characters but 3 + 6 = 9 bytes.
        EXPECT_EQ(labelText(unit->sprite->getChildByTag(kRosterNameTag)), padded);
    }
    // Not saved until the detail view is left.
    EXPECT_EQ(savedSlot().roster[0].name, "Unit10001");
}

TEST_F(FormationPopupTest, CancellingTheNameKeepsIt)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    screen->openRenamePopup();
    ASSERT_NE(screen->popup.get(), nullptr);
    // Text that is typed but not confirmed is dropped together with the pop-up.
    screen->popup.get()->editText = "Other";
    screen->popupCancelCallback(nullptr);
    EXPECT_EQ(screen->popup.get(), nullptr);
    EXPECT_EQ(screen->unitSet->selectedUnit->name, "Unit10001");
}

TEST_F(FormationPopupTest, TheBackKeyDuringTheTutorialOffersToLeaveIt)
{
    user->tutorialProgress = 10;
    // Starts empty, so the four entries found at the end must come from leaving the tutorial.
    user->formations[0].clear();
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    screen->openRenamePopup();
    PopupLayer* rename = screen->popup.get();
    pressBack(screen);
    PopupLayer* question = screen->popup.get();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(question, rename);
    // The question takes over the pointer while the name input is still closing. No frame has run
    // since the key, so the old pointer can still be read.
    EXPECT_TRUE(rename->isClosing());
    EXPECT_EQ(message(question), "Leave the tutorial?");

    // Declined: the tutorial goes on.
    screen->popupCancelCallback(nullptr);
    EXPECT_EQ(user->tutorialProgress, 10);
    pressBack(screen);
    game()->bgmOn = false;
    // Drops the sounds of the question itself from the log.
    services.calls.clear();
    screen->skipTutorialCallback(nullptr);
    // The world map's music starts, paused with the music switched off.
    std::vector<std::string> music;
    // Finding "music" at position 0 is a prefix test; it leaves out effects and screen changes.
    std::copy_if(services.calls.begin(), services.calls.end(), std::back_inserter(music),
                 [](const std::string& call) { return call.rfind("music", 0) == 0; });
    EXPECT_EQ(music, (std::vector<std::string>{"music loop sound/bgm_world.mp3", "music pause"}));
    EXPECT_EQ(user->tutorialProgress, kTutorialFinished);
    EXPECT_EQ(user->formations[0].size(), 4u);
    // The finished tutorial is on disk before the world map appears.
    EXPECT_EQ(savedSlot().tutorialProgress, kTutorialFinished);
    frames(30);
    EXPECT_EQ(director->getRunningScene()->getName(), "World Map Scene");
}

TEST_F(FormationPopupTest, TheBackKeyClosesAReadyPopupAndLeavesAnOpeningOneAlone)
{
    FormationScene* screen = openFormation();
    ASSERT_NE(screen, nullptr);
    screen->onDetail(screen->detailButton);
    screen->openRenamePopup();
    PopupLayer* input = screen->popup.get();
    // No frame has run since the pop-up opened, so the key is swallowed: it neither closes the
    // input nor falls through to the detail view.
    pressBack(screen);
    EXPECT_EQ(screen->popup.get(), input);
    EXPECT_EQ(screen->viewMode, 1);
    seconds(0.6f);
    ASSERT_TRUE(input->isPopReady);
    // One press takes one step back: it closes the pop-up and leaves the view behind it open.
    pressBack(screen);
    EXPECT_EQ(screen->popup.get(), nullptr);
    EXPECT_EQ(screen->viewMode, 1);
    // With no pop-up, the key leaves the detail view.
    pressBack(screen);
    EXPECT_EQ(screen->viewMode, 0);
}

} // namespace
