// The arena's lists on the screen, with synthetic touches on a fixed step:
// when a finger counts as moved, the drag with its factor beyond the ends
// and its clicks, the glide that springs a released list back, and the rows
// of the best list, the history and the full ranking, and the bars that
// rows scroll under.
#include <gtest/gtest.h>


#include "ArenaScreenTestSupport.h"
#include "ember/ui/Layout.h"
#include "ember/ui/UiInspector.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/ArenaReplies.h"
#include "game/arena/HistoryMatchLayer.h"
#include "game/arena/RankDetailLayer.h"
#include "game/arena/RankViewLayer.h"
#include "game/ui/PopupTestSupport.h"
#include "server/protocol/Commands.h"

namespace {

using arenatest::ArenaScreenTest;
using arenatest::rankEntry;
using ember::Vec2;

// Tests that open the history or call the best list's own showBestList set this as the user's
// arenaAccountId first. No assertion reads the text itself.
constexpr const char* kSomeAccount = "lists-test-account";


class ArenaListsTest : public ArenaScreenTest
{
protected:
    // The default width puts the screen's centre at x 480, which the full ranking's row positions
    // and the taps on the bars count on. The height is 640 throughout.
    explicit ArenaListsTest(float width = 960.0f) : ArenaScreenTest(width) {}

    // The screen at rest at home, its lists where they settle.
    ArenaScene* openAtRest()
    {
        // The opening moves are over after this wait, so a test may take the positions it reads as
        // resting places and measure drags from them.
        ArenaScene* arena = openArena();
        seconds(1.5f);
        return arena;
    }

    // Several fingers in one event, as the platform reports them.
    void touchAll(void (ember::GLView::*handler)(int, intptr_t[], float[], float[]), const std::vector<Vec2>& at)
    {
        // The handler takes three parallel arrays, so index i must mean the same finger in each.
        // Ids come from the index, counted from 1: begin, move and end must list the fingers in
        // the same order. The points count y from the bottom and the view counts it from the top,
        // hence 640 - y before the scale; y 200 goes in as 440 times the scale.
        std::vector<intptr_t> ids;
        std::vector<float> xs;
        std::vector<float> ys;
        for (std::size_t i = 0; i < at.size(); ++i) {
            ids.push_back(static_cast<intptr_t>(i + 1));
            xs.push_back(at[i].x * view->getScaleX());
            ys.push_back((640.0f - at[i].y) * view->getScaleY());
        }
        (view->*handler)(static_cast<int>(at.size()), ids.data(), xs.data(), ys.data());
    }

    // The full ranking's row pictures, 66 high as the game's.
    void writeRankRowPictures()
    {
        // The rows take their size from these pictures. The tests that call this do so before they
        // open the arena, and they open it with the full art.
        popuptest::writeSheetInto(dir.path(), "ui/arenaBattle",
                                  {{"btn_arena_rankNumBar_n.png", 760, 66},
                                   {"btn_arena_rankNumBar_s.png", 760, 66},
                                   {"btn_arena_rankNumBar_d.png", 760, 66}});
    }

    // One finger from `from` by `step` `count` times, then lifted.
    void stroke(const Vec2& from, const Vec2& step, int count)
    {
        // The finger travels count times step, and is lifted at the last point it moved to, so the
        // release adds no distance of its own. A step of 10 taken 25 times is a drag of 250
        // points.
        auto one = finger();
        Vec2 at = from;
        one.down(at);
        for (int i = 0; i < count; ++i) {
            at += step;
            one.move(at);
        }
        one.up(at);
    }

