// The arena screen without the server's part: the bottom buttons by the
// screen's width, the entry timer and the flames on a fixed clock, the
// checks of the ranking-match button, the refill for gold, and the back
// key at every level.
#include <gtest/gtest.h>

#include <filesystem>

#include "ArenaScreenTestSupport.h"
#include "ember/2d/EventDispatcher.h"
#include "ember/2d/TransitionFade.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/text/Label.h"
#include "ember/base/EventKeyboard.h"
#include "game/arena/ArenaClient.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/RankViewLayer.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/ui/PopupTestSupport.h"

namespace {

using arenatest::ArenaScreenTest;
using ember::Vec2;

// An account the server could have handed out; nothing is sent with it
// here (no server address is known).
constexpr const char* kSomeAccount = "hub-test-account";

// The screen's width is handed to the base class on construction. GoogleTest sets the parameter
// before it builds the fixture, so GetParam can be used that early.
class ArenaWidthTest : public ArenaScreenTest, public testing::WithParamInterface<float>
{
protected:
    ArenaWidthTest() : ArenaScreenTest(GetParam()) {}
};

TEST_P(ArenaWidthTest, HomeButtonsSlideInAtTheirPlacesAndTheRankBoxDropsIn)
{
    const float w = GetParam();
    // The expected offset from the middle: 242 at width 960, 262 at width 1136.
    const float d = w > 1100.0f ? 262.0f : 242.0f;
    ArenaScene* arena = openArena();
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->modeButtonOffset, static_cast<int>(d));
    // The button already has its final x; the slide changes y alone, from -100 to 10.
    EXPECT_EQ(arena->historyButton->getPosition(), Vec2(-d, -100)) << "hidden until the slide";
    seconds(0.75f);
    EXPECT_EQ(arena->historyButton->getPosition(), Vec2(-d, 10));
    EXPECT_EQ(arena->rankingButton->getPosition(), Vec2(d, 10));
    // The x values count from the middle of the screen. At width 960 the formation button is at 20
    // - 480 = -460 and the world button at 460. The back button at 780 lies past the half width of
    // 480, so it is out of sight at home.
    EXPECT_EQ(arena->formationButton->getPosition(), Vec2(20 - w / 2, 10));
    EXPECT_EQ(arena->worldButton->getPosition(), Vec2(w / 2 - 20, 10));
    EXPECT_EQ(arena->backButton->getPosition(), Vec2(w / 2 + 300, 10));
    // The friendly button has no place at home and stays where the others started.
    EXPECT_EQ(arena->friendlyButton->getPosition(), Vec2(0, -100));
    seconds(0.5f);
    // The box is placed from the right: x is 730 at width 960 and 906 at width 1136. It is checked
    // 1.25 seconds after opening, later than the buttons.
    EXPECT_EQ(arena->rankInfoBox->getPosition(), Vec2(w - 230, 400));
    EXPECT_EQ(arena->rankView->getPosition(), Vec2(0, 0));
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "effect sound/se_dungeonDoor.wav"), 1);
    EXPECT_EQ(game()->sceneId, kSceneArena);
    // Opening the arena also tells the formation screen where to return to, besides marking the
    // coming battle as an arena one.
    EXPECT_EQ(game()->formationReturnScene, kSceneArena);
    EXPECT_TRUE(game()->isArenaBattle);
    EXPECT_EQ(game()->getArenaScene(), arena);
}

// One width on each side of 1100, where the button offset changes.
INSTANTIATE_TEST_SUITE_P(Widths, ArenaWidthTest, testing::Values(960.0f, 1136.0f));

// The 853-point design (windows narrower than 4:3) is too narrow for the
// hub's places: the rank box would lie under the best list, which is drawn
// over it and lets a tap through to its entry button, and the history and
// ranking buttons on the formation and world buttons. There the box stands
// smaller against the right edge and the two buttons move in.
class NarrowArenaTest : public ArenaScreenTest
{
protected:
    NarrowArenaTest() : ArenaScreenTest(853.0f) {}
};

