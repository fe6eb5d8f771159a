// The arena's screens as they are laid out on a 960 x 640 window, read from
// the built nodes, with the content pack's pictures and fonts: the hub, the
// rows of the three lists, another player's details and the versus screen.
// Each screen is one table of places (parent, anchor, position, z-order)
// and one of texts (font, size, colour, outline, shadow).
#include <gtest/gtest.h>

#include <memory>

#include "ArenaScreenTestSupport.h"
#include "ember/2d/Sprite.h"
#include "ember/2d/SpriteFrameCache.h"
#include "ember/2d/menu/MenuItemSprite.h"
#include "ember/2d/text/Label.h"
#include "ember/platform/FileUtils.h"
#include "game/arena/ArenaLoadingLayer.h"
#include "game/arena/ArenaNodes.h"
#include "game/arena/HistoryMatchLayer.h"
#include "game/arena/RankDetailLayer.h"
#include "game/arena/RankViewLayer.h"
#include "game/arena/RankerInfoLayer.h"
#include "game/model/ArenaRecords.h"
#include "game/model/GameData.h"

namespace arenalayout {

using ember::Color3B;
using ember::Size;
using ember::Vec2;

const Color3B kGold(245, 212, 89);
const Color3B kGrey(150, 150, 150);
const Color3B kWhite(255, 255, 255);

// What a layout leaves open: a menu's anchor, which does not move it, and
// the z-order of a menu's items.
const Vec2 kAnyAnchor(-1, -1);
// Like kAnyAnchor, this is a marker that expectPlaces compares by value. A row carrying it skips
// the check, so the number must stay one that no real z-order uses.
constexpr int kAnyZ = -1000000;

// Where a node stands.
struct Placed
{
    // Goes into the trace of each failure, so it should be unique within its table. Otherwise a
    // failed row can't be told from its neighbour.
    std::string what;
    const ember::Node* node;
    // Compared by identity: a node with the right numbers under another parent still fails.
    const ember::Node* parent;
    Vec2 anchor;
    Vec2 position;
    int z;
};

// How a text is drawn. A shadow offset of (0, 0) means no shadow.
struct Styled
{
    std::string what;
    const ember::Node* node;
    // True expects kArenaNumberFont, false the font path GameData holds.
    bool numberFont;
    float size;
    Color3B colour;
    float outline;
    // One non-zero component is enough to count as a shadow.
    Size shadow;
};

// Each test opens a screen, lets its moves finish with seconds(), then collects rows of Placed and
// Styled and hands them to expectPlaces and expectTexts. framed and labelled find children for
// which the screen classes offer no field, by picture or by text.
class ArenaLayoutTest : public arenatest::ArenaScreenTest
{
protected:
    // A skip in the base SetUp only returns from the base function, so IsSkipped is asked here
    // before anything else is touched. The search paths are set before a test opens its screen, so
    // that the screen is built with the content pack's pictures and fonts.
    void SetUp() override
    {
        ArenaScreenTest::SetUp();
        if (IsSkipped()) return;
        // The screens as they open, their placeholders shown.
        silenceServer();
        // The pictures, sheets and fonts the build generates, behind the
        // test's own tables: a place that only holds with pictures of other
        // sizes than the game's fails here.
        ember::FileUtils::getInstance()->setSearchPaths({dir.path() + "/", std::string(GAME_CONTENT_DIR) + "/"});
        // Comes after the new search paths, so that no entry remembered under the former ones
        // answers for a file of the same name.
        ember::FileUtils::getInstance()->purgeCachedEntries();
        // Read from the game rather than written as a number. The tables add it to many of the
        // text heights, so they hold whatever value the game uses.
        offset = game()->labelOffsetY;
    }

    // The hub with another player's details opened over it, their
    // placeholders shown.
    ArenaScene* openAnotherPlayersDetails()
    {
        ArenaScene* arena = openArena(BoardArt::Mode::Full);
        // A fatal ASSERT can't be used in a function that returns a value. The failure is recorded
        // here and null returned, which the calling test must check before going on.
        EXPECT_NE(arena, nullptr);
        if (!arena) return nullptr;
        seconds(1.5f);
        // With the server silenced no reply brings Rival's data, so the details stay at the texts
        // they are built with. The tests read those placeholders.
        arena->requestPlayerInfo("Rival");
        seconds(0.5f);
        return arena;
    }

    // The first child of `parent` drawn from `frame` (after `skip` others).
    static ember::Sprite* framed(const ember::Node* parent, const std::string& frame, int skip = 0)
    {
        // Frames are compared by pointer below, so the frame must be in the shared cache, and the
        // sprite must use that very object rather than an equal one.
        const ember::SpriteFrame* wanted
            = ember::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        EXPECT_NE(wanted, nullptr) << frame;
        // An unknown frame has already been reported above. A null parent adds no failure here; it
        // shows up when the null result reaches an ASSERT or expectPlaces.
        if (!wanted || !parent) return nullptr;
        for (ember::Node* child : parent->getChildren()) {
            auto* sprite = dynamic_cast<ember::Sprite*>(child);
            // The count only drops on a matching sprite, because && stops before it for the
            // others. With skip 1 the first match compares 1 with 0 and leaves 0, and the second
            // match compares 0 with 0 and is returned. The result therefore depends on the order
            // of the children.
            if (sprite && sprite->getSpriteFrame() == wanted && skip-- == 0) return sprite;
        }
        ADD_FAILURE() << "no child drawn from " << frame;
        return nullptr;
    }

