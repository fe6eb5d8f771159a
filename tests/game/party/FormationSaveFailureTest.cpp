// The formation screen when the save file cannot be written: a change that
// moved gold (a class change, a discharge, a sale, a level, a hold's levels) is undone in memory and
// on screen, the rebuilt screen tells the player, and trying again once the
// disk takes writes charges or pays exactly once. Confirm stays with the
// notice and leaves on the next press.
#include <gtest/gtest.h>

#include <functional>

#include "InventoryTestSupport.h"
#include "game/SaveTestSupport.h"
#include "game/party/ClassChangeLayer.h"

namespace {

using inventorytest::InventoryTest;

constexpr const char* kNotSaved = "Not saved; try again";

class FormationSaveFailureTest : public InventoryTest
{
protected:
    void adjustTables(gametest::FixtureTables& tables) override
    {
        tables.unitParams.push_back({.classid = 4, .hp = 80, .att = 11, .range = 1, .speed = 11, .ratio = 2,
                                     .cost = 12});
        tables.texts.push_back({30001, "None", "", ""});
        tables.texts.push_back({21377, kNotSaved, "", ""});
    }

    void SetUp() override
    {
        InventoryTest::SetUp();
        if (IsSkipped()) return;
        user->roster[0].classLevels[3] = 3; // thief open
        user->gold = 1000;
        fixture = *user;
    }

    // The fixture's slot in memory and on disk, and its first unit's detail
    // view on screen.
    void startOver()
    {
        static_cast<SaveSlot&>(*user) = fixture;
        ASSERT_NE(openDetail(), nullptr);
    }

    // The screen after the rebuild a change ends with.
    void settle()
    {
        frames(30);
        screen = runningFormation();
        ASSERT_NE(screen, nullptr);
        grid = screen->unitDetail->itemListLayer;
        status = screen->unitStatus;
    }

    SaveSlot fixture;
    gametest::SaveWriteBlock writes;
};

TEST_F(FormationSaveFailureTest, AGoldChangeThatCannotBeSavedIsUndoneAndTryingAgainChargesOnce)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"class change",
         [this] {
             screen->onClassChange(screen->classChangeButton);
             frames(30);
             ClassChangeLayer* page = screen->unitDetail->classChangeLayer;
             ASSERT_NE(page, nullptr);
             for (int i = 0; i < kRingPlaces && page->selectedUnit->classId != 4; ++i) page->rotateRight();
             screen->onClassChange(screen->classChangeButton);
             ASSERT_NE(question(), nullptr);
             screen->popupConfirmCallback(nullptr);
         }},
        {"discharge",
         [this] {
             screen->onDischarge(screen->dischargeButton);
             ASSERT_NE(question(), nullptr);
             screen->popupConfirmCallback(nullptr);
         }},
        {"sale of marked items",
         [this] {
             UnitDetail* page = screen->unitDetail;
             page->onSaleToggle(page->saleToggle);
             for (const int cell : {1, 6}) {
                 finger().tap(cellPoint(cell));
                 frames(1);
             }
             page->onSellButton(nullptr);
             ASSERT_NE(question(), nullptr);
             screen->popupConfirmCallback(nullptr);
         }},
        {"level up", [this] { status->onLevelUp(status->levelUpButton); }},
        // Three levels, until the gold runs out and the hold ends.
        {"held level up",
         [this] {
             status->levelUpButton->selected();
             frames(100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What the change does when it can be saved.
        startOver();
        c.act();
        settle();
        const double goldAfter = user->getGold();
        ASSERT_NE(goldAfter, fixture.gold);
        const SaveSlot changed = gametest::slotOnDisk();

        startOver();
        const FormationScene* failing = screen;
        writes.block(getSavePath(kSaveKindSlot));
        services.calls.clear();
        c.act();
        settle();
        EXPECT_NE(screen, failing) << "built anew from the slot as it was";
        EXPECT_EQ(lastNotice(), kNotSaved);
        EXPECT_EQ(screen->viewMode, 1);
        EXPECT_EQ(user->getGold(), fixture.gold);
        EXPECT_EQ(user->roster, fixture.roster);
        EXPECT_EQ(user->inventory, fixture.inventory);
        EXPECT_EQ(gridSerials().size(), fixture.inventory.size());
        EXPECT_EQ(status->shownUnit->classId, fixture.roster[0].classId);
        EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "unlock firstClassChange"), 0);
        writes.unblock();
        const SaveSlot onDisk = gametest::slotOnDisk();
        EXPECT_EQ(onDisk.gold, fixture.gold);
        EXPECT_EQ(itemCounts(onDisk), expectedCounts(10, {}));

        // The disk takes writes again: the same change, charged once.
        c.act();
        settle();
        EXPECT_EQ(user->getGold(), goldAfter);
        const SaveSlot retried = gametest::slotOnDisk();
        EXPECT_EQ(retried.gold, goldAfter);
        EXPECT_EQ(retried.roster, changed.roster);
        EXPECT_EQ(retried.inventory, changed.inventory);
    }
}

TEST_F(FormationSaveFailureTest, ConfirmStaysWithTheNoticeUntilTheSaveGoesThrough)
{
    user->save(kSaveKindSlot);
    screen = openFormation();
    ASSERT_NE(screen, nullptr);
    writes.block(getSavePath(kSaveKindSlot));
    screen->onConfirm(screen->confirmButton);
    frames(30);
    ASSERT_EQ(runningFormation(), screen);
    EXPECT_EQ(lastNotice(), kNotSaved);
    EXPECT_TRUE(screen->confirmButton->isEnabled());

    writes.unblock();
    screen->onConfirm(screen->confirmButton);
    frames(30);
    EXPECT_EQ(director->getRunningScene()->getName(), "World Map Scene");
}

// A name given in the detail view is saved on leaving it; when that save
// fails the player is told, and confirm writes it.
TEST_F(FormationSaveFailureTest, LeavingTheDetailViewSaysWhenTheSlotCannotBeSaved)
{
    user->save(kSaveKindSlot);
    ASSERT_NE(openDetail(), nullptr);
    screen->openRenamePopup();
    ASSERT_NE(screen->popup.get(), nullptr);
    screen->popup.get()->editText = "Bran";
    screen->renameConfirmCallback(nullptr);
    writes.block(getSavePath(kSaveKindSlot));
    screen->onBack(nullptr);
    EXPECT_EQ(screen->viewMode, 0);
    EXPECT_EQ(lastNotice(), kNotSaved);
    writes.unblock();
    EXPECT_EQ(gametest::slotOnDisk().roster[0].name, fixture.roster[0].name);

    screen->onConfirm(screen->confirmButton);
    EXPECT_EQ(gametest::slotOnDisk().roster[0].name, "Bran");
}

} // namespace