TEST_F(NarrowArenaTest, TheRankBoxAndTheModeButtonsKeepClearOfTheirNeighbours)
{
    // The sheets are written before the screen opens with full art, because the checks below need
    // pictures of real size. The list bar's width of 524 is the limit the box is compared with.
    popuptest::writeSheetInto(dir.path(), "ui/arenaBattle",
                              {{"arena_rankInfoBG.png", 400, 700}, {"arena_rankListBar.png", 524, 166}});
    popuptest::writeSheetInto(dir.path(), "ui/buttonList",
                              {{"btn_shot_n.png", 200, 64}, {"btn_shot_s.png", 200, 64}});
    ArenaScene* arena = openArena(BoardArt::Mode::Full);
    ASSERT_NE(arena, nullptr);
    seconds(1.5f);
    const ember::Rect box = arena->rankInfoBox->getBoundingBox();
    // Between the list at 524 and the edge at 853 there are 329 points, too few for the 400-point
    // picture at full size.
    EXPECT_LT(arena->rankInfoBox->getScale(), 1.0f);
    EXPECT_GE(box.getMinX(), 524.0f) << "clear of the best list";
    EXPECT_LE(box.getMaxX(), 853.0f) << "inside the window";
    EXPECT_EQ(arena->rankInfoBox->getPositionY(), 400.0f);
    // 242 is the offset at width 960, so the two buttons stand nearer the middle here.
    EXPECT_LT(arena->modeButtonOffset, 242);
    EXPECT_FALSE(
        arena->formationButton->getBoundingBox().intersectsRect(arena->historyButton->getBoundingBox()));
    EXPECT_FALSE(arena->worldButton->getBoundingBox().intersectsRect(arena->rankingButton->getBoundingBox()));
}

class ArenaHubTest : public ArenaScreenTest
{
protected:
    void SetUp() override
    {
        ArenaScreenTest::SetUp();
        // A skip in the base SetUp returns from that function alone; this one would run on with a
        // fixture that is not set up.
        if (IsSkipped()) return;
        // The hub on its own, as it opens: the entries and the timer as the
        // test sets them, the standing's placeholders.
        silenceServer();
    }

    std::string timerText(ArenaScene* arena) { return labelText(arena->entryTimerLabel); }

    // Toasts are added at z-order 2000; their texts, oldest first.
    static std::vector<std::string> toasts(ArenaScene* arena)
    {
        std::vector<std::string> texts;
        for (ember::Node* child : arena->getChildren()) {
            auto* toast = dynamic_cast<PopupLayer*>(child);
            // The z-order tells toasts from the other pop-ups, and a pop-up without a label has no
            // text to give.
            if (toast && child->getLocalZOrder() == 2000 && toast->popLabel) {
                texts.push_back(toast->popLabel->getString());
            }
        }
        return texts;
    }

    // The event is handled within this call, so the tests can look at the mode right after it.
    void pressBack()
    {
        ember::EventKeyboard key(ember::EventKeyboard::KeyCode::KEY_BACK, false);
        director->getEventDispatcher()->dispatchEvent(&key);
    }
};

// The label stays empty until the first tick. Each tick takes one second off the wait: 600 becomes
// 599, shown as 09:59, then 598.
TEST_F(ArenaHubTest, TheTimerShowsTheTimeLeftAfterEachTick)
{
    user->arenaEnterCount = 5;
    user->arenaEnterWait = 600;
    ArenaScene* arena = openArena();
    EXPECT_EQ(timerText(arena), "");
    // Slightly over a second, so that the tick has surely happened.
    seconds(1.05f);
    EXPECT_EQ(timerText(arena), "09:59");
    seconds(1.0f);
    EXPECT_EQ(timerText(arena), "09:58");
    EXPECT_EQ(user->arenaEnterWait, 598);
}