    // The child of `parent` showing `text`.
    static ember::Node* labelled(const ember::Node* parent, const std::string& text)
    {
        // The parent is used without a check, unlike in framed, so callers pass one they have
        // already asserted. If two children show the same text, the first one wins.
        for (ember::Node* child : parent->getChildren()) {
            if (labelText(child) == text) return child;
        }
        ADD_FAILURE() << "no label \"" << text << "\"";
        return nullptr;
    }

    // The first null node ends the whole table, because ASSERT_NE returns from this function;
    // wrong values only fail their own row and the loop goes on. The return does not end the
    // calling test, which continues with its next statement.
    static void expectPlaces(const std::vector<Placed>& table)
    {
        for (const Placed& row : table) {
            // Names the row in each failure of this pass; without it all rows would report the
            // same source lines.
            SCOPED_TRACE(row.what);
            ASSERT_NE(row.node, nullptr);
            EXPECT_EQ(row.node->getParent(), row.parent);
            if (row.anchor != kAnyAnchor) {
                EXPECT_EQ(row.node->getAnchorPoint(), row.anchor);
            }
            EXPECT_EQ(row.node->getPosition(), row.position);
            if (row.z != kAnyZ) {
                EXPECT_EQ(row.node->getLocalZOrder(), row.z);
            }
        }
    }

    // Works like expectPlaces, but a row also ends the table when its node exists and is not an
    // ember::Label. Font, size and outline can only be read from that class.
    static void expectTexts(const std::vector<Styled>& table)
    {
        for (const Styled& row : table) {
            SCOPED_TRACE(row.what);
            const auto* label = dynamic_cast<const ember::Label*>(row.node);
            ASSERT_NE(label, nullptr) << "drawn with its font";
            EXPECT_EQ(label->getTTFConfig().fontFilePath,
                      row.numberFont ? std::string(kArenaNumberFont) : GameData::getInstance()->fontPath);
            EXPECT_EQ(label->getTTFConfig().fontSize, row.size);
            EXPECT_EQ(label->getColor(), row.colour);
            EXPECT_EQ(label->getOutlineSize(), row.outline);
            // The expected offset decides both checks: (0, 0) demands that the shadow is off,
            // anything else that it is on with that same offset. The offset of a label without a
            // shadow is never compared.
            const bool shadowed = row.shadow.width != 0.0f || row.shadow.height != 0.0f;
            EXPECT_EQ(label->isShadowEnabled(), shadowed);
            if (shadowed) {
                EXPECT_EQ(label->getShadowOffset(), row.shadow);
            }
        }
    }

    // A row with a history text and one archer at column 2, row 1.
    static ArenaRankEntry row(const std::string& nickname, std::int32_t ranking, std::int32_t point)
    {
        // rankEntry fills in the rest of the entry. The list test also looks for the comment "Hi"
        // and the flag kr.png, neither of which is set here, so a change to rankEntry can break
        // its lookups.
        ArenaRankEntry made = arenatest::rankEntry(nickname, ranking, point);
        made.historyText = "01-02 03:04";
        made.formation = {{2, 1, 2}};
        return made;
    }

