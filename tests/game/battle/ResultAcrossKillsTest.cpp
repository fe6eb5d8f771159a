// A game killed at any moment from a battle's end banner to the world map:
// the next start shows the same result again or has granted it, exactly
// once; never lost, never twice. A copy of the save folder taken at a write
// point is what a kill there leaves (the new bytes synced in their temporary
// file, the old file still in place), so one play of the end gives every
// moment to start again from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "ember/2d/Sprite.h"
#include "game/result/BattleRewards.h"

namespace {

namespace fs = std::filesystem;
using battletest::BattleTest;

// The save file a write under way replaces: the one whose temporary file
// lies in the folder.
std::string fileBeingWritten(const std::string& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (const auto mark = name.find(".tmp"); mark != std::string::npos) return name.substr(0, mark);
    }
    return "";
}

// What the player sees of a result.
struct ShownResult
{
    std::int32_t gold = 0;
    std::int32_t points = 0;
    std::int32_t waves = 0;
    std::int32_t seconds = 0;
    bool nextStage = false;
    std::vector<std::int32_t> items;

    explicit ShownResult(const BattleRewards& rewards)
        : gold(rewards.rewardGold()), points(rewards.rewardPoints()), waves(rewards.wavesCleared()),
          seconds(rewards.battleSeconds()), nextStage(rewards.nextStageOpen())
    {
        for (const Item* item : rewards.rewardItems()) items.push_back(item->itemId);
    }
    friend bool operator==(const ShownResult&, const ShownResult&) = default;
};

class ResultAcrossKillsTest : public BattleTest
{
protected:
    // The packs' items and the shops' values take the lowest draw.
    static int lowestDraw(int low, int) { return low; }

    // The result shown and left for the world map, as the result screen
    // drives it.
    static ShownResult showAndLeave()
    {
        BattleRewards rewards(lowestDraw, false);
        const ShownResult shown(rewards);
        rewards.buildRankedUnits();
        rewards.grant();
        EXPECT_EQ(rewards.leave(ResultButton::WorldMap), ResultExit::Loading);
        return shown;
    }

    // A start of the game on the folder: only its files are left.
    UserData* startOn(const std::string& folder)
    {
        GameData::destroyInstance();
        UserData::destroyInstance();
        setSaveFolder(folder);
        return UserData::getInstance();
    }
};

TEST_F(ResultAcrossKillsTest, AKillAtAnyWriteFromTheBannerToTheWorldMapShowsTheResultAgainOrHasItGrantedOnce)
{
    constexpr double kGoldBefore = 1000;
    enum class Next
    {
        // The end is not on disk yet: the last wave is fought again.
        Resumes,
        ShownAgain,
        Granted,
    };
    struct Moment
    {
        const char* writing;
        Next next;
    };
    // The end is written once, at the banner; the result screen draws the
    // packs' items; the slot's write commits; two records are emptied.
    const std::vector<Moment> moments = {
        {"tempData.sav", Next::Resumes},    {"tempReward.sav", Next::ShownAgain}, {"saveData.sav", Next::ShownAgain},
        {"saveData.sav", Next::ShownAgain}, {"tempReward.sav", Next::Granted},    {"tempData.sav", Next::Granted},
        {"", Next::Granted},
    };
    // The tests' party, in a slot of its own for each ending.
    const SaveSlot party = *user;
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "stage cleared" : "party wiped out");
        const std::string root = dir.file(cleared ? "cleared" : "lost");
        const std::string playFolder = root + "/play";
        user = startOn(playFolder);
        static_cast<SaveSlot&>(*user) = party;
        user->gold = kGoldBefore;
        ASSERT_TRUE(user->save(kSaveKindSlot));
        game()->setCurrentMapIndex(1);
        game()->currentStage = 1;
        game()->currentWave = 9;
        game()->battleSpeed = 1.0f;
        game()->stageCleared = false;
        game()->gameState = kGameStateBattle;
        BattleScene* screen = openScreen();
        BattleBoard* board = screen->board;
        // Wave 9 is won; wave 10, the last, is where the battle ends.
        runToFight(board);
        killSide(board, kSideEnemy);
        stepper->runUntil([&] { return board->state != kBoardFighting; }, 5);
        runToFight(board);
        ASSERT_EQ(game()->currentWave, 10);
        ASSERT_TRUE(user->hasBattleProgress());
        for (int pack = 0; pack < 2; ++pack) {
            ember::Sprite* lying = ember::Sprite::create();
            board->addChild(lying);
            board->itemPacks.pushBack(lying);
        }

        std::vector<std::string> killFolders;
        std::vector<std::string> writing;
        setSaveWriteHook([&](SaveWritePoint) {
            const std::string copy = root + "/kill-" + std::to_string(killFolders.size());
            fs::copy(playFolder, copy, fs::copy_options::recursive);
            killFolders.push_back(copy);
            writing.push_back(fileBeingWritten(playFolder));
        });
        killSide(board, cleared ? kSideEnemy : kSidePlayer);
        stepper->runUntil([&] { return screen->canLeave; }, 2000);
        ASSERT_TRUE(screen->canLeave);
        stepper.reset();
        const ShownResult reference = showAndLeave();
        setSaveWriteHook({});
        ASSERT_GT(reference.gold, 0);
        ASSERT_EQ(reference.items.size(), 2u);
        ASSERT_EQ(reference.nextStage, cleared);
        // And killed after the last write.
        killFolders.push_back(playFolder);
        writing.push_back("");

        ASSERT_EQ(killFolders.size(), moments.size());
        for (std::size_t at = 0; at < moments.size(); ++at) {
            const Moment& moment = moments[at];
            SCOPED_TRACE("killed at write " + std::to_string(at) + " (" + moment.writing + ")");
            EXPECT_EQ(writing[at], moment.writing);
            user = startOn(killFolders[at]);
            if (moment.next == Next::Resumes) {
                EXPECT_TRUE(user->hasBattleProgress());
                EXPECT_FALSE(user->hasEndedBattle());
                EXPECT_EQ(user->getGold(), kGoldBefore);
                continue;
            }
            EXPECT_FALSE(user->hasBattleProgress()) << "no battle to fight again";
            EXPECT_EQ(user->hasEndedBattle(), moment.next == Next::ShownAgain);
            if (user->hasEndedBattle()) {
                EXPECT_EQ(user->getGold(), kGoldBefore);
                user->restoreEndedBattle();
                EXPECT_EQ(game()->stageCleared, cleared);
                EXPECT_EQ(showAndLeave(), reference) << "the same result";
            }
            for (int start = 0; start < 2; ++start) {
                user = startOn(killFolders[at]);
                EXPECT_FALSE(user->hasEndedBattle());
                EXPECT_FALSE(user->hasBattleProgress());
                EXPECT_EQ(user->getGold(), kGoldBefore + reference.gold) << "granted once";
                EXPECT_EQ(user->rankPoints, party.rankPoints + reference.points);
                EXPECT_EQ(user->inventory.size(), party.inventory.size() + 2);
                EXPECT_EQ(user->stageBestWave[0], reference.waves);
                EXPECT_EQ(user->stageBestWave[1], cleared ? 0 : -1) << "the next stage";
            }
        }
        UserData::destroyInstance();
    }
}

} // namespace