// With 7 entries the returned one makes the full 8: the wait stays 0 and the next tick clears the
// label. With 3 it makes 4, so a new wait of 600 starts and the next tick shows 09:59.
TEST_F(ArenaHubTest, AnEntryComesBackWhenTheTimerRunsOut)
{
    struct Case
    {
        std::int32_t entries;
        std::int32_t entriesAfter;
        std::int32_t waitAfter;
        const char* nextTick;
    };
    const Case cases[] = {
        {7, 8, 0, ""},
        {3, 4, 600, "09:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        user->arenaEnterCount = c.entries;
        user->arenaEnterWait = 1;
        ArenaScene* arena = openArena();
        seconds(1.05f);
        // The label still shows the end of the old wait, even where the new wait of 600 is already
        // set.
        EXPECT_EQ(timerText(arena), "00:00");
        EXPECT_EQ(user->arenaEnterCount, c.entriesAfter);
        EXPECT_EQ(user->arenaEnterWait, c.waitAfter);
        // Saved at once.
        EXPECT_EQ(savedSlot().arenaEnterCount, c.entriesAfter);
        seconds(1.0f);
        EXPECT_EQ(timerText(arena), c.nextTick);
    }
}

TEST_F(ArenaHubTest, TheFlamesAppearLeftToRightATenthOfASecondApart)
{
    // The tick brings the count from 3 to 4, which makes the screen draw its flames anew.
    user->arenaEnterCount = 3;
    user->arenaEnterWait = 1;
    ArenaScene* arena = openArena();
    seconds(1.05f);
    ASSERT_EQ(user->arenaEnterCount, 4);
    const std::size_t shownAtTheTick = arena->entryFlames.size();
    // Read just after the tick, when the row has barely begun. The next 0.35 seconds leave room
    // for the three gaps of a tenth between four flames.
    EXPECT_LE(shownAtTheTick, 1u);
    seconds(0.35f);
    ASSERT_EQ(arena->entryFlames.size(), 4u);
    // The flames stand 42 points apart, starting at 46, in the entry button's own coordinates.
    const float xs[] = {46, 88, 130, 172};
    for (std::size_t i = 0; i < 4; ++i) {
        ember::Sprite* flame = arena->entryFlames.at(i);
        EXPECT_EQ(flame->getPosition(), Vec2(xs[i], 220)) << i;
        EXPECT_EQ(flame->getParent(), arena->enterButton);
        EXPECT_EQ(flame->getLocalZOrder(), 5);
    }
}

// Each case fails one check and meets the others, so the toast names its cause. Without an account
// there is no toast at all. In each case the screen stays at home with its input open.
TEST_F(ArenaHubTest, TheEntryButtonChecksTheAccountAndTheFormation)
{
    struct Case
    {
        const char* what;
        const char* account;
        bool emptyFormation;
        std::int32_t capacity;
        std::vector<std::string> toasts;
    };
    user->completeTutorial();
    // Taken while the formation is still filled. A capacity equal to the cost passes, so cost - 1
    // is the nearest value that fails.
    const std::int32_t cost = user->currentFormationCost();
    const Case cases[] = {
        {"no account", kNoArenaAccount, false, cost, {}},
        {"empty formation", kSomeAccount, true, cost, {game()->getLocalString(21297)}},
        {"over capacity", kSomeAccount, false, cost - 1, {game()->getLocalString(21345)}},
    };
    // A copy, not a reference: the second case empties the formation and the third needs it back.
    const auto formation = user->formations[user->currentFormation];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user->arenaAccountId = c.account;
        user->formations[user->currentFormation] = c.emptyFormation ? std::vector<FormationEntry>{} : formation;
        user->formationCapacity = c.capacity;
        ArenaScene* arena = openArena();
        arena->arenaEnterCallback(arena->enterButton);
        EXPECT_EQ(toasts(arena), c.toasts);
        EXPECT_EQ(arena->mode, kArenaHome);
        EXPECT_FALSE(arena->inputLocked);
    }
}