    float offset = 0.0f;
};

// Checks the hub twice: at rest after its opening move, and after a switch to another mode. The
// switch comes last because it moves the rank box and dims the background, which the tables expect
// in their resting state.
TEST_F(ArenaLayoutTest, TheHubStandsWhereTheDesignPlacesIt)
{
    ArenaScene* arena = openArena(BoardArt::Mode::Full);
    ASSERT_NE(arena, nullptr);
    // Must be read before any more time runs: 1.5 seconds later the table expects the box at y
    // 400, which is 620 lower.
    EXPECT_EQ(arena->rankInfoBox->getPosition(), Vec2(730, 1020)) << "waiting above the window";
    seconds(1.5f);
    ember::Node* box = arena->rankInfoBox;
    ember::Node* button = arena->enterButton;
    ember::Node* menu = button->getParent();
    ember::Node* bar = framed(button, "arena_nickNameBar.png");
    ember::Node* topBar = framed(arena, "battle_topBar.png");
    // Both bars are drawn from the same picture, so this takes the second match. It relies on the
    // top bar coming first among the arena's children; if that order changed, the rows for both
    // bars would fail.
    ember::Node* bottomBar = framed(arena, "battle_topBar.png", 1);
    ember::Node* glow = framed(button, "btn_areanEnter_glow.png");
    ASSERT_NE(bar, nullptr);
    // Positions are relative to the parent: the entry button's (0, 0) is the menu's own place,
    // (208, 420) in the rank box. Two nodes start out of view on the 640 high window: the dimmer's
    // lower edge lies on the top edge, and the loading text stands 100 below the bottom.
    expectPlaces({
        {"title", framed(arena, "title_arena.png"), arena, {0, 1}, {0, 634}, 17},
        {"top bar", topBar, arena, {0.5f, 1}, {480, 640}, 15},
        {"bottom bar", bottomBar, arena, {0.5f, 0}, {480, 0}, 17},
        {"background", arena->background, arena, {0.5f, 1}, {480, 640}, 1},
        {"bottom menu", arena->formationButton->getParent(), arena, kAnyAnchor, {480, 2}, 18},
        {"rank box", box, arena, {0.5f, 0.5f}, {730, 400}, 4},
        {"entry menu", menu, box, kAnyAnchor, {208, 420}, 2},
        {"entry button", button, menu, {0.5f, 0.5f}, {0, 0}, kAnyZ},
        {"entry glow", glow, button, {0.5f, 0.5f}, {194, 122}, 2},
        {"entry caption", framed(button, "local_arenaEnter.png"), button, {0.5f, 0.5f}, {192, 130}, 2},
        {"nickname bar", bar, button, {0.5f, 0.5f}, {188, 32}, 2},
        {"flag", arena->flagSprite, bar, {0.5f, 0.5f}, {24, 28}, 2},
        {"nickname", arena->nicknameLabel, bar, {0, 0.5f}, {44, 26 + offset}, 2},
        {"comment box", arena->commentButton, menu, {0.5f, 0.5f}, {-4, -300}, kAnyZ},
        {"comment", arena->commentLabel, arena->commentButton, {0.5f, 0.5f}, {150, 52 + offset}, 2},
        {"ranking", arena->rankLabel, box, {0, 0}, {90, 258}, 3},
        {"top percentage", arena->rankPercentLabel, box, {1, 0}, {286, 274}, 3},
        {"wins", arena->winLabel, box, {0, 0}, {90, 228}, 3},
        {"defeats", arena->defeatLabel, box, {0, 0}, {90, 208}, 3},
        {"points", arena->pointLabel, box, {0, 0}, {90, 188}, 3},
        {"entry timer", arena->entryTimerLabel, box, {0.5f, 0}, {154, 512 + offset}, 1},
        {"dimmer", arena->dimmer, arena, {0.5f, 0}, {480, 640}, 17},
        {"loading text", arena->loadingLabel, arena, {0.5f, 0.5f}, {480, -100}, 50},
    });
    // The ranking is expected in the number font even though it reads "Unranked" at this point, so
    // that font has to draw letters as well as digits.
    expectTexts({
        {"nickname", arena->nicknameLabel, false, 22, kWhite, 0, {2, -2}},
        {"comment", arena->commentLabel, false, 16, kWhite, 0, {2, -2}},
        {"ranking", arena->rankLabel, true, 32, kGold, 3, {1, -1}},
        {"top percentage", arena->rankPercentLabel, true, 16, kGold, 1, {1, -1}},
        {"wins", arena->winLabel, true, 20, kGrey, 0, {2, -2}},
        {"defeats", arena->defeatLabel, true, 20, kGrey, 0, {2, -2}},
        {"points", arena->pointLabel, true, 20, kGrey, 0, {2, -2}},
        {"entry timer", arena->entryTimerLabel, true, 20, kGrey, 2, {2, -2}},
        {"loading text", arena->loadingLabel, false, 20, kWhite, 3, {2, -2}},
    });
    // No reply has arrived, so these are the texts the hub shows before it knows the player's
    // figures.
    EXPECT_EQ(labelText(arena->rankLabel), "Unranked");
    EXPECT_EQ(labelText(arena->winLabel), "0");
    EXPECT_EQ(labelText(arena->loadingLabel), "Now Loading...");
    const auto* comment = dynamic_cast<const ember::Label*>(arena->commentLabel);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->getDimensions(), Size(250, 110));
    EXPECT_EQ(comment->getHorizontalAlignment(), ember::TextHAlignment::CENTER);
    EXPECT_EQ(comment->getVerticalAlignment(), ember::TextVAlignment::CENTER);
    EXPECT_EQ(topBar->getScaleX(), 50.0f);
    EXPECT_EQ(topBar->getOpacity(), 80);
    EXPECT_EQ(bottomBar->getScaleX(), 50.0f);
    // The bottom bar is the top bar's picture turned upside down, so the flip is what sets the two
    // apart besides their places.
    EXPECT_TRUE(dynamic_cast<ember::Sprite*>(bottomBar)->isFlippedY());
    EXPECT_EQ(arena->dimmer->getScaleX(), 30.0f);
    EXPECT_EQ(arena->dimmer->getScaleY(), 10.0f);
    // The dimmer and the flag already stand at their places but can't be seen yet. The table above
    // would pass either way, so the opacity is checked apart.
    EXPECT_EQ(arena->dimmer->getOpacity(), 0);
    EXPECT_EQ(arena->flagSprite->getOpacity(), 0);
    const ember::BlendFunc additive = dynamic_cast<ember::Sprite*>(glow)->getBlendFunc();
    EXPECT_EQ(additive.src, ember::BlendFunc::ADDITIVE.src);
    EXPECT_EQ(additive.dst, ember::BlendFunc::ADDITIVE.dst);

