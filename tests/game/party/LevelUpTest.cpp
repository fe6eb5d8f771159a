// Buying levels on the status panel: a tap with gold equal to the price, a
// held button on a fixed clock (the first level after ten ticks, then one a
// tick until the gold runs out), a tap's level on disk at once and a hold's
// levels in one write when it ends, the class skill learned at its level and
// the class opened by the unlock rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "InventoryTestSupport.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "game/ui/BattleText.h"

namespace {

using inventorytest::InventoryTest;

// A level 7 soldier's next prices: 10 + trunc(L x 15.25 x 2).
constexpr std::int32_t kPriceAt7 = 223;
constexpr std::int32_t kPriceAt8 = 254;
constexpr std::int32_t kPriceAt9 = 284;

class LevelUpTest : public InventoryTest
{
protected:
    void open()
    {
        user->save(kSaveKindSlot);
        screen = openFormation();
        ASSERT_NE(screen, nullptr);
        status = screen->unitStatus;
        unit = status->shownUnit;
        ASSERT_EQ(unit->unitId, 10001);
    }

    Unit* unit = nullptr;
};

TEST_F(LevelUpTest, GoldEqualToThePriceBuysALevelAndTheSkillOfThatClassLevel)
{
    user->gold = kPriceAt7;
    open();
    ASSERT_EQ(unit->cost, kPriceAt7);
    ASSERT_TRUE(status->levelUpButton->isEnabled());
    const SaveSlot before = savedSlot();
    ASSERT_EQ(before.roster[0].level, 7);
    services.calls.clear();
    status->onLevelUp(status->levelUpButton);
    EXPECT_EQ(unit->level, 8);
    EXPECT_EQ(unit->getLevel(), 8);
    EXPECT_EQ(user->getGold(), 0.0);
    EXPECT_EQ(unit->cost, kPriceAt8);
    EXPECT_FALSE(status->levelUpButton->isEnabled());
    EXPECT_LT(status->levelUpButton->getNormalImage()->getDisplayedColor().r, 200);
    EXPECT_EQ(labelText(status->priceLabel), std::to_string(kPriceAt8));
    EXPECT_EQ(labelText(unit->sprite->getChildByTag(kRosterLevelTag)), "8");
    // Skill 2103 comes at class level 8.
    EXPECT_EQ(lastNotice(), "Soldier learned Shield Bash");
    EXPECT_EQ(unit->learnedSkills, (std::vector<std::int32_t>{2102, 2103}));
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "effect sound/se_levelUp.wav"),
              services.calls.end());
    // On disk at once, with its price and its skill, while the screen
    // stays: a game closed now keeps the level.
    EXPECT_EQ(runningFormation(), screen);
    EXPECT_EQ(user->roster[0].level, 8);
    const SaveSlot saved = savedSlot();
    EXPECT_EQ(saved.gold, 0.0);
    EXPECT_EQ(saved.roster[0].level, 8);
    EXPECT_EQ(saved.roster[0].classLevels[0], 8);
    EXPECT_EQ(saved.roster[0].skills, (std::vector<std::int32_t>{2102, 2103}));
    EXPECT_EQ(saved.inventory, before.inventory);

    // Without the gold nothing is bought, and nothing said.
    const std::size_t notices = popups(screen).size();
    status->onLevelUp(status->levelUpButton);
    EXPECT_EQ(unit->level, 8);
    EXPECT_EQ(popups(screen).size(), notices);
}

TEST_F(LevelUpTest, ASkillAlreadyLearnedIsAnnouncedButNotDoubled)
{
    user->roster[0].skills = {2103};
    user->gold = kPriceAt7;
    open();
    status->onLevelUp(status->levelUpButton);
    EXPECT_EQ(lastNotice(), "Soldier learned Shield Bash");
    EXPECT_EQ(unit->learnedSkills, (std::vector<std::int32_t>{2102, 2103}));
}