// The price is 500000. Exactly that much gold buys all eight entries and leaves 0; one less buys
// nothing and gives one toast. Both ways lead through two pop-ups, the offer and then the
// question.
TEST_F(ArenaHubTest, WithoutEntriesTheRefillBuysAllEightForItsPrice)
{
    struct Case
    {
        double gold;
        double goldAfter;
        std::int32_t entriesAfter;
        std::size_t toasts;
    };
    const Case cases[] = {
        {500000, 0, 8, 0},
        {499999, 499999, 0, 1},
    };
    user->completeTutorial();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        user->arenaAccountId = kSomeAccount;
        user->arenaEnterCount = 0;
        user->arenaEnterWait = 300;
        user->gold = c.gold;
        // Puts the starting values on disk, so that the saved count read at the end belongs to
        // this case and not to the one before.
        user->save(kSaveKindSlot);
        services.calls.clear();
        ArenaScene* arena = openArena();
        arena->arenaEnterCallback(arena->enterButton);
        ASSERT_NE(arena->popup.get(), nullptr) << "the no-entries pop-up";
        EXPECT_EQ(arena->popup.get()->popLabel->getString(), game()->getLocalString(21358));
        ASSERT_TRUE(pressPopupButton(arena, "popup.yes")) << "refill";
        ASSERT_NE(arena->popup.get(), nullptr) << "the question";
        // Both pop-ups answer to the same button name, so the tag shows that the second one has
        // taken the first one's place.
        EXPECT_EQ(arena->popup.get()->getTag(), kRefillQuestionTag);
        EXPECT_EQ(arena->popup.get()->popLabel->getString(), game()->getLocalString(21369));
        ASSERT_TRUE(pressPopupButton(arena, "popup.yes")) << "confirm";
        EXPECT_EQ(arena->popup.get(), nullptr);
        EXPECT_EQ(user->getGold(), c.goldAfter);
        EXPECT_EQ(user->arenaEnterCount, c.entriesAfter);
        EXPECT_EQ(toasts(arena).size(), c.toasts);
        // The sound goes with a purchase, so it must be missing when the gold falls short.
        EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "effect sound/se_cure.wav"),
                  c.toasts == 0 ? 1 : 0);
        EXPECT_EQ(savedSlot().arenaEnterCount, c.entriesAfter) << "saved";
        // Time for all eight flames, which appear one after another.
        seconds(1.0f);
        EXPECT_EQ(arena->entryFlames.size(), static_cast<std::size_t>(c.entriesAfter));
    }
}