    // Another mode: the box waits above the window, the background dims.
    arena->rankDetailCallback(nullptr);
    // Gives the box time to return to the height it started from and the background time to fade
    // to 80 of 255.
    seconds(1.0f);
    EXPECT_EQ(box->getPosition(), Vec2(730, 1020));
    EXPECT_EQ(arena->background->getOpacity(), 80);
}

// Fills each of the three lists by hand and has the arena build its rows, switching mode between
// them. All nodes are collected first and checked together at the end, in one table of places and
// one of texts.
TEST_F(ArenaLayoutTest, TheListsRowsStandWhereTheDesignPlacesThem)
{
    user->arenaAccountId = "layout-test-account";
    ArenaScene* arena = openArena(BoardArt::Mode::Full);
    ASSERT_NE(arena, nullptr);
    seconds(1.5f);
    // The ranking 7 differs from the place in the list. The bar is expected to show "1", its place
    // counted from one, so a bar that printed the ranking would fail. The list must be set before
    // showBestList, which builds the bars from it.
    game()->arenaBestList = {row("Ace", 7, 1991)};
    arena->showBestList();
    seconds(1.0f);
    // This bar and the nodes found in it are read only after two more mode changes. The test
    // therefore needs the best list's nodes to stay alive and keep their places while other layers
    // are shown.
    ember::Node* bar = arena->rankView->bars.at(0);
    ember::Node* commentBox = framed(bar, "arena_introBox.png");
    ASSERT_NE(commentBox, nullptr);
    ember::Node* detail = findNamed(bar, "arena.best.0");
    ASSERT_NE(detail, nullptr);
    ember::Node* slot = framed(bar, "battleForm_archer.png");

    arena->historyCallback(nullptr);
    seconds(1.0f);
    ArenaRankEntry won = row("Rival", 0, 0);
    // Result 1 is expected to draw arena_winSpr.png. The second record keeps the result that
    // rankEntry gave it and is expected to draw arena_loseSpr.png. The rankings differ too: 0 must
    // read "Unranked" and 15 must read "15".
    won.result = 1;
    game()->arenaHistoryList = {won, row("Boss", 15, 0)};
    arena->showHistory();
    HistoryMatchLayer* strip = arena->historyLayer;
    ASSERT_EQ(strip->boxes.size(), 2u);
    ember::Node* record = strip->boxes[0];
    ember::Node* recordDetail = findNamed(record, "arena.record.0");
    ASSERT_NE(recordDetail, nullptr);

    arena->rankDetailCallback(nullptr);
    seconds(1.0f);
    // Two entries, so that a row other than the first can be checked: index 1 must be named
    // "arena.row.1", show "2. Second" and carry the tag 1.
    game()->arenaRankList = {row("First", 1, 50), row("Second", 2, 40)};
    arena->appendRankRows();
    ember::Node* rank = findNamed(arena->rankDetailLayer, "arena.row.1");
    ASSERT_NE(rank, nullptr);

    // A formation slot's z-order follows from its height, 1000 - y, so lower slots are drawn over
    // higher ones: 1000 - 87 = 913 in the best bar and 1000 - 137 = 863 in the record. Moving a
    // slot means changing both numbers. The record boxes stand 280 apart, at x 180 and 460.
    expectPlaces({
        {"best bar", bar, arena->rankView, {0, 1}, {0, 594}, 2},
        {"best place", labelled(bar, "1"), bar, {0, 0}, {80, 116}, 1000},
        {"best flag", framed(bar, "kr.png"), bar, {0.5f, 0.5f}, {174, 148}, 2},
        {"best nickname", labelled(bar, "Ace"), bar, {0, 0.5f}, {196, 146 + offset}, 2},
        {"best points", labelled(bar, "1991"), bar, {0, 0}, {304, 7}, 3},
        {"best comment box", commentBox, bar, {0, 0}, {274, 20}, 3},
        {"best comment", labelled(commentBox, "Hi"), commentBox, {0.5f, 0.5f}, {132, 59 + offset}, 2},
        {"best detail menu", detail->getParent(), bar, {0, 0}, {0, 0}, 3},
        {"best detail button", detail, detail->getParent(), {0, 0}, {0, 0}, kAnyZ},
        {"best formation slot", slot, bar, {0.5f, 0.5f}, {220, 87}, 913},
        {"record box", record, strip, {0.5f, 0.5f}, {180, 320}, 0},
        {"second record box", strip->boxes[1], strip, {0.5f, 0.5f}, {460, 320}, 0},
        {"record detail menu", recordDetail->getParent(), record, {0, 0}, {10, 16}, 3},
        {"record ranking", labelled(record, "Unranked"), record, {0, 0}, {90, 324}, 3},
        {"record flag", framed(record, "kr.png"), record, {0.5f, 0.5f}, {28, 374}, 2},
        {"record nickname", labelled(record, "Rival"), record, {0, 0.5f}, {45, 372}, 2},
        {"record text", labelled(record, "01-02 03:04"), record, {0, 0}, {17, 298}, 2},
        {"record result", framed(record, "arena_winSpr.png"), record, {1, 0}, {264, 0}, 2},
        {"record formation slot",
         framed(record, "battleForm_archer.png"),
         record,
         {0.5f, 0.5f},
         {188, 137},
         863},
        {"rank row menu", rank->getParent(), arena->rankDetailLayer, {0.5f, 1}, {480, 490}, 2},
        {"rank row flag", framed(rank, "kr.png"), rank, {0.5f, 0.5f}, {25, 40}, 2},
        {"rank row name", labelled(rank, "2. Second"), rank, {0, 0.5f}, {52, 34}, 2},
        {"rank row points", labelled(rank, "40"), rank, {0, 0.5f}, {330, 38}, 3},
    });
    // The ranking is looked up once as a word and once as a figure, one in each record box, so
    // both forms must share one style. The points are 20 high in the best bar but 22 in the rank
    // row.
    expectTexts({
        {"best place", labelled(bar, "1"), true, 32, kGold, 3, {1, -1}},
        {"best nickname", labelled(bar, "Ace"), false, 22, kWhite, 0, {2, -2}},
        {"best points", labelled(bar, "1991"), true, 20, kGrey, 0, {2, -2}},
        {"best comment", labelled(commentBox, "Hi"), false, 16, kWhite, 0, {2, -2}},
        {"record ranking", labelled(record, "Unranked"), true, 32, kGold, 3, {1, -1}},
        {"record ranking figure", labelled(strip->boxes[1], "15"), true, 32, kGold, 3, {1, -1}},
        {"record nickname", labelled(record, "Rival"), false, 22, kWhite, 0, {2, -2}},
        {"record text", labelled(record, "01-02 03:04"), false, 18, Color3B::GRAY, 0, {2, -2}},
        {"rank row name", labelled(rank, "2. Second"), false, 22, kWhite, 0, {2, -2}},
        {"rank row points", labelled(rank, "40"), true, 22, kGrey, 0, {2, -2}},
    });
    EXPECT_EQ(framed(strip->boxes[1], "arena_loseSpr.png")->getPosition(), Vec2(264, 0));
    // The tag is the entry's index in its list, counted from zero, while the place shown in the
    // row counts from one.
    EXPECT_EQ(detail->getTag(), 0);
    EXPECT_EQ(rank->getTag(), 1);
}