TEST_F(LevelUpTest, HeldItBuysEveryTenthOfASecondFromTheEleventhTickUntilTheGoldRunsOut)
{
    user->gold = kPriceAt7 + kPriceAt8 + kPriceAt9;
    open();
    frames(3);
    // The finger holds the button.
    status->levelUpButton->selected();
    std::vector<double> boughtAt;
    std::int32_t level = unit->level;
    for (int frame = 1; frame <= 120; ++frame) {
        frames(1);
        if (unit->level != level) {
            boughtAt.push_back(frame / 60.0);
            level = unit->level;
        }
    }
    const double frame = 1.0 / 60.0;
    ASSERT_EQ(boughtAt.size(), 3u);
    EXPECT_GE(boughtAt[0], 1.0);
    EXPECT_LE(boughtAt[0], 1.1 + frame);
    EXPECT_NEAR(boughtAt[1] - boughtAt[0], 0.1, frame + 1e-9);
    EXPECT_NEAR(boughtAt[2] - boughtAt[1], 0.1, frame + 1e-9);
    EXPECT_EQ(unit->level, 10);
    EXPECT_EQ(user->getGold(), 0.0);
    EXPECT_EQ(savedSlot().roster[0].level, 10);
    EXPECT_EQ(savedSlot().gold, 0.0);
    EXPECT_FALSE(status->levelUpButton->isEnabled());
    EXPECT_EQ(status->levelUpHoldTicks, 0);
    status->levelUpButton->unselected();

    // Let go before the eleventh tick: nothing is bought.
    user->gold = 10'000;
    status->refreshLevelUpButton();
    status->levelUpButton->selected();
    frames(55);
    status->levelUpButton->unselected();
    frames(12);
    EXPECT_EQ(unit->level, 10);
    EXPECT_EQ(status->levelUpHoldTicks, 0);
}

// A hold buys a level every tick but writes the slot once, when it ends: a
// game closed mid-hold finds the slot of before the hold, its gold and its
// levels alike.
TEST_F(LevelUpTest, AHoldWritesTheSlotOnceWhenItEnds)
{
    struct Case
    {
        const char* what;
        std::function<void()> end;
        // Levels the end itself buys.
        int levels;
    };
    const Case cases[] = {
        {"let go beside the button",
         [this] {
             status->levelUpButton->unselected();
             frames(7);
         },
         0},
        {"let go on it, a tap",
         [this] {
             status->levelUpButton->unselected();
             status->levelUpButton->activate();
         },
         1},
        {"the game goes to the background",
         [this] {
             EXPECT_TRUE(saveHeldLevelsForBackground());
             status->levelUpButton->unselected();
             frames(7);
         },
         0},
    };
    user->gold = 1'000'000;
    open();
    frames(3);
    int writes = 0;
    setSaveWriteHook([&](SaveWritePoint point) { writes += point == SaveWritePoint::kNewBytesSynced ? 1 : 0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SaveSlot before = savedSlot();
        ASSERT_EQ(before.roster[0].level, unit->level);
        ASSERT_EQ(before.gold, user->getGold());
        writes = 0;
        status->levelUpButton->selected();
        frames(150);
        const int held = unit->level - before.roster[0].level;
        EXPECT_GE(held, 14);
        EXPECT_EQ(writes, 0);
        // Killed now: the slot of before the hold.
        EXPECT_EQ(savedSlot(), before);

        c.end();
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(unit->level, before.roster[0].level + held + c.levels);
        const SaveSlot saved = savedSlot();
        EXPECT_EQ(saved.roster[0].level, unit->level);
        EXPECT_EQ(saved.roster[0].classLevels[0], unit->getLevel());
        EXPECT_EQ(saved.gold, user->getGold());
        EXPECT_LT(saved.gold, before.gold);
    }
    setSaveWriteHook({});
}

// Left mid-hold (the hold buys on while the screen fades out), the screen
// leaves nothing it bought unsaved.
TEST_F(LevelUpTest, LeavingMidHoldKeepsTheLevels)
{
    user->gold = 1'000'000;
    open();
    frames(3);
    status->levelUpButton->selected();
    frames(150);
    const std::int32_t level = unit->level;
    ASSERT_GT(level, 7);
    screen->onConfirm(screen->confirmButton);
    frames(30);
    ASSERT_NE(runningFormation(), screen);
    const SaveSlot saved = savedSlot();
    EXPECT_GE(saved.roster[0].level, level);
    EXPECT_EQ(saved.roster[0].level, user->roster[0].level);
    EXPECT_EQ(saved.roster[0].classLevels, user->roster[0].classLevels);
    EXPECT_EQ(saved.gold, user->getGold());
}

TEST_F(LevelUpTest, ALevelThatMeetsAnUnlockRuleOpensThatClassAtLevelOne)
{
    // Soldier 6 with archer 6 opens the thief.
    user->roster[0] = formationtest::record(1, 10001, 5);
    user->roster[0].classLevels[1] = 6;
    user->gold = 1000;
    open();
    services.calls.clear();
    status->onLevelUp(status->levelUpButton);
    EXPECT_EQ(unit->classLevels[3], 1);
    EXPECT_EQ(lastNotice(), "Thief is open");
    EXPECT_EQ(user->roster[0].classLevels[3], 1);
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "progress openAllClass 3/25"),
              services.calls.end());
    // The next level opens nothing new.
    status->onLevelUp(status->levelUpButton);
    EXPECT_EQ(std::count_if(std::begin(unit->classLevels), std::end(unit->classLevels),
                            [](std::int32_t classLevel) { return classLevel >= 1; }),
              3);
}