// A refill whose save fails buys nothing and says so; asked again once the
// disk takes writes, it charges once. A comment that cannot be saved says
// so too (it stays shown and goes with the next save).
TEST_F(ArenaHubTest, ARefillOrACommentThatCannotBeSavedSaysSo)
{
    user->completeTutorial();
    user->arenaAccountId = kSomeAccount;
    user->arenaEnterCount = 0;
    user->arenaEnterWait = 300;
    // Enough for one refill at 500000, which leaves 100000.
    user->gold = 600000;
    user->save(kSaveKindSlot);
    ArenaScene* arena = openArena();
    const std::string notSaved = game()->getLocalString(21377);
    // How many pop-ups on the screen say the save failed.
    const auto notices = [arena, &notSaved] {
        // Counted by text at any z-order, and notices stay on the screen, so the second failure
        // below brings the count to 2.
        int count = 0;
        for (ember::Node* child : arena->getChildren()) {
            auto* popup = dynamic_cast<PopupLayer*>(child);
            if (popup && popup->popLabel && popup->popLabel->getString() == notSaved) ++count;
        }
        return count;
    };
    // ASSERT returns from this lambda alone; the test itself goes on after a failed press.
    const auto refill = [&] {
        arena->arenaEnterCallback(arena->enterButton);
        ASSERT_TRUE(pressPopupButton(arena, "popup.yes")) << "refill";
        ASSERT_TRUE(pressPopupButton(arena, "popup.yes")) << "confirm";
    };

    gametest::SaveWriteBlock writes;
    // Blocks the slot's file after the starting values were saved, so the disk keeps 600000 gold
    // and no entries.
    writes.block(getSavePath(kSaveKindSlot));
    refill();
    // Gold, entries and wait must all be back at their old values; otherwise memory would hold a
    // purchase the disk does not know.
    EXPECT_EQ(user->getGold(), 600000);
    EXPECT_EQ(user->arenaEnterCount, 0);
    EXPECT_EQ(user->arenaEnterWait, 300);
    EXPECT_EQ(notices(), 1);

    arena->commentCallback(arena->commentButton);
    ASSERT_NE(arena->popup.get(), nullptr);
    arena->popup.get()->editText = "Come at me";
    ASSERT_TRUE(pressPopupButton(arena, "popup.yes"));
    // Unlike the refill, the comment is kept in memory when its save fails.
    EXPECT_EQ(user->arenaComment, "Come at me");
    EXPECT_EQ(notices(), 2);
    writes.unblock();
    // Read from the file, so this shows that neither failed save left part of its data there.
    EXPECT_EQ(savedSlot().gold, 600000);
    EXPECT_EQ(savedSlot().arenaEnterCount, 0);

    refill();
    EXPECT_EQ(user->getGold(), 100000);
    EXPECT_EQ(user->arenaEnterCount, 8);
    EXPECT_EQ(savedSlot().gold, 100000);
    // The refill's save writes the whole slot and so takes the waiting comment with it.
    EXPECT_EQ(savedSlot().arenaComment, "Come at me");
}

TEST_F(ArenaHubTest, TheBackKeyGoesBackOneLevel)
{
    user->arenaAccountId = kSomeAccount;
    ArenaScene* arena = openArena();
    // Lets the opening slide end, so that the positions checked later come from the way back.
    seconds(1.5f);

    // Both ways into a deeper level are tried through pointers to members; the handlers are called
    // without a sender.
    for (auto open : {&ArenaScene::historyCallback, &ArenaScene::rankDetailCallback}) {
        (arena->*open)(nullptr);
        ASSERT_NE(arena->mode, kArenaHome);
        seconds(1.0f);
        pressBack();
        EXPECT_EQ(arena->mode, kArenaHome);
        seconds(1.5f);
        // 730 is the box's place at home for width 960, that is 960 - 230.
        EXPECT_EQ(arena->rankInfoBox->getPosition(), Vec2(730, 400));
    }

    // Another player's details close and the mode stays.
    arena->rankDetailCallback(nullptr);
    seconds(1.0f);
    // The details open at once and lock the input, without waiting for an answer.
    arena->requestPlayerInfo("Someone");
    ASSERT_TRUE(arena->rankerInfoOpen);
    EXPECT_TRUE(arena->inputLocked);
    pressBack();
    EXPECT_FALSE(arena->rankerInfoOpen);
    EXPECT_EQ(arena->rankerInfoLayer, nullptr);
    EXPECT_FALSE(arena->inputLocked);
    EXPECT_EQ(arena->mode, kArenaRanking);
    // The first press closed the details alone; this second one leaves the ranking.
    pressBack();
    EXPECT_EQ(arena->mode, kArenaHome);

    // At home the key leaves for the world map, with its music.
    pressBack();
    // The arena is signed off as soon as the key is handled, while the world map becomes the
    // running scene a little later.
    EXPECT_EQ(game()->getArenaScene(), nullptr);
    EXPECT_EQ(services.calls.back(), "music loop sound/bgm_world.mp3");
    seconds(1.0f);
    EXPECT_EQ(runningSceneName(), "World Map Scene");
}