    // The texts of the node's labels, sorted (the drawing sorts children).
    static std::vector<std::string> texts(ember::Node* node)
    {
        // Looks at direct children only and skips those without text. The order is that of
        // strings, not of numbers, so "1" comes before "100" and both before "player0"; expected
        // lists must be written that way.
        std::vector<std::string> found;
        for (ember::Node* child : node->getChildren()) {
            if (const std::string text = labelText(child); !text.empty()) found.push_back(text);
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

// On a screen 1136 wide the history strip is as wide as the screen, which gives its damping a
// divisor other than the height of 640.
class WideArenaListsTest : public ArenaListsTest
{
protected:
    WideArenaListsTest() : ArenaListsTest(1136.0f) {}
};

TEST_F(ArenaListsTest, TheFingerCountsAsMovedOnceXAndYTogetherGoTwoPoints)
{
    struct Case
    {
        Vec2 from;
        Vec2 to;
        bool moved;
    };
    // The signed differences are added, not the distance measured. One right and two up make 3,
    // which counts; two right and two down make 0 and do not, though the finger went further; one
    // up makes 1, which is too little.
    const Case cases[] = {
        {{100, 100}, {101, 102}, true},
        {{100, 100}, {102, 98}, false},
        {{100, 100}, {100, 101}, false},
    };
    ArenaScene* arena = openAtRest();
    for (const Case& c : cases) {
        auto one = finger();
        one.down(c.from);
        // The case before may have left the flag set, as the first one does, so this also shows
        // that a new touch clears it.
        EXPECT_FALSE(arena->touchMoved);
        one.move(c.to);
        EXPECT_EQ(arena->touchMoved, c.moved) << c.to.x << "," << c.to.y;
        // The start stays where the finger came down, also after a move that counts. The tolerance
        // allows for the way through the view's scale and back.
        EXPECT_NEAR(arena->touchStart.x, c.from.x, 0.01f);
        EXPECT_NEAR(arena->touchStart.y, c.from.y, 0.01f);
        one.up(c.to);
    }
}

TEST_F(ArenaListsTest, TwoFingersNeitherDragNorTap)
{
    ArenaScene* arena = openAtRest();
    const Vec2 before = arena->rankView->getPosition();
    touchAll(&ember::GLView::handleTouchesBegin, {{100, 100}, {300, 100}});
    // Both fingers go up by 100 points, a way that would show at once in the list's position if
    // either of them were followed.
    touchAll(&ember::GLView::handleTouchesMove, {{100, 200}, {300, 200}});
    touchAll(&ember::GLView::handleTouchesEnd, {{100, 200}, {300, 200}});
    EXPECT_EQ(arena->rankView->getPosition(), before);
    EXPECT_EQ(arena->rankView->scrollState, kListAtRest);
    // With two fingers down at once no start is even recorded, so nothing is left over that a
    // later move could be measured from.
    EXPECT_EQ(arena->touchStart, Vec2::ZERO);
}

TEST_F(ArenaListsTest, TheBestListFollowsTheFingerAndFasterBelowItsRest)
{
    ArenaScene* arena = openAtRest();
    RankViewLayer* list = arena->rankView;
    ASSERT_EQ(list->getPosition(), Vec2::ZERO);
    auto one = finger();
    one.down({400, 300});
    one.move({400, 310});
    EXPECT_EQ(list->getPositionY(), 10.0f) << "at rest it moves exactly with the finger";
    // The speed has the opposite sign of the movement: 10 points up are kept as -10.
    EXPECT_EQ(list->dragVelocity, -10.0f);
    one.up({400, 310});
    EXPECT_EQ(list->scrollState, kListGliding);

    // The factor grows with the distance from the rest as a share of the screen's height: 1 + 64 /
    // 640 = 1.1. The step of 10 becomes 11, and -64 + 11 = -53.
    list->setPosition(0, -64);
    one.down({400, 300});
    one.move({400, 310});
    EXPECT_FLOAT_EQ(list->getPositionY(), -53.0f) << "64 below its rest a step of 10 moves 11";
    one.up({400, 310});
}

TEST_F(ArenaListsTest, ACancelledDragKeepsNoSpeedAndIsPulledBackTowardItsEnd)
{
    user->arenaAccountId = kSomeAccount;
    ArenaScene* arena = openAtRest();
    RankViewLayer* list = arena->rankView;
    list->showBestList();
    frames(1);
    // The list starts 100 points beyond its end and the finger then pulls it further away, so
    // speed kept from the drag would carry it the wrong way after the cancel.
    list->setPosition(0, -100);
    auto one = finger();
    one.down({400, 300});
    one.move({400, 290});
    // As the window layer does when the window loses the focus.
    view->cancelAllTouches();
    EXPECT_FALSE(arena->touchMoved);
    EXPECT_EQ(list->dragVelocity, 0.0f);
    EXPECT_EQ(list->scrollState, kListGliding);
    seconds(4.0f);
    EXPECT_EQ(list->scrollState, kListAtRest);
    // The glide covers a share of the remaining way in each frame and stops just short of the end,
    // so the position is near zero rather than equal to it.
    EXPECT_NEAR(list->getPositionY(), 0.0f, 2.0f);
}

TEST_F(WideArenaListsTest, TheHistoryDampsADragBeyondItsStart)
{
    user->arenaAccountId = kSomeAccount;
    ArenaScene* arena = openAtRest();
    arena->historyCallback(nullptr);
    seconds(1.0f);
    HistoryMatchLayer* strip = arena->historyLayer;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getContentSize().width, 1136.0f);
    // The strip's range runs from 0 toward negative x, so 64 is beyond its start, and the drag to
    // the right below leads further out.
    strip->setPosition(64, 0);
    auto one = finger();
    one.down({400, 300});
    one.move({410, 300});
    // Here the share is taken of the width and lessens the step: 1 - 64 / 1136 = 0.9437, so 10
    // points of finger move the strip 9.437.
    EXPECT_NEAR(strip->getPositionX() - 64.0f, 9.437f, 0.001f);
    one.up({410, 300});
}

TEST_F(ArenaListsTest, EveryHundredPointsOfDragClickOnce)
{
    ArenaScene* arena = openAtRest();
    // Drops whatever sounds the opening of the screen made, so that only the drag's clicks are
    // counted.
    services.calls.clear();
    // 250 points hold two full hundreds, hence two clicks. The 50 left over are dropped when the
    // finger is lifted and do not bring the next drag's first click nearer.
    stroke({400, 100}, {0, 10}, 25);
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "effect sound/se_click2.wav"), 2);
    EXPECT_EQ(arena->rankView->travel, 0.0f) << "the count restarts at the release";
}

TEST_F(ArenaListsTest, ALockedListNeitherFollowsNorGlides)
{
    ArenaScene* arena = openAtRest();
    RankViewLayer* list = arena->rankView;
    list->setLocked(true);
    EXPECT_FALSE(list->dragBy({0, 10}));
    list->setPosition(0, -100);
    // Sets the state by hand, 100 points beyond the end, where an unlocked list would be pulled
    // back from the first frame on. The lock has to stop the glide as well as the drag.
    list->scrollState = kListGliding;
    frames(10);
    EXPECT_EQ(list->getPositionY(), -100.0f);
}

TEST_F(ArenaListsTest, AReleasedListIsPulledBackTowardItsEnd)
{
    user->arenaAccountId = kSomeAccount;
    ArenaScene* arena = openAtRest();
    RankViewLayer* list = arena->rankView;
    list->showBestList();
    // The glide's timer starts with the next frame.
    frames(1);

    list->setPosition(0, -100);
    // Without speed only the pull toward the end acts, so the next frame's step can be worked out
    // exactly.
    list->dragVelocity = 0;
    list->release();
    frames(1);
    // The pull covers five times the remaining distance per second. One frame of a sixtieth takes
    // 100 * 5 / 60 = 8.33 points, which leaves the list at about -91.67.
    EXPECT_NEAR(list->getPositionY(), -100.0f + 100.0f * 5.0f / 60.0f, 0.01f);
    seconds(4.0f);
    EXPECT_EQ(list->scrollState, kListAtRest);
    EXPECT_NEAR(list->getPositionY(), 0.0f, 2.0f);

    // Now beyond the other end. The list may go up by its length plus one screen height, 2600 +
    // 640 = 3240, so it has to come back down by 160.
    list->setPosition(0, 3400);
    list->release();
    seconds(4.0f);
    EXPECT_NEAR(list->getPositionY(), 3240.0f, 2.0f) << "2600 + 640";

    arena->historyCallback(nullptr);
    seconds(1.0f);
    HistoryMatchLayer* strip = arena->historyLayer;
    // One start beyond each end of the strip: 50 is right of its start at 0, and -5100 is 60 past
    // its far end at -5040.
    for (const auto& [from, to] : {std::pair{50.0f, 0.0f}, std::pair{-5100.0f, -5040.0f}}) {
        strip->setPosition(from, 0);
        strip->dragVelocity = 0;
        strip->release();
        seconds(4.0f);
        EXPECT_NEAR(strip->getPositionX(), to, 2.0f) << from;
    }
}

TEST_F(ArenaListsTest, BestListBarsFlyInOneAfterAnotherWithTheirPlaces)
{
    std::vector<ArenaRankEntry> best;
    // The rankings start at 7, so that a bar showing its entry's ranking instead of its place in
    // the list would be noticed.
    for (int i = 0; i < 20; ++i) best.push_back(rankEntry("player" + std::to_string(i), 7 + i, 100 - i));
    best[0].formation = {{2, 1, 1}};
    best[3].hidden = true;
    ArenaScene* arena = openAtRest();
    // The list is filled by hand and drawn directly, so these bars depend on no server's reply.
    game()->arenaBestList = best;
    arena->showBestList();
    RankViewLayer* list = arena->rankView;
    ASSERT_EQ(list->bars.size(), 20u);
    EXPECT_EQ(list->bars[3], nullptr) << "a hidden entry leaves a gap";
    for (int i = 0; i < 20; ++i) {
        if (i == 3) continue;
        // Each bar waits 700 points left of its place, already at its final height. With the
        // anchor at the top left, y is the bar's top edge: 594 for bar 0 and 594 - 182 * 19 =
        // -2864 for bar 19.
        EXPECT_EQ(list->bars[i]->getPosition(), Vec2(-700, 594 - 182 * i)) << i;
        EXPECT_EQ(list->bars[i]->getAnchorPoint(), Vec2(0, 1));
    }
    EXPECT_EQ(list->bars[19]->getPositionY(), -2864.0f);
    // The place is the index plus one, whatever the ranking says.
    EXPECT_EQ(texts(list->bars[0]), (std::vector<std::string>{"1", "100", "player0"}));
    // The hidden entry at index 3 still uses up its place, so the bar after it shows 5 and not 4.
    EXPECT_EQ(texts(list->bars[4]), (std::vector<std::string>{"5", "96", "player4"}));

    // The formation slot at column 2, row 1.
    ember::Node* slot = nullptr;
    // The slot is found by its position in the bar. Its order is 1000 minus its y, 1000 - 87 =
    // 913, so slots lower on the bar are drawn over higher ones.
    for (ember::Node* child : list->bars[0]->getChildren()) {
        if (child->getPosition() == Vec2(220, 87)) slot = child;
    }
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getLocalZOrder(), 913);