TEST_F(LevelUpTest, TheLastLevelDisablesTheButton)
{
    user->roster[0] = formationtest::record(1, 10001, 9998);
    user->gold = 1e9;
    open();
    services.calls.clear();
    status->onLevelUp(status->levelUpButton);
    EXPECT_EQ(unit->level, kMaxUnitLevel);
    EXPECT_FALSE(status->levelUpButton->isEnabled());
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "unlock level9999"), services.calls.end());
}

TEST_F(LevelUpTest, ClosingAPageOverTheDetailNeverOpensALevelPastTheLast)
{
    // The last overall level, class level 7: a level would cost 223.
    user->roster[0].level = kMaxUnitLevel;
    user->gold = 1000;
    ASSERT_NE(openDetail(), nullptr);
    unit = status->shownUnit;
    ASSERT_FALSE(status->levelUpButton->isEnabled());
    const std::int32_t classLevel = unit->getLevel();

    // The skill list opens and closes over the detail view.
    screen->unitDetail->onSkillButton(nullptr);
    ASSERT_NE(screen->unitDetail->skillListLayer, nullptr);
    screen->unitDetail->closeSkillList();
    EXPECT_FALSE(status->levelUpButton->isEnabled());

    // Pressed all the same, it charges nothing.
    status->onLevelUp(status->levelUpButton);
    EXPECT_EQ(user->getGold(), 1000.0);
    EXPECT_EQ(unit->level, kMaxUnitLevel);
    EXPECT_EQ(unit->getLevel(), classLevel);

    // Below the last level the same closing enables it again.
    user->roster[0].level = 7;
    ASSERT_NE(openDetail(), nullptr);
    screen->unitDetail->onSkillButton(nullptr);
    screen->unitDetail->closeSkillList();
    EXPECT_TRUE(status->levelUpButton->isEnabled());
}

TEST_F(LevelUpTest, AtTheLastLevelAClosingPickerLeavesTheButtonOffAndAPressTakesNoGold)
{
    // At class level 7 a level costs less than the gold there is.
    user->roster[0] = formationtest::record(1, 10001, 7);
    user->roster[0].level = kMaxUnitLevel;
    open();
    screen->onDetail(screen->detailButton);
    frames(30);
    EXPECT_FALSE(status->levelUpButton->isEnabled());
    UnitDetail* page = screen->unitDetail;
    page->onConditionButton(button("macro.slot.1.condition"));
    ASSERT_NE(page->macroPicker, nullptr);
    page->closeMacroPicker();
    frames(30);
    EXPECT_FALSE(status->levelUpButton->isEnabled()) << "the picker gives back what the level allows";
    const std::int32_t classLevel = unit->getLevel();
    status->onLevelUp(status->levelUpButton);
    EXPECT_EQ(user->getGold(), 1000.0);
    EXPECT_EQ(unit->level, kMaxUnitLevel);
    EXPECT_EQ(unit->getLevel(), classLevel);
}

TEST_F(LevelUpTest, NothingBeforeTheEndOfTheTutorial)
{
    user->tutorialProgress = 25;
    open();
    status->onLevelUp(status->levelUpButton);
    EXPECT_EQ(unit->level, 7);
    EXPECT_EQ(user->getGold(), 1000.0);
}

} // namespace