TEST_F(ArenaHubTest, AnOpenerThatClearsEveryListenerLeavesTheArenaItsInput)
{
    // The first arena is still running while the next one is built, as it would be when one screen
    // opens another.
    openArena();
    // As the formation screen leaves: the next screen built, then every
    // listener removed, then the fade.
    ember::Scene* next = ArenaScene::createScene(BoardArt::Mode::StandIn);
    // Listeners that the new screen registered while being built are removed here as well, so its
    // input has to be there after it takes over.
    director->getEventDispatcher()->removeAllEventListeners();
    director->replaceScene(ember::TransitionFade::create(0.3f, next));
    // Longer than the 0.3-second fade, so the new screen is the running one.
    seconds(1.0f);
    ASSERT_EQ(director->getRunningScene(), next);
    pressBack();
    EXPECT_EQ(game()->getArenaScene(), nullptr) << "the key reached the new screen, which left";
}

TEST_F(ArenaHubTest, TheCommentBoxAndTheEntryButtonRestWhileDetailsAreShown)
{
    // With the tutorial done and an account set, the open details are what must stop the entry
    // button, not one of its other checks.
    user->completeTutorial();
    user->arenaAccountId = kSomeAccount;
    ArenaScene* arena = openArena();
    arena->requestPlayerInfo("Someone");
    // Cleared after the details opened, so that what is recorded comes from the two callbacks.
    services.calls.clear();
    arena->commentCallback(arena->commentButton);
    arena->arenaEnterCallback(arena->enterButton);
    EXPECT_EQ(arena->popup.get(), nullptr);
    EXPECT_EQ(arena->mode, kArenaHome);
    EXPECT_TRUE(services.calls.empty()) << "not even a click";
}

// The standing's words are the screen's own, in every language: the share
// of players as "(N%)" and no place yet as "Unranked", both in the figures'
// font; "Now Loading..." while a list is asked for.
TEST_F(ArenaHubTest, TheStandingsWordsAreTheScreensOwnInEveryLanguage)
{
    const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "no DejaVu Sans";
    // The folder has to exist before the fonts are copied into it. One font serves under both
    // names, so the test tells them apart by path, not by look.
    std::filesystem::create_directories(dir.file("fonts"));
    for (const std::string& name : {game()->fontPath, std::string(kArenaNumberFont)})
        std::filesystem::copy_file(font, dir.file(name), std::filesystem::copy_options::overwrite_existing);
    game()->language = 1; // Korean
    ArenaScene* arena = openArena(BoardArt::Mode::Full);
    EXPECT_EQ(labelText(arena->loadingLabel), "Now Loading...");
    // The font settings belong to Label, so the casts are needed, and they fail if something else
    // was drawn in its place.
    const auto* rank = dynamic_cast<const ember::Label*>(arena->rankLabel);
    const auto* percent = dynamic_cast<const ember::Label*>(arena->rankPercentLabel);
    ASSERT_NE(rank, nullptr);
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(rank->getTTFConfig().fontFilePath, kArenaNumberFont);
    EXPECT_EQ(percent->getTTFConfig().fontFilePath, kArenaNumberFont);
    EXPECT_EQ(labelText(rank), "Unranked");

    struct Case
    {
        std::int32_t ranking;
        std::int32_t percent;
        const char* rankText;
        const char* percentText;
    };
    // Ranking 0 stands for no place yet and leaves the percentage empty. It comes last, so
    // "Unranked" has to replace a shown number and cannot be left over from the opening.
    for (const Case& c : {Case{7, 25, "7", "(25%)"}, Case{1, 1, "1", "(1%)"}, Case{0, 0, "Unranked", ""}}) {
        ArenaStandingView standing;
        standing.ranking = c.ranking;
        standing.rankPercent = c.percent;
        arena->showStanding(standing);
        EXPECT_EQ(labelText(rank), c.rankText);
        EXPECT_EQ(labelText(percent), c.percentText);
        // Checked after each change, because setting a new text must not bring back another font.
        EXPECT_EQ(rank->getTTFConfig().fontFilePath, kArenaNumberFont);
    }
}

} // namespace