    // The frame counts add up from the moment the bars were made: 6, then 56, 70 and 80. At 60
    // frames a second bar 19 sets out after 0.93 s, is past its place at 1.17 s and stands still
    // at 1.33 s.
    frames(6);
    EXPECT_GT(list->bars[0]->getPositionX(), -700.0f) << "bar 0 moves at once";
    frames(50);
    EXPECT_EQ(list->bars[19]->getPositionX(), -700.0f) << "bar 19 still waits at 0.93 s";
    frames(14);
    EXPECT_GT(list->bars[19]->getPositionX(), 0.0f) << "on its way, overshooting";
    frames(10);
    EXPECT_EQ(list->bars[19]->getPositionX(), 0.0f);
    EXPECT_EQ(list->listLength, 2600);
    EXPECT_EQ(findNamed(list->bars[4], "arena.best.4")->getTag(), 4);
}

TEST(ArenaBestListRows, BarsStandOneHundredAndEightyTwoApartFromFortySixBelowTheTop)
{
    // Two heights show that the bars hang from the top of the screen: the first top is 594 at 640
    // and 722 at 768, while the spacing stays the same.
    for (const float height : {640.0f, 768.0f}) {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(RankViewLayer::barTop(i, height), static_cast<int>(height) - 46 - 182 * i) << height << " " << i;
        }
    }
}