// Checks the details as they stand without a reply, so each expected text is a placeholder. The
// rows for the macro panel are added in a loop, which is why both tables are vectors here rather
// than lists written in the call.
TEST_F(ArenaLayoutTest, AnotherPlayersDetailsStandWhereTheDesignPlacesThem)
{
    ArenaScene* arena = openAnotherPlayersDetails();
    ASSERT_NE(arena, nullptr);
    RankerInfoLayer* details = arena->rankerInfoLayer;
    ASSERT_NE(details, nullptr);
    // The panels are reached through a label that stands on them. For that label the parent check
    // can't fail, but it does tie the other labels to the same panel, and the panel has a row of
    // its own.
    ember::Node* unitPanel = details->levelLabel->getParent();
    ember::Node* macroPanel = details->conditionLabels[0]->getParent();
    ember::Node* score = details->rankLabel->getParent();
    ember::Node* commentBox = details->commentLabel->getParent();
    ember::Node* nicknameBar = details->nicknameLabel->getParent();
    ember::Node* item = details->itemPanel;
    // The panel's middle, from which the design places its children.
    const float cx = unitPanel->getContentSize().width / 2.0f;
    // The figures stand in two columns, aligned on their right edges at cx - 12 and cx + 108, in
    // steps of 21 from 200 down to 137. The item panel, at y -2000, and the cursor, at (2000,
    // 1000), are far outside the window.
    std::vector<Placed> places = {
        {"details", details, arena, kAnyAnchor, {0, 0}, 18},
        {"board", framed(details, "formationBoard.png"), details, {0.5f, 0.5f}, {480, 220}, 2},
        {"unit panel", unitPanel, details, {0.5f, 0.5f}, {110, 290}, 2},
        {"class level bar", framed(unitPanel, "classLvBar.png"), unitPanel, {0.5f, 0.5f}, {cx, 270}, 4},
        {"class level", details->classLevelLabel, unitPanel, {0, 0}, {cx - 56, 260}, 5},
        {"class name", details->classNameLabel, unitPanel, {0, 0}, {cx - 4, 256 + offset}, 5},
        {"level", details->levelLabel, unitPanel, {0, 0}, {cx - 92, 226}, 5},
        {"unit name", details->unitNameLabel, unitPanel, {0, 0}, {cx - 28, 218 + offset}, 5},
        {"face", details->faceSprite, unitPanel, {0.5f, 0}, {cx, 255}, 2},
        {"HP", details->hpLabel, unitPanel, {1, 0}, {cx + 108, 200}, 2},
        {"attack", details->attackLabel, unitPanel, {1, 0}, {cx - 12, 200}, 2},
        {"magic", details->magicLabel, unitPanel, {1, 0}, {cx - 12, 179}, 2},
        {"defence", details->defenceLabel, unitPanel, {1, 0}, {cx - 12, 158}, 2},
        {"magic defence", details->magicDefenceLabel, unitPanel, {1, 0}, {cx - 12, 137}, 2},
        {"speed", details->speedLabel, unitPanel, {1, 0}, {cx + 108, 179}, 2},
        {"critical", details->criticalLabel, unitPanel, {1, 0}, {cx + 108, 158}, 2},
        {"range", details->rangeLabel, unitPanel, {1, 0}, {cx + 108, 137}, 2},
        {"passive", details->passiveLabel, unitPanel, {0, 0}, {cx - 50, 112 + offset}, 2},
        {"macro panel", macroPanel, details, {0.5f, 0.5f}, {850, 290}, 2},
        {"rank score box", score, details, {0.5f, 0.5f}, {108, 542}, 2},
        {"ranking", details->rankLabel, score, {0, 0}, {72, 70}, 3},
        {"wins", details->winLabel, score, {0, 0}, {72, 44}, 3},
        {"defeats", details->defeatLabel, score, {0, 0}, {72, 24}, 3},
        {"points", details->pointLabel, score, {0, 0}, {72, 4}, 3},
        {"comment box", commentBox, details, {0.5f, 0.5f}, {836, 542}, 2},
        {"comment", details->commentLabel, commentBox, {0.5f, 0.5f}, {132, 59 + offset}, 2},
        {"nickname bar", nicknameBar, details, {0.5f, 0.5f}, {480, 542}, 2},
        {"flag", details->flagSprite, nicknameBar, {0.5f, 0.5f}, {24, 28}, 2},
        {"nickname", details->nicknameLabel, nicknameBar, {0, 0.5f}, {44, 26 + offset}, 2},
        {"item panel", item, details, {0, 0}, {0, -2000}, 2000},
        {"item name", details->itemNameLabel, item, {0, 0}, {14, 190 + offset}, 2},
        {"item requirements", details->itemInfoLabel, item, {0, 1}, {14, 190 + offset}, 2},
        {"item bonuses", details->itemStatLabel, item, {0, 1}, {14, 104 + offset}, 2},
        {"sell price", details->sellPriceLabel, item, {0, 0}, {14, 8 + offset}, 2},
        {"cursor", details->cursor, details, {0.5f, 0.5f}, {2000, 1000}, 1000},
    };
    std::vector<Styled> texts = {
        {"class level", details->classLevelLabel, true, 16, Color3B(0, 191, 254), 0, {2, -2}},
        {"class name", details->classNameLabel, false, 16, Color3B(0, 191, 254), 0, {2, -2}},
        {"level", details->levelLabel, true, 20, kWhite, 0, {0, 0}},
        {"unit name", details->unitNameLabel, false, 20, kWhite, 0, {0, 0}},
        {"HP", details->hpLabel, true, 16, kWhite, 0, {0, 0}},
        {"passive", details->passiveLabel, false, 14, Color3B(152, 245, 104), 0, {0, 0}},
        {"ranking", details->rankLabel, true, 32, kGold, 3, {1, -1}},
        {"wins", details->winLabel, true, 20, kGrey, 0, {2, -2}},
        {"comment", details->commentLabel, false, 16, kWhite, 0, {2, -2}},
        {"nickname", details->nicknameLabel, false, 22, kWhite, 0, {2, -2}},
        {"item name", details->itemNameLabel, false, 18, kWhite, 0, {0, 0}},
        {"item requirements", details->itemInfoLabel, false, 14, Color3B(160, 241, 131), 0, {0, 0}},
        {"item bonuses", details->itemStatLabel, false, 16, Color3B(133, 225, 255), 0, {0, 0}},
        {"sell price", details->sellPriceLabel, false, 16, Color3B(255, 180, 0), 0, {0, 0}},
    };
    for (std::size_t i = 0; i < details->conditionLabels.size(); ++i) {
        // Slots go down in steps of 70: without the offset, slot 0 stands at 362, slot 1 at 292
        // and slot 2 at 222. The action is 33 below its condition and 15 further right, so slot
        // 0's is at (40, 329).
        const float top = 362.0f + offset - 70.0f * static_cast<float>(i);
        const std::string slot = " " + std::to_string(i);
        places.push_back({"condition" + slot, details->conditionLabels[i], macroPanel, {0, 1}, {25, top}, 2});
        places.push_back({"action" + slot, details->actionLabels[i], macroPanel, {0, 1}, {40, top - 33}, 2});
        texts.push_back(
            {"condition" + slot, details->conditionLabels[i], false, 14, Color3B(133, 225, 255), 0, {0, 0}});
        texts.push_back(
            {"action" + slot, details->actionLabels[i], false, 14, Color3B(133, 225, 150), 0, {0, 0}});
        // The placeholders count from one while the labels are indexed from zero: slot 0 reads
        // "condition: 1" and "process: 1". The two label lists must be equally long, as one index
        // serves both.
        EXPECT_EQ(labelText(details->conditionLabels[i]), "condition: " + std::to_string(i + 1));
        EXPECT_EQ(labelText(details->actionLabels[i]), "process: " + std::to_string(i + 1));
    }
    expectPlaces(places);
    expectTexts(texts);
    EXPECT_EQ(labelText(details->rankLabel), "Unranked");
    EXPECT_EQ(labelText(details->commentLabel), "Hi!");
    // The pairs must all have the same type for the loop to accept the braced list, so the three
    // labels have to be declared alike.
    for (const auto& [label, box] : {std::pair {details->itemInfoLabel, Size(165, 300)},
                                     std::pair {details->itemStatLabel, Size(165, 200)},
                                     std::pair {details->commentLabel, Size(250, 110)}}) {
        EXPECT_EQ(dynamic_cast<const ember::Label*>(label)->getDimensions(), box) << labelText(label);
    }
    EXPECT_EQ(details->boardOrigin, Vec2(508, 210));
    // Parts count from one. Part 1 is at x 15 and part 4 at 15 + 62 * 3 = 201, all at height 144,
    // in the coordinates of the details.
    for (int part = 1; part <= 4; ++part)
        EXPECT_EQ(details->equipmentSlot(part), Vec2(15.0f + 62.0f * static_cast<float>(part - 1), 144))
            << part;
}

