// The battle screen's display while the battle runs, stepped headless on
// the tests' own stage: ether display, gauge, clock, situation bar, unit
// panel, speed button and potion boxes.
#include <gtest/gtest.h>

#include <cstdio>

#include "BattleTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/menu/Menu.h"
#include "ember/2d/menu/MenuItemToggle.h"
#include "ember/platform/UserDefault.h"
#include "game/ui/BattlePausePanel.h"
#include "game/ui/BattleText.h"

namespace {

using battletest::BattleTest;

// Fixture for the display tests. They open a screen with openScreen, write board, unit or save
// data by hand, move time on with the stepper or call an update method directly, and then read the
// labels, sprites and menu items. Roster, quick slots and settings have to be filled in before
// openScreen, because the panel and the boxes are built from them.
class BattleHudTest : public BattleTest
{
protected:
    // Bars are cropped through their texture rectangle and not scaled, so the rectangle's width is
    // the length the player sees.
    static float width(const ember::Sprite* sprite) { return sprite->getTextureRect().size.width; }

    // Boxes carry the tags 1 to 4 for the quick slots 0 to 3. The result is null when no child has
    // the tag or when it is not a menu item.
    static ember::MenuItem* box(const BattleScene* screen, int tag)
    {
        return dynamic_cast<ember::MenuItem*>(screen->potionMenu->getChildByTag(tag));
    }