TEST_F(ArenaListsTest, HistoryBoxesShowTheRankingAndTheResult)
{
    user->arenaAccountId = kSomeAccount;
    // A ranking of 0 is shown as the word "Unranked", any other as its number. Result 1 draws the
    // win picture and 2 the lose picture. The second entry has no history text, so its box has one
    // label fewer.
    ArenaRankEntry won = rankEntry("rival", 0, 0);
    won.result = 1;
    won.historyText = "2 days ago";
    ArenaRankEntry lost = rankEntry("boss", 15, 0);
    lost.result = 2;
    ArenaScene* arena = openAtRest();
    arena->historyCallback(nullptr);
    game()->arenaHistoryList = {won, lost};
    arena->showHistory();
    HistoryMatchLayer* strip = arena->historyLayer;
    ASSERT_EQ(strip->boxes.size(), 2u);
    // Boxes stand 280 apart, the first at x 180, halfway up the screen.
    EXPECT_EQ(strip->boxes[0]->getPosition(), Vec2(180, 320));
    EXPECT_EQ(strip->boxes[1]->getPosition(), Vec2(460, 320));
    EXPECT_EQ(texts(strip->boxes[0]), (std::vector<std::string>{"2 days ago", "Unranked", "rival"}));
    EXPECT_EQ(texts(strip->boxes[1]), (std::vector<std::string>{"15", "boss"}));
    EXPECT_NE(findNamed(strip->boxes[0], "arena_winSpr.png"), nullptr);
    EXPECT_NE(findNamed(strip->boxes[1], "arena_loseSpr.png"), nullptr);

    // A second visit's history replaces the boxes.
    arena->showHistory();
    EXPECT_EQ(strip->boxes.size(), 2u);
    int boxesOnTheStrip = 0;
    // The boxes are the strip's children with order 0. Counting them on the strip itself also
    // catches old boxes that were dropped from the list but never removed from the screen.
    for (ember::Node* child : strip->getChildren()) boxesOnTheStrip += child->getLocalZOrder() == 0 ? 1 : 0;
    EXPECT_EQ(boxesOnTheStrip, 2);
}