// Our unit panel's picture holds what the design places on and under it:
// the class bar, both columns of figures and the four equipment slots.
TEST_F(ArenaLayoutTest, TheUnitPanelsPictureHoldsItsBarItsFiguresAndItsSlots)
{
    ArenaScene* arena = openAnotherPlayersDetails();
    ASSERT_NE(arena, nullptr);
    RankerInfoLayer* details = arena->rankerInfoLayer;
    ASSERT_NE(details, nullptr);
    ember::Node* panel = details->levelLabel->getParent();
    // A bounding box is given in the parent's coordinates, here those of the details. Whatever is
    // compared with it has to be brought into them first.
    const ember::Rect picture = panel->getBoundingBox();
    ASSERT_GT(picture.size.width, 0.0f);
    // A child's box in the details' coordinates.
    const auto inDetails = [&](const ember::Node* node) {
        const ember::Rect box = node->getBoundingBox();
        // Only the corner is converted, through world space; the size is taken over as it is. That
        // holds as long as the panel is neither scaled nor turned within the details.
        const Vec2 origin = details->convertToNodeSpace(panel->convertToWorldSpace(box.origin));
        return ember::Rect(origin.x, origin.y, box.size.width, box.size.height);
    };
    const auto holds = [&](const ember::Rect& box) {
        // The edges count as inside, so a box that just touches the picture's border passes.
        return box.getMinX() >= picture.getMinX() && box.getMaxX() <= picture.getMaxX()
            && box.getMinY() >= picture.getMinY() && box.getMaxY() <= picture.getMaxY();
    };
    // The class bar has to stay the first entry: the loop below compares with children[0] to leave
    // it alone when it writes the wide figures.
    const struct
    {
        const char* what;
        const ember::Node* node;
    } children[] = {
        {"class bar", panel->getChildByName("arena.classbar")}, {"HP", details->hpLabel},
        {"speed", details->speedLabel},   {"critical", details->criticalLabel},
        {"range", details->rangeLabel},   {"attack", details->attackLabel},
        {"magic", details->magicLabel},   {"defence", details->defenceLabel},
        {"magic defence", details->magicDefenceLabel},
    };
    for (const auto& child : children) {
        ASSERT_NE(child.node, nullptr) << child.what;
        // Figures as wide as a unit's can be: five digits.
        if (child.node != children[0].node) setLabelText(const_cast<ember::Node*>(child.node), "99999");
        // Measured after the text is set, because the box grows with it. The figures are anchored
        // at their right edge, so five digits reach further left, towards the other column or the
        // panel's border.
        EXPECT_TRUE(holds(inDetails(child.node))) << child.what;
    }
    for (int part = 1; part <= 4; ++part) {
        const Vec2 slot = details->equipmentSlot(part);
        // A slot is a 62 wide square around its point, and already in the details' coordinates, so
        // it is not converted. Part 1 reaches from x -16 to 46 and part 4 from 170 to 232. With
        // the panel centred at x 110, its picture must be at least 252 wide to hold the first
        // slot.
        EXPECT_TRUE(holds(ember::Rect(slot.x - 31.0f, slot.y - 31.0f, 62.0f, 62.0f))) << "slot " << part;
    }
}