    // The format must take exactly two ints. The buffer leaves ample room for the short patterns
    // used here; snprintf would cut anything longer.
    static std::string text(const char* format, int first, int second)
    {
        char out[64];
        std::snprintf(out, sizeof out, format, first, second);
        return out;
    }
};

TEST_F(BattleHudTest, ShownEtherClosesInOnThePoolFrameByFrame)
{
    BattleScene* screen = openScreen();
    BattleBoard* board = screen->board;
    // The "%d/%d" texts and the overfill check below are written for a capacity of 700, so the
    // test stops here if the unit setup yields another one.
    ASSERT_EQ(screen->maxEther, 700);
    // While the first banner runs the board leaves its pool alone.
    struct Case
    {
        int shownBefore;
        int pool;
        std::vector<int> shownByFrame;
    };
    // A gap above 8 closes by 8 a frame, a smaller one by 1. From 0 to 20: 8, 16, and with 4 left
    // 17, 18, 19, 20. The repeated last value checks that the display rests once it has arrived.
    const Case cases[] = {
        {0, 20, {8, 16, 17, 18, 19, 20, 20}},
        {20, 0, {12, 4, 3, 2, 1, 0, 0}},
        {0, 9, {8, 9}},
        // A gap of exactly 8 goes one at a time.
        {5, 13, {6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shownBefore << " -> " << c.pool);
        // Both ends are set by hand, so a case does not depend on where the one before it stopped.
        screen->shownEther = c.shownBefore;
        board->playerEther = c.pool;
        for (int shown : c.shownByFrame) {
            stepper->step();
            EXPECT_EQ(screen->shownEther, shown);
            EXPECT_EQ(labelText(screen->etherLabel), text("%d/%d", shown, 700));
        }
    }

    // An overfilled pool is cut back to the capacity; the display never
    // passes it.
    board->playerEther = 900;
    stepper->step();
    EXPECT_EQ(board->playerEther, 700);
    // The display starts near 8, where the last case left it. Closing about 692 takes 86 steps of
    // 8 and 4 of 1, so 100 frames are enough to arrive and to show that it stays.
    for (int frame = 0; frame < 100; ++frame) {
        stepper->step();
        EXPECT_LE(screen->shownEther, 700);
    }
    EXPECT_EQ(screen->shownEther, 700);

    game()->itemPackCount = 3;
    stepper->step();
    EXPECT_EQ(labelText(screen->packCountLabel), "3");
}

TEST_F(BattleHudTest, GaugeIsTheShownShareOf430Points)
{
    BattleScene* screen = openScreen();
    struct Case
    {
        int shown;
        int capacity;
        float gauge;
    };
    // The width is 430 * shown / capacity with the fraction dropped: 250 of 1000 gives 107.5 and
    // so 107, 699 of 700 gives 429.4 and so 429. A nearly full pool therefore never looks full,
    // and 1 of 2300 shows nothing.
    const Case cases[] = {{250, 1000, 107}, {0, 700, 0}, {700, 700, 430}, {699, 700, 429}, {1, 2300, 0}};
    for (const Case& c : cases) {
        screen->shownEther = c.shown;
        screen->maxEther = c.capacity;
        // Called directly and without a step, since a frame would move the shown value towards the
        // board's pool and spoil the case.
        screen->updateEtherGauge();
        EXPECT_EQ(width(screen->etherGauge), c.gauge) << c.shown << " of " << c.capacity;
        EXPECT_EQ(screen->etherGauge->getTextureRect().size.height, 16.0f);
        EXPECT_EQ(labelText(screen->etherLabel), text("%d/%d", c.shown, c.capacity));
    }
}

TEST_F(BattleHudTest, ClockShowsMinutesAndSecondsAndRunsWhileFighting)
{
    BattleScene* screen = openScreen();
    struct Case
    {
        int seconds;
        const char* shown;
    };
    // Whole hours are dropped: 3600 reads as 00:00 again, and 3725, which is 1 h 2 min 5 s, reads
    // as 02:05.
    const Case cases[] = {{0, "00:00"},    {59, "00:59"},   {60, "01:00"},
                          {3599, "59:59"}, {3600, "00:00"}, {3725, "02:05"}};
    for (const Case& c : cases) {
        game()->battleTime = c.seconds;
        screen->updateTimeLabel();
        EXPECT_EQ(labelText(screen->timeLabel), c.shown) << c.seconds;
    }

    game()->battleTime = 0;
    screen->updateTimeLabel();
    // Sixty frames pass under the banner, and the label must not move in that time.
    stepper->step(60);
    EXPECT_EQ(labelText(screen->timeLabel), "00:00") << "the banner stops the clock";
    runToFight(screen->board);
    // Waiting for the counter and not for a fixed number of frames keeps the test independent of
    // when the fight began. The label has to follow in the same frame.
    stepper->runUntil([&] { return game()->battleTime == 2; }, 200);
    EXPECT_EQ(labelText(screen->timeLabel), "00:02");
}

TEST_F(BattleHudTest, SituationBarHeadsForThePlayersShareByTwoThenByOne)
{
    struct Case
    {
        int players;
        int enemies;
        // (frame, blue width) after the bar started at 176.
        std::vector<std::pair<int, float>> widths;
    };
    // The full bar is 352 wide and starts in the middle. Three against one aims at 352 * 3 / 4 =
    // 264, which is 44 steps of 2 from 176. The bar does not rest there: at the target it goes one
    // up and on the next frame one down, hence 265, 264, 265.
    const Case cases[] = {
        {3, 1, {{1, 178}, {2, 180}, {43, 262}, {44, 264}, {45, 265}, {46, 264}, {47, 265}}},
        {1, 3, {{1, 174}, {44, 88}, {45, 89}, {46, 88}}},
        // 234.67: the last step of 2 stops short, then it moves by 1.
        {2, 1, {{29, 234}, {30, 235}, {31, 234}}},
        // A side without anyone living freezes the bar.
        {0, 2, {{1, 176}, {30, 176}}},
        {2, 0, {{30, 176}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " vs " << c.enemies);
        BattleScene* screen = openScreen();
        BattleBoard* board = screen->board;
        // The board counts the living only while it fights; the banner runs.
        int frame = 0;
        for (const auto& [at, expected] : c.widths) {
            board->playerAliveCount = c.players;
            board->enemyAliveCount = c.enemies;
            // The table counts frames from the start of the case, so only the difference to the
            // last sample is stepped.
            stepper->step(at - frame);
            frame = at;
            EXPECT_EQ(screen->situationWidth, static_cast<int>(expected)) << "frame " << at;
            EXPECT_EQ(width(screen->situationBlue), expected);
            // The cursor sits on the right end of the blue part and has to move with it in the
            // same frame.
            EXPECT_EQ(screen->situationCursor->getPosition(), ember::Vec2(expected, 0.0f));
        }
        // Had the fight begun, the board would have counted the living itself and overwritten the
        // numbers set above, so the widths would prove nothing.
        ASSERT_EQ(board->state, kBoardSetUp);
        // Ends this case's run, so that the next openScreen begins with a bar at 176 again.
        stepper.reset();
    }
}

TEST_F(BattleHudTest, PanelListsThePartyWithABarPerSkillSlot)
{
    user->roster[0].name = "Ada";
    // Slot 1 holds an action too, 2001, yet it gets no bar below: a filled slot alone is not
    // enough, the action has to be a skill.
    user->roster[0].actions = {2102, 2001, 0, 0, 2103};
    user->roster[1].name = "Bo";
    BattleScene* screen = openScreen();
    BattleBoard* board = screen->board;
    Unit* ada = board->units.at(0);
    Unit* bo = board->units.at(1);
    ASSERT_EQ(ada->unitId, 10001);
    ASSERT_EQ(bo->unitId, 10002);

    // Entries from the top (the visible height is 0 here): y = -120 - 44 n.
    EXPECT_EQ(ada->battle.panelFace->getPosition(), ember::Vec2(48, -96));
    EXPECT_EQ(bo->battle.panelFace->getPosition(), ember::Vec2(48, -140));
    // Names are padded with spaces to six characters, so "Ada" gets three and "Bo" four.
    EXPECT_EQ(labelText(ada->battle.panelNameLabel), "Lv.5 Ada   ");
    EXPECT_EQ(labelText(bo->battle.panelNameLabel), "Lv.5 Bo    ");
    EXPECT_EQ(labelText(ada->battle.panelHpLabel), text("hp %d /%d", ada->maxHp, ada->maxHp));
    EXPECT_EQ(width(ada->battle.panelHpBar), 100.0f);
    EXPECT_FALSE(ada->battle.panelDeadMark->isVisible());
    ASSERT_NE(ada->skillToggle, nullptr);
    EXPECT_EQ(dynamic_cast<ember::MenuItemToggle*>(ada->skillToggle)->getSelectedIndex(), 1u) << "skills on";

    // Skills in slots 0 and 4 only: bars at row offsets 31 and 7.
    const UnitBattleState& entry = ada->battle;
    ASSERT_NE(entry.cooldownBars[0], nullptr);
    ASSERT_NE(entry.cooldownBars[4], nullptr);
    for (int slot : {1, 2, 3}) EXPECT_EQ(entry.cooldownBars[slot], nullptr) << slot;
    // Bars of the same entry are told apart by height alone: slot 0 lands at -88 and slot 4 at
    // -112, both at x = 4.
    EXPECT_EQ(entry.cooldownBars[0]->getPosition(), ember::Vec2(4, -120 + 31 + 1));
    EXPECT_EQ(entry.cooldownBars[4]->getPosition(), ember::Vec2(4, -120 + 7 + 1));
    for (ember::Sprite* bar : bo->battle.cooldownBars) EXPECT_EQ(bar, nullptr);
    for (std::size_t i = 2; i < board->units.size(); ++i) {
        EXPECT_EQ(board->units.at(i)->battle.panelFace, nullptr) << "the enemy has no entry";
    }

    struct Bar
    {
        float left;
        float full;
        float width;
    };
    // The bar fills as the cooldown runs out: 40 * (1 - left / full), so 30 of 120 left gives 30.
    // A cooldown below zero counts as finished; without that limit -3 of 100 would draw 41.2.
    const Bar bars[] = {{0, 100, 40}, {100, 100, 0}, {50, 100, 20}, {30, 120, 30}, {-3, 100, 40}};
    for (const Bar& b : bars) {
        ada->battle.slotCooldown[4] = b.left;
        ada->battle.slotCooldownFull[4] = b.full;
        screen->updateSkillCooldownBars(ada);
        EXPECT_EQ(width(entry.cooldownBars[4]), b.width) << b.left << " of " << b.full;
    }

    // A fallen unit's entry darkens; a revived one's comes back.
    ada->takeDamage(ada->hp);
    screen->updateUnitInfo(ada);
    EXPECT_EQ(ada->battle.displayedHp, 0);
    EXPECT_EQ(ada->battle.panelFace->getColor(), ember::Color3B(40, 40, 40));
    EXPECT_EQ(ada->battle.panelNameLabel->getColor(), ember::Color3B::RED);
    EXPECT_EQ(ada->battle.panelHpLabel->getColor(), ember::Color3B::RED);
    EXPECT_TRUE(ada->battle.panelDeadMark->isVisible());
    EXPECT_EQ(width(ada->battle.panelHpBar), 0.0f);
    EXPECT_EQ(labelText(ada->battle.panelHpLabel), text("hp %d /%d", 0, ada->maxHp));

    // The revival is written straight into the unit. The displayed points are set along with the
    // real ones, so the bar has no distance left to catch up and can be checked at once.
    ada->alive = true;
    ada->hp = ada->maxHp / 2;
    ada->battle.displayedHp = ada->hp;
    screen->updateUnitInfo(ada);
    EXPECT_EQ(ada->battle.panelFace->getColor(), ember::Color3B::WHITE);
    EXPECT_EQ(ada->battle.panelNameLabel->getColor(), ember::Color3B(133, 225, 255));
    EXPECT_EQ(ada->battle.panelHpLabel->getColor(), ember::Color3B(133, 255, 150));
    EXPECT_FALSE(ada->battle.panelDeadMark->isVisible());
    // The width is cut to a whole number, not rounded: 50 of 101 points would give 49.5 and show
    // as 49.
    EXPECT_EQ(width(ada->battle.panelHpBar), std::trunc(static_cast<float>(ada->hp) / ada->maxHp * 100.0f));

    // The switch turns the unit's skills off.
    dynamic_cast<ember::MenuItem*>(ada->skillToggle)->activate();
    EXPECT_FALSE(ada->skillsEnabled);
}

TEST_F(BattleHudTest, PanelFormIsKeptInTheSettings)
{
    struct Case
    {
        const char* name;
        bool store;
        bool stored;
        bool detailed;
    };
    // Without a stored value the panel opens in its detailed form.
    const Case cases[] = {{"nothing stored", false, false, true}, {"detailed", true, true, true},
                          {"compact", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting outlives the screen, and the tap at the end of each case stores one, so it
        // has to be cleared before the next.
        ember::UserDefault::getInstance()->deleteValueForKey("showInfoToggle");
        if (c.store) ember::UserDefault::getInstance()->setBoolForKey("showInfoToggle", c.stored);
        BattleScene* screen = openScreen();
        // Both layers exist all the time; the one not in use is parked 500 to the left.
        const ember::Vec2 away(-500, 0);
        EXPECT_EQ(screen->showUnitInfo, c.detailed);
        EXPECT_EQ(screen->detailInfoLayer->getPosition(), c.detailed ? ember::Vec2::ZERO : away);
        EXPECT_EQ(screen->compactInfoLayer->getPosition(), c.detailed ? away : ember::Vec2::ZERO);
        EXPECT_EQ(screen->unitInfoToggle->getSelectedIndex(), c.detailed ? 0u : 1u);
        // The toggle slides in after opening, so its place is read after 45 frames. It ends at 240
        // beside the detailed panel and at 40 beside the compact one.
        stepper->step(45);
        EXPECT_EQ(screen->unitInfoToggle->getPosition().x, c.detailed ? 240.0f : 40.0f);

        // The toggle switches the form and stores it.
        screen->unitInfoToggle->activate();
        stepper->step(15);
        EXPECT_EQ(screen->showUnitInfo, !c.detailed);
        // The fallback is the opposite of the expected value, so a missing entry fails the check
        // instead of passing by chance.
        EXPECT_EQ(ember::UserDefault::getInstance()->getBoolForKey("showInfoToggle", c.detailed), !c.detailed);
        EXPECT_EQ(screen->detailInfoLayer->getPosition(), c.detailed ? away : ember::Vec2::ZERO);
        EXPECT_EQ(screen->compactInfoLayer->getPosition(), c.detailed ? ember::Vec2::ZERO : away);
        EXPECT_EQ(screen->unitInfoToggle->getPosition().x, c.detailed ? 40.0f : 240.0f);
        stepper.reset();
    }
}

TEST_F(BattleHudTest, SpeedButtonStartsAtTheStoredSpeedAndCyclesIt)
{
    struct Case
    {
        float stored;
        unsigned index;
        std::vector<float> taps;
    };
    // Index 0 is speed 1, index 1 is 0.5 and index 2 is 2, and taps go round in that order. A
    // stored value between them is mapped to one of the three: 0.7 to 0.5, 1.5 still to 1, 1.6 to
    // 2. The next tap continues from there.
    const Case cases[] = {
        {1.0f, 0, {0.5f, 2.0f, 1.0f, 0.5f}},
        {0.7f, 1, {2.0f}},
        {1.5f, 0, {0.5f}},
        {1.6f, 2, {1.0f}},
        {0.5f, 1, {2.0f}},
        {2.0f, 2, {1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        game()->battleSpeed = c.stored;
        BattleScene* screen = openScreen();
        EXPECT_EQ(screen->speedToggle->getSelectedIndex(), c.index);
        for (float divisor : c.taps) {
            screen->speedToggle->activate();
            EXPECT_EQ(game()->battleSpeed, divisor);
            // The fallback 0 is none of the button's speeds, so the check passes only if the tap
            // has stored its value.
            EXPECT_EQ(ember::UserDefault::getInstance()->getFloatForKey("battle_speed", 0.0f), divisor);
        }
        stepper.reset();
    }
    EXPECT_EQ(services.calls.back(), "effect sound/se_click1.wav");
}

TEST_F(BattleHudTest, PotionBoxesShowTheQuickSlots)
{
    // Slot 1 is empty altogether, while slot 3 names a potion but has none left. Both must end up
    // looking the same.
    user->quickSlotItem = {5001, 0, 5004, 5002};
    user->quickSlotCount = {2, 0, 1, 0};
    BattleScene* screen = openScreen();
    ASSERT_EQ(screen->potionMenu->getChildrenCount(), 4u);
    struct Slot
    {
        int tag;
        bool enabled;
        const char* count;
    };
    // A filled box shows its count; an empty one is disabled, its count
    // "0" and hidden.
    const Slot slots[] = {{1, true, "2"}, {2, false, "0"}, {3, true, "1"}, {4, false, "0"}};
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.tag);
        ember::MenuItem* item = box(screen, s.tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isEnabled(), s.enabled);
        ember::Node* count = item->getChildByTag(1000);
        EXPECT_EQ(labelText(count), s.count);
        EXPECT_EQ(count->getOpacity(), s.enabled ? 255 : 0);
        EXPECT_EQ(count->getLocalZOrder(), 10);
        EXPECT_EQ(count->getPosition(), ember::Vec2(74, 14));
        EXPECT_EQ(count->getAnchorPoint(), ember::Vec2(1, 0));
        EXPECT_FLOAT_EQ(count->getScale(), 0.4f);
        // Inside a box the tags have their own meaning: 3 is the picture and 4 the shadow,
        // regardless of the box's own tag.
        EXPECT_EQ(item->getChildByTag(3) != nullptr, s.enabled) << "the potion's picture";
        EXPECT_EQ(item->getChildByTag(4) != nullptr, s.enabled) << "and its shadow";
        EXPECT_EQ(item->getAnchorPoint(), ember::Vec2(1, 0));
    }
    // A slot with an id and no potions is emptied.
    EXPECT_EQ(user->quickSlotItem, (std::array<std::int32_t, 4>{5001, 0, 5004, 0}));
    // The boxes rise in order of their tags, from left to right.
    stepper->step(25);
    // The boxes start 200 below the edge and rise one after another: after 25 frames the first has
    // arrived while the fourth has not yet moved.
    EXPECT_EQ(box(screen, 1)->getPosition().y, 0.0f);
    EXPECT_EQ(box(screen, 4)->getPosition().y, -200.0f);
    stepper->step(25);
    EXPECT_EQ(box(screen, 4)->getPosition().y, 0.0f) << "on the bottom edge";

    // Refreshing twice leaves one picture per box.
    screen->refreshPotionBoxes();
    int pictures = 0;
    for (ember::Node* child : box(screen, 1)->getChildren()) pictures += child->getTag() == 3 ? 1 : 0;
    EXPECT_EQ(pictures, 1);
}

TEST_F(BattleHudTest, APotionIsUsedOnlyWhileFightingAndNotPaused)
{
    user->quickSlotItem = {5001, 0, 5004, 0};
    user->quickSlotCount = {2, 0, 1, 0};
    BattleScene* screen = openScreen();
    BattleBoard* board = screen->board;

    box(screen, 3)->activate();
    EXPECT_EQ(user->quickSlotCount[2], 1) << "not while the banner runs";
    runToFight(board);

    screen->optionLayer->pauseGame();
    box(screen, 3)->activate();
    EXPECT_EQ(user->quickSlotCount[2], 1) << "not while paused";
    // The same call pauses and resumes, so this second one lets the fight go on.
    screen->optionLayer->pauseGame();

    // The ether potion: 500 in five balls of 100; the display stops at the
    // capacity.
    board->playerEther = 400;
    screen->shownEther = 400;
    // The draws are compared as a difference, since the battle has already used the generator by
    // now. Another number of draws per ball would shift the results drawn after it.
    const std::uint32_t draws = board->random.draws();
    services.calls.clear();
    box(screen, 3)->activate();
    // The whole 500 is added at once, 400 + 500 = 900, and the pool stays above its capacity of
    // 700 until the next frame cuts it back.
    EXPECT_EQ(board->playerEther, 900);
    EXPECT_EQ(board->random.draws(), draws + 5 * 4) << "four draws a ball";
    EXPECT_EQ(services.calls.front(), "effect sound/equip_potion.wav");
    EXPECT_EQ(user->quickSlotItem[2], 0);
    EXPECT_EQ(user->quickSlotCount[2], 0);
    EXPECT_FALSE(box(screen, 3)->isEnabled());
    EXPECT_EQ(labelText(box(screen, 3)->getChildByTag(1000)), "0");
    for (int frame = 0; frame < 60; ++frame) {
        stepper->step();
        // Checked on each frame, because a brief overshoot would be gone by the final comparison.
        ASSERT_LE(screen->shownEther, 700);
    }
    EXPECT_EQ(screen->shownEther, 700);

    // Other potions go to the board; the last one empties the slot.
    box(screen, 1)->activate();
    EXPECT_EQ(user->quickSlotCount[0], 1);
    EXPECT_EQ(labelText(box(screen, 1)->getChildByTag(1000)), "1");
    box(screen, 1)->activate();
    EXPECT_EQ(user->quickSlotItem[0], 0);
    EXPECT_FALSE(box(screen, 1)->isEnabled());

    // Not after the end either.
    user->quickSlotItem[1] = 5001;
    user->quickSlotCount[1] = 1;
    killSide(board, kSideEnemy);
    stepper->runUntil([&] { return board->state != kBoardFighting; }, 5);
    box(screen, 2)->activate();
    EXPECT_EQ(user->quickSlotCount[1], 1);
}

TEST_F(BattleHudTest, NoPotionBoxesInTheEndlessRegionOrTheArena)
{
    for (bool arena : {false, true}) {
        SCOPED_TRACE(arena ? "arena" : "endless region");
        // The arena case uses an ordinary region, so the missing boxes can only come from the
        // arena flag; the other case relies on region 15 alone.
        game()->currentMapIndex = arena ? 1 : 15;
        game()->isArenaBattle = arena;
        user->quickSlotItem = {5001, 0, 0, 0};
        // An id with a count of 0 is just what a working refresh would clear. If the id is still
        // there afterwards, the refresh left the slots alone.
        user->quickSlotCount = {0, 0, 0, 0};
        BattleScene* screen = openScreen();
        EXPECT_EQ(screen->potionMenu->getChildrenCount(), 0u);
        screen->refreshPotionBoxes();
        EXPECT_EQ(user->quickSlotItem[0], 5001) << "the refresh does nothing";
        stepper.reset();
    }
}

// A unit that fell leaves the board at the next wave change, while its
// entry stays on the panel: its skill switch still holds it and still works.
TEST_F(BattleHudTest, ASkillSwitchOutlivesItsUnitsPlaceOnTheBoard)
{
    BattleScene* screen = openScreen();
    BattleBoard* board = screen->board;
    runToFight(board);
    Unit* fallen = board->units.at(0);
    // The pointer is taken while the unit still stands on the board, and the same switch is used
    // again after the unit has left.
    auto* toggle = dynamic_cast<ember::MenuItemToggle*>(fallen->skillToggle);
    ASSERT_NE(toggle, nullptr);
    // The test's own hold, to look at the unit afterwards.
    fallen->retain();
    const unsigned int heldOnTheBoard = fallen->getReferenceCount();
    fallen->takeDamage(fallen->hp);
    // With the enemy side dead the wave ends, and the change to the next one is what removes the
    // fallen unit.
    killSide(board, kSideEnemy);
    stepper->runUntil([&] { return !board->units.contains(fallen); }, 2000);
    // The wait also ends when its limit runs out, so the removal is confirmed before the reference
    // count is judged.
    ASSERT_FALSE(board->units.contains(fallen));
    EXPECT_EQ(fallen->getParent(), nullptr);
    // The board's holds are gone; the switch's is left beside the test's.
    EXPECT_EQ(fallen->getReferenceCount(), 2u) << "held on the board: " << heldOnTheBoard;

    const bool enabled = fallen->skillsEnabled;
    // The switch reaches the unit through its own reference. Without that hold, the unit could be
    // freed at the wave change and this tap would touch freed memory.
    toggle->activate();
    EXPECT_NE(fallen->skillsEnabled, enabled);
    // Gives back the test's own hold from above; the switch's hold remains and goes with the
    // switch.
    fallen->release();
}

// A scripted player finds every button of the screen by its name.
TEST_F(BattleHudTest, EveryButtonCarriesItsName)
{
    user->roster[0].actions = {2102, 0, 0, 0, 0};
    BattleScene* screen = openScreen();
    ASSERT_NE(screen->pauseToggle, nullptr);
    EXPECT_EQ(screen->pauseToggle->getName(), "battle.pause");
    EXPECT_EQ(screen->speedToggle->getName(), "battle.speed");
    EXPECT_EQ(screen->unitInfoToggle->getName(), "battle.unitInfo");
    // The settings button is looked up by name among the pause button's siblings, so both have to
    // stay under the same parent.
    EXPECT_NE(screen->pauseToggle->getParent()->getChildByName("battle.settings"), nullptr);
    Unit* first = screen->board->units.at(0);
    ASSERT_NE(first->skillToggle, nullptr);
    // The number at the end is the unit's place in the party, counted from 0.
    EXPECT_EQ(first->skillToggle->getName(), "battle.skills.0");
}

} // namespace