// A reply with no history ("null") ends there: the list is emptied, and
// the boxes drawn for an earlier reply stay as they were.
TEST_F(ArenaListsTest, ANullHistoryDrawsNothing)
{
    user->arenaAccountId = kSomeAccount;
    ArenaScene* arena = openAtRest();
    arena->historyCallback(nullptr);
    game()->arenaHistoryList = {rankEntry("rival", 0, 0)};
    arena->showHistory();
    HistoryMatchLayer* strip = arena->historyLayer;
    ASSERT_EQ(strip->boxes.size(), 1u);
    // The children are counted as well as the boxes, so that a node drawn without being kept among
    // the boxes would be noticed too.
    const std::size_t children = strip->getChildrenCount();
    handleArenaReply(ranking::tag::kBattleHistoryList, R"({"error":"0","history_list":null})");
    EXPECT_TRUE(game()->arenaHistoryList.empty());
    EXPECT_EQ(strip->boxes.size(), 1u);
    EXPECT_EQ(strip->getChildrenCount(), children);
}

TEST_F(ArenaListsTest, FullRankingRowsStandSeventyApartAndLengthenTheRange)
{
    ArenaScene* arena = openAtRest();
    arena->rankDetailCallback(nullptr);
    RankDetailLayer* list = arena->rankDetailLayer;
    ASSERT_NE(list, nullptr);
    // The length before any row has come.
    EXPECT_EQ(list->listLength, 800);
    for (int i = 0; i < 25; ++i) game()->arenaRankList.push_back(rankEntry("r" + std::to_string(i), i + 1, 50 - i));
    arena->appendRankRows();
    EXPECT_EQ(list->rowsDrawn, 25);
    // The figures fit 65 points for each row, with the extra rows of earlier pages counted in: 25
    // * 65 = 1625 here, and (50 + 2) * 65 = 3380 after the second page. Each page then adds two
    // extra rows for the next one.
    EXPECT_EQ(list->listLength, 1625);
    EXPECT_EQ(list->extraRows, 2);
    for (int i : {0, 24}) {
        ember::Node* row = findNamed(list, "arena.row." + std::to_string(i));
        ASSERT_NE(row, nullptr);
        // The place belongs to the row's parent, not to the row, whose tag is its index in the
        // ranking. Row 24 stands at 560 - 70 * 24 = -1120.
        EXPECT_EQ(row->getParent()->getPosition(), Vec2(480, 560 - 70 * i));
        EXPECT_EQ(row->getTag(), i);
    }
    EXPECT_EQ(texts(findNamed(list, "arena.row.0")), (std::vector<std::string>{"1. r0", "50"}));

    // The second page is added behind the first in the same list. rowsDrawn tells the next call
    // where to go on, so only rows 25 to 49 are new.
    for (int i = 25; i < 50; ++i) game()->arenaRankList.push_back(rankEntry("r" + std::to_string(i), i + 1, 0));
    arena->appendRankRows();
    EXPECT_EQ(list->rowsDrawn, 50);
    EXPECT_EQ(list->listLength, 3380);
    EXPECT_EQ(list->extraRows, 4);
    EXPECT_NE(findNamed(list, "arena.row.49"), nullptr);
    EXPECT_EQ(findNamed(list, "arena.row.50"), nullptr);
}