// Sets up both players and the match mode before the arena opens, then starts the versus screen
// directly instead of through a button. The sign is checked before and after its drop, and the
// match kind once more when it has faded in.
TEST_F(ArenaLayoutTest, TheVersusScreenStandsWhereTheDesignPlacesIt)
{
    user->nickname = "Me";
    user->nation = "kr";
    auto opponent = std::make_shared<ArenaPlayerInfo>();
    opponent->nickname = "Rival";
    opponent->nation = "kr";
    // The opponent has a ranking and the player is given none, so the two plates show both forms:
    // "15" and "Unranked".
    opponent->ranking = 15;
    game()->arenaOpponent = opponent;
    game()->arenaMatchMode = kArenaFriendlyMatch;
    ArenaScene* arena = openArena(BoardArt::Mode::Full);
    ASSERT_NE(arena, nullptr);
    seconds(1.5f);
    arena->changeModeLayer(kArenaBattleLoading);
    ArenaLoadingLayer* versus = arena->loadingLayer;
    ASSERT_NE(versus, nullptr);
    versus->reloadImageAndStart();
    ember::Node* sign = versus->versusSign;
    ASSERT_NE(sign, nullptr);
    // Has to come straight after the start, before any time runs. By 1.2 seconds later the sign
    // has dropped 320 to its place at y 420.
    EXPECT_EQ(sign->getPosition(), Vec2(480, 740)) << "above the window until it drops";
    seconds(1.2f);
    ember::Node* playerBar = versus->playerNicknameLabel->getParent();
    ember::Node* opponentBar = versus->opponentNicknameLabel->getParent();
    ember::Node* playerPlate = versus->playerRankLabel->getParent();
    ember::Node* opponentPlate = versus->opponentRankLabel->getParent();
    ASSERT_NE(versus->matchKindSprite, nullptr);
    // Boards and nickname bars mirror each other, 270 either side of the middle at 480. The rank
    // plates do not: the player's is 110 left of its bar and the opponent's 104. The boards share
    // one picture, so the opponent's is the second match and depends on the order of the children.
    expectPlaces({
        {"versus screen", versus, arena, kAnyAnchor, {0, 0}, 18},
        {"player's board", framed(versus, "formationBoard.png"), versus, {0.5f, 0.5f}, {210, 220}, 2},
        {"opponent's board", framed(versus, "formationBoard.png", 1), versus, {0.5f, 0.5f}, {750, 220}, 2},
        {"VS sign", sign, versus, {0.5f, 0.5f}, {480, 420}, 3},
        {"match kind", versus->matchKindSprite, sign, {0.5f, 0.5f}, {150, 68}, 2},
        {"player's bar", playerBar, versus, {0.5f, 0.5f}, {210, 520}, 2},
        {"player's flag", framed(playerBar, "kr.png"), playerBar, {0.5f, 0.5f}, {24, 32}, 2},
        {"player's nickname", versus->playerNicknameLabel, playerBar, {0, 0.5f}, {44, 30 + offset}, 2},
        {"opponent's bar", opponentBar, versus, {0.5f, 0.5f}, {750, 520}, 2},
        {"opponent's nickname", versus->opponentNicknameLabel, opponentBar, {0, 0.5f}, {44, 30 + offset}, 2},
        {"player's rank plate", playerPlate, versus, {0.5f, 0.5f}, {100, 480}, 1000},
        {"player's rank", versus->playerRankLabel, playerPlate, {0, 0}, {70, -6}, 2},
        {"opponent's rank plate", opponentPlate, versus, {0.5f, 0.5f}, {646, 480}, 1000},
        {"opponent's rank", versus->opponentRankLabel, opponentPlate, {0, 0}, {70, -6}, 2},
        {"loading word", framed(versus, "arena_loading.png"), versus, {0.5f, 0.5f}, {480, 80}, 2},
    });
    expectTexts({
        {"player's nickname", versus->playerNicknameLabel, false, 22, kWhite, 0, {2, -2}},
        {"player's rank", versus->playerRankLabel, true, 32, kGold, 3, {1, -1}},
        {"opponent's rank", versus->opponentRankLabel, true, 32, kGold, 3, {1, -1}},
    });
    EXPECT_EQ(labelText(versus->playerRankLabel), "Unranked");
    EXPECT_EQ(labelText(versus->opponentRankLabel), "15");
    // The sprite's node name holds the name of its picture, which shows that kArenaFriendlyMatch
    // chose the right one.
    EXPECT_EQ(versus->matchKindSprite->getName(), "arena_friendlySpr.png");
    // The places are already final at 1.2 seconds, but the match kind is only required to be fully
    // opaque half a second later.
    seconds(0.5f);
    EXPECT_EQ(versus->matchKindSprite->getOpacity(), 255) << "faded in";
}

} // namespace arenalayout