TEST_F(ArenaListsTest, ListsScrolledUpAreCutAtTheTopBarAndTakeNoTapThere)
{
    writeRankRowPictures();
    popuptest::writeSheetInto(dir.path(), "ui/buttonList", {{"battle_topBar.png", 1140, 60}});
    ArenaScene* arena = openArena(BoardArt::Mode::Full);
    seconds(1.5f);
    // The title and the gold stand on the top bar, 60 high.
    ASSERT_FLOAT_EQ(arena->headerBottom, 580.0f);
    // The clipping window is two parents above the list. If no layout is found there, -1 comes
    // back, which fails the comparison instead of crashing the test.
    auto windowTop = [](ember::Node* list) {
        auto* window = dynamic_cast<ember::ui::Layout*>(list->getParent()->getParent());
        return window ? window->getClippingRect().getMaxY() : -1.0f;
    };
    // The best list's first bar reaches 14 points into the bar at rest and
    // keeps them; the full ranking's rows start below it.
    EXPECT_FLOAT_EQ(windowTop(arena->rankView), 594.0f);

    arena->rankDetailCallback(nullptr);
    RankDetailLayer* list = arena->rankDetailLayer;
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 25; ++i) game()->arenaRankList.push_back(rankEntry("r" + std::to_string(i), i + 1, 50 - i));
    arena->appendRankRows();
    seconds(1.0f);
    EXPECT_FLOAT_EQ(windowTop(list), 580.0f);

    // Dragged up until the third row lies wholly over the top bar, beside
    // the title.
    ember::Node* under = findNamed(list, "arena.row.2");
    ASSERT_NE(under, nullptr);
    const float rowHeight = under->getContentSize().height;
    const float rowBottom = under->convertToWorldSpace(Vec2::ZERO).y;
    // Puts the row's lower edge at 582, two points above the window's top at 580, so that no part
    // of the row is in sight.
    list->setPositionY(list->getPositionY() + 582.0f - rowBottom);
    const Vec2 onBar(480.0f, 582.0f + rowHeight / 2.0f);
    // Makes sure the tap really falls within the row's box. Otherwise the checks below would pass
    // simply because nothing was there.
    ASSERT_TRUE(ember::Rect(under->convertToWorldSpace(Vec2::ZERO), under->getContentSize()).containsPoint(onBar));

    // The inspector's list of buttons has to agree with what a finger can reach, so a row that is
    // cut away must be missing from it too.
    const auto listing = ember::ui::inspector::listScreen();
    for (const auto& button : listing.buttons) EXPECT_NE(button.name, "arena.row.2") << "listed as tappable";
    finger().tap(onBar);
    EXPECT_FALSE(arena->rankerInfoOpen) << "the row over the top bar opened";
    // Three rows further down is 210 points lower, which puts this row's lower edge at about 372,
    // well inside the window.
    ember::Node* shown = findNamed(list, "arena.row.5");
    ASSERT_NE(shown, nullptr);
    finger().tap(shown->convertToWorldSpace(ember::Vec2(100.0f, rowHeight / 2.0f)));
    EXPECT_TRUE(arena->rankerInfoOpen) << "a row in the window still opens";
}

TEST_F(ArenaListsTest, AShortRankingDraggedUpComesBackIntoView)
{
    writeRankRowPictures();
    ArenaScene* arena = openArena(BoardArt::Mode::Full);
    seconds(1.5f);
    arena->rankDetailCallback(nullptr);
    RankDetailLayer* list = arena->rankDetailLayer;
    ASSERT_NE(list, nullptr);
    struct Case
    {
        int rows;
        // The list comes back to its start while its rows fit above the
        // bottom buttons, else until its last row stands on their top edge.
        bool fit;
    };
    int rows = 0;
    // Three rows reach down to 560 - 70 * 2 = 420 and fit. Nine reach down to 0, below the
    // window's lower edge, so their end lies further up. The rows of the first case stay and the
    // second adds six to them.
    for (const Case c : {Case {3, true}, Case {9, false}}) {
        for (; rows < c.rows; ++rows) game()->arenaRankList.push_back(rankEntry("r" + std::to_string(rows), rows + 1, 9));
        arena->appendRankRows();
        seconds(1.0f);
        ember::Node* last = findNamed(list, "arena.row." + std::to_string(c.rows - 1));
        ASSERT_NE(last, nullptr);
        // Measured before the strokes, with the list at its start. In the second case that holds
        // because the first one ended with the list back there.
        const float atStart = last->convertToWorldSpace(Vec2::ZERO).y;
        // Two strokes up by 400 points each: every row leaves the window.
        stroke(Vec2(480.0f, 120.0f), Vec2(0.0f, 20.0f), 20);
        stroke(Vec2(480.0f, 120.0f), Vec2(0.0f, 20.0f), 20);
        EXPECT_GT(last->convertToWorldSpace(Vec2::ZERO).y, 640.0f) << c.rows << " rows: dragged out of sight";
        seconds(4.0f);
        EXPECT_EQ(list->scrollState, kListAtRest) << c.rows;
        // The glide stops once a frame's step is a tenth of a point: 1.2
        // points short of its end at 60 frames a second.
        EXPECT_NEAR(last->convertToWorldSpace(Vec2::ZERO).y, c.fit ? atStart : kListWindowBottom, 1.5f)
            << c.rows << " rows";
    }
}

TEST_F(ArenaListsTest, ATapOnTheBottomBarNeverReachesARowUnderIt)
{
    writeRankRowPictures();
    popuptest::writeSheetInto(dir.path(), "ui/buttonList", {{"battle_topBar.png", 1140, 60}});
    ArenaScene* arena = openArena(BoardArt::Mode::Full);
    seconds(1.5f);
    arena->rankDetailCallback(nullptr);
    RankDetailLayer* list = arena->rankDetailLayer;
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 25; ++i) game()->arenaRankList.push_back(rankEntry("r" + std::to_string(i), i + 1, 50 - i));
    arena->appendRankRows();
    seconds(1.0f);
    // Scrolled up so that the ninth row's middle lies on the bar's.
    ember::Node* hidden = findNamed(list, "arena.row.8");
    ASSERT_NE(hidden, nullptr);
    const float rowHeight = hidden->getContentSize().height;
    // Without a picture the row would have no height, and its box could not contain the tapped
    // point.
    ASSERT_GT(rowHeight, 0.0f) << "the row's picture";
    const Vec2 onBar(480.0f, 30.0f);
    const float rowMiddle = hidden->convertToWorldSpace(Vec2(0.0f, rowHeight / 2.0f)).y;
    // Moves the list by just the distance between the row's middle and y 30, so the tap would hit
    // the row squarely if the bar did not cover it.
    list->setPositionY(list->getPositionY() + onBar.y - rowMiddle);
    const ember::Rect rowBox(hidden->convertToWorldSpace(Vec2::ZERO), hidden->getContentSize());
    ASSERT_TRUE(rowBox.containsPoint(onBar)) << "the row lies under the bar";

    const auto listing = ember::ui::inspector::listScreen();
    for (const auto& button : listing.buttons) EXPECT_NE(button.name, "arena.row.8") << "listed as tappable";

    finger().tap(onBar);
    EXPECT_FALSE(arena->rankerInfoOpen) << "the row under the bar opened";
    // A row in sight still opens its player's details.
    ember::Node* shown = findNamed(list, "arena.row.2");
    ASSERT_NE(shown, nullptr);
    finger().tap(shown->convertToWorldSpace(ember::Vec2(100.0f, rowHeight / 2.0f)));
    EXPECT_TRUE(arena->rankerInfoOpen);
}

} // namespace
